/*
 * Follows initial vectors from text to a starting set of elements. CollectVectorPairs joins two
 * lines in a row into one vector, PairsOfFirstSatellite keeps and sorts those of the first
 * satellite, and ConvertInitialVectors makes mean elements from one pair and observation records
 * from the sorted pairs. The tests vary two sample lines by column, and the last one compares the
 * result with a simulated case read from disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/files.h"
#include "common/mean_element_file.h"
#include "driver/elements/initial_vectors.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;

const std::string kLine1 =
    " 2026 12 26  0  0  0.0    7005055.582800    2583977.787900    9391420.859400";
const std::string kLine2 =
    " 9003     1     1        -2669.979968400    4479.147757900     777.144691700";

// The hour takes two columns, so a single digit needs a leading blank, as in " 3", or everything
// after it would shift.
std::string WithTime(std::string line, const char* hour) {
  line.replace(12, 2, hour);
  return line;
}
// The number fills the first five columns and has to be given with its leading blanks.
std::string WithSatellite(std::string line, const char* number) {
  line.replace(0, 5, number);
  return line;
}

TEST(IsInitialVectorLine, Kinds) {
  EXPECT_TRUE(IsInitialVectorLine(1, kLine1));
  EXPECT_TRUE(IsInitialVectorLine(2, kLine2));
  // The full line has 76 characters, so this cut costs only the last digit of the third
  // coordinate, and that is enough to refuse it.
  EXPECT_FALSE(IsInitialVectorLine(1, kLine1.substr(0, 75)));
  std::string letter = kLine1;
  letter[40] = 'x';
  EXPECT_FALSE(IsInitialVectorLine(1, letter));
  std::string inner_blank = kLine1;
  // Column 30 is inside the first coordinate; the blank would split 7005055.5828 into two numbers.
  inner_blank[30] = ' ';
  EXPECT_FALSE(IsInitialVectorLine(1, inner_blank));
}

// Text between the two lines breaks the pair, so the third vector line and the one after "not a
// vector" are both dropped, and the pair at 3 hours becomes the second.
TEST(CollectVectorPairs, APairIsTwoLinesInARow) {
  const TextFile file{"v.irv",
                      {"DSIDP header", kLine1, kLine2, kLine1, "not a vector", kLine2,
                       WithTime(kLine1, " 3"), kLine2}};
  const std::vector<VectorPair> pairs = CollectVectorPairs(file);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].satellite, 9003);
  EXPECT_DOUBLE_EQ(pairs[0].x, 7005055.5828);
  EXPECT_DOUBLE_EQ(pairs[0].vz, 777.1446917);
  EXPECT_EQ(pairs[1].hour, 3);
  EXPECT_TRUE(CollectVectorPairs({"e", {"DSIDP only"}}).empty());
}

// The first pair, at 6 hours, belongs to 9003, so the 9-hour pair of 1155 drops out and the
// remaining two are sorted to 3 and 6.
TEST(PairsOfFirstSatellite, OthersOutAndInTimeOrder) {
  const TextFile file{"v.irv",
                      {WithTime(kLine1, " 6"), kLine2, WithTime(kLine1, " 9"),
                       WithSatellite(kLine2, " 1155"), WithTime(kLine1, " 3"), kLine2}};
  const std::vector<VectorPair> all = CollectVectorPairs(file);
  const std::vector<VectorPair> fit = PairsOfFirstSatellite(all);
  ASSERT_EQ(fit.size(), 2u);
  EXPECT_EQ(fit[0].hour, 3);
  EXPECT_EQ(fit[1].hour, 6);
  const VectorStart start = ConvertInitialVectors(all.front(), fit, 99.0, {});
  ASSERT_EQ(start.records.size(), 2u);
  EXPECT_LT(start.records[0].time, start.records[1].time);
  EXPECT_EQ(start.records[0].kind, -1);
  EXPECT_EQ(start.records[0].station_number, 9003);
  // The elements belong to the pair passed first, here the 6-hour one that leads the file, even
  // though the records start at 3 hours.
  EXPECT_DOUBLE_EQ(start.elements.epoch_mjd, all.front().Epoch());
}

// A number without a known name is shown as itself, six characters wide. Codes have four
// characters: 12 is filled up with zeros, and a number of five digits must be shortened.
TEST(VectorSatellite, NamesAndCodes) {
  EXPECT_EQ(VectorSatelliteName(1155), " Lageos-1");
  EXPECT_EQ(VectorSatelliteCode(1155), "1155");
  EXPECT_EQ(VectorSatelliteName(12), "    12");
  EXPECT_EQ(VectorSatelliteCode(12), "0012");
  EXPECT_EQ(VectorSatelliteCode(39452).size(), 4u);
}

TEST(ConvertInitialVectors, SimulatedMediumCase) {
  const fs::path path = fs::path(ZELMOR_REFERENCE_DATA) / "simulated" / "medium" / "vectors.irv";
  if (!fs::exists(path)) FAIL() << "reference data absent";
  const TextFile file = TextFile::FromBytes("vectors.irv", ReadFileBytes(path.string()).value());
  const std::vector<VectorPair> pairs = CollectVectorPairs(file);
  ASSERT_EQ(pairs.size(), 57u);
  const VectorStart start =
      ConvertInitialVectors(pairs.front(), PairsOfFirstSatellite(pairs), 99.0, {});
  // The case comes with rough mean elements of its first vector: the shape and the plane agree
  // closely, the perigee of this near-circular orbit only in its sum with the anomaly.
  const fs::path mean = path.parent_path() / "ElmSao.Tmp";
  const MeanElementFile expected =
      ParseMeanElementFile(TextFile::FromBytes("ElmSao.Tmp", ReadFileBytes(mean.string()).value()));
  const MeanElements& e = expected.elements;
  const MeanElements& got = start.elements;
  EXPECT_NEAR(got.epoch_mjd, e.epoch_mjd, 1e-9);
  // The anomaly is in revolutions and the perigee in degrees, hence the factor 360 before they are
  // added.
  EXPECT_NEAR(got.perigee + 360 * got.mean_anomaly, e.perigee + 360 * e.mean_anomaly, 0.01);
  EXPECT_NEAR(got.node, e.node, 0.005);
  EXPECT_NEAR(got.inclination, e.inclination, 1e-5);
  EXPECT_NEAR(got.eccentricity, e.eccentricity, 1e-6);
  EXPECT_NEAR(got.mean_motion, e.mean_motion, 1e-6);
  EXPECT_EQ(start.code, "9003");
  // As many records as pairs: no vector of this case belongs to a second satellite.
  EXPECT_EQ(start.records.size(), 57u);
}

}  // namespace
}  // namespace zelmor::driver
