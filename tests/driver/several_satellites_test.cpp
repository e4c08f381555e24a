// A normal-point file that holds several satellites, imported for a satellite taken from its
// two-line set: the set's designator, carried by the element file and the theory data file,
// picks out that satellite's blocks alone.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "common/mean_element_file.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "driver/elements/two_line_sets.h"
#include "driver/observations/observation_import.h"
#include "driver/satellite_files.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;

TextFile Read(const fs::path& path) {
  return TextFile::FromBytes(path.filename().string(), ReadFileBytes(path.string()).value());
}

TEST(SeveralSatellites, OnlyTheBlocksOfTheWorkingSatelliteAreImported) {
  const fs::path real = fs::path(ZELMOR_REFERENCE_DATA) / "real";
  const fs::path lageos = real / "lageos2-2026", ajisai = real / "ajisai-2026";
  if (!fs::exists(lageos / "lageos2.obs") || !fs::exists(ajisai / "ajisai.obs")) {
    FAIL() << "reference data absent";
  }
  const std::string both = ReadFileBytes((lageos / "lageos2.obs").string()).value() +
                           ReadFileBytes((ajisai / "ajisai.obs").string()).value();
  struct Case {
    fs::path folder;
    const char *tle, *obs, *code;
    long target;         // as the file's block headers give it
    std::size_t points;  // of its own file, as its source gives them
  };
  for (const Case& c : {Case{lageos, "lageos2.tle", "lageos2.obs", "LAGE", 9207002, 407},
                        Case{ajisai, "ajisai.tle", "ajisai.obs", "1500", 8606101, 1107}}) {
    SCOPED_TRACE(c.obs);
    testing::WorkingDirectory dir("several-satellites");
    fs::copy_file(c.folder / "StnDoi.Pgm", "StnDoi.Pgm");
    // The set as the two-line path takes it, through the element file into the theory data
    // file as the first theory program writes it.
    const std::vector<TwoLineSet> sets = ReadTwoLineSets(Read(c.folder / c.tle));
    ASSERT_EQ(sets.size(), 1u);
    WriteMeanElementFile({ConvertNoradSet(sets[0], c.tle).elements, 1});
    const MeanElements elements = ReadMeanElementFile().elements;
    TheoryDataFile data;
    data.name = elements.name;
    data.designator = elements.designator;
    WriteTheoryDataFile(c.code, data);
    WriteSatelliteNumber({0, c.code});

    const long target = LaserTargetOfWorkingSatellite();
    EXPECT_EQ(target, c.target);
    const TextFile file = TextFile::FromBytes("both.obs", both);
    EXPECT_TRUE(OffersObservationFile(file, target));
    const ImportResult mine = ImportObservationFile(file, {}, target, {});
    const ImportResult alone = ImportObservationFile(Read(c.folder / c.obs), {}, 0, {});
    EXPECT_GT(ImportObservationFile(file, {}, 0, {}).records.size(), mine.records.size());
    ASSERT_EQ(mine.records.size(), c.points);
    ASSERT_EQ(alone.records.size(), c.points);
    EXPECT_EQ(mine.records, alone.records);
  }
}

}  // namespace
}  // namespace zelmor::driver
