#include "common/earth_rotation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/units.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

TEST(EarthRotation, LinesOfEveryLayout) {
  struct Case {
    const char* line;
    double mjd, x, utc_minus_ut1;
  } cases[] = {
      {" 61153.00   0.151686   0.416812  -0.0386657", 61153.0, 0.151686, -0.0386657},
      // A date past August 2028 (MJD 62000), and signed values.
      {"63222.00  -0.010000  +0.300000   0.1000000", 63222.0, -0.01, 0.1},
      // Without a '.' in the first token the date is the second...
      {"7 51544 0.1 0.2 0.3", 51544.0, 0.1, 0.3},
      // ...unless that is no date: then the first is a whole-number date.
      {"61153 0.151686 0.416812 -0.0386657", 61153.0, 0.151686, -0.0386657},
      {"61154\t-0.1\t0.4\t0.02\r", 61154.0, -0.1, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto row = EarthRotationTable::ParseLine(c.line);
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->mjd, c.mjd);
    EXPECT_DOUBLE_EQ(row->x_arcsec, c.x);
    EXPECT_DOUBLE_EQ(row->utc_minus_ut1, c.utc_minus_ut1);
  }
  for (const char* skipped :
       {"  MJD       x arcsec   y arcsec   UTC-UT1 s", " 41999.00   0.1 0.2 0.3", "", "   ",
        "12 0.1 0.2 0.3", "2026 4 27 0.1"}) {
    EXPECT_FALSE(EarthRotationTable::ParseLine(skipped)) << skipped;
  }
}

// Between lines the values are interpolated; after the last line its values hold for the carried
// days and no longer; before the first line there are none.
TEST(EarthRotation, InterpolatesAndCarriesTheLastValuesAFewDays) {
  const EarthRotationTable table(
      {{60000.0, 0.0, 0.0, 0.0}, {60001.0, 0.648, 1.296, 8.64}, {60002.0, 0.0, 0.0, 0.0}});
  const auto half = table.At(60000.5);
  ASSERT_TRUE(half);
  EXPECT_NEAR(half->px, 0.324 * kRadiansPerArcsecond, 1e-18);
  EXPECT_NEAR(half->utc_minus_ut1_days, 4.32 / kSecondsPerDay, 1e-15);
  const auto at_date = table.At(60001.0);  // the second interval, which begins there
  ASSERT_TRUE(at_date);
  EXPECT_NEAR(at_date->py, 1.296 * kRadiansPerArcsecond, 1e-18);
  EXPECT_FALSE(table.At(59999.99));

  const EarthRotationTable ending({{60000.0, 0.1, 0.2, 0.3}, {60001.0, 0.2, 0.4, 0.6}});
  ASSERT_TRUE(ending.End());
  EXPECT_DOUBLE_EQ(*ending.End(), 60001.0 + kEarthRotationCarryDays);
  for (double t : {60001.0, 60002.5, 60001.0 + kEarthRotationCarryDays}) {
    const auto carried = ending.At(t);
    ASSERT_TRUE(carried) << t;
    EXPECT_NEAR(carried->py, 0.4 * kRadiansPerArcsecond, 1e-18);
    EXPECT_NEAR(carried->utc_minus_ut1_days, 0.6 / kSecondsPerDay, 1e-15);
  }
  EXPECT_FALSE(ending.At(60001.0 + kEarthRotationCarryDays + 1e-6));
  EXPECT_FALSE(EarthRotationTable().At(60000.0));
  EXPECT_FALSE(EarthRotationTable().End());
  // A table of one line holds for the days after it.
  EXPECT_TRUE(EarthRotationTable({{60000.0, 0.1, 0.2, 0.3}}).At(60001.0));
}

TEST(EarthRotation, ATableNewestFirstGivesTheSameValues) {
  const std::vector<std::string> lines = {"  MJD  x  y  UTC-UT1", "61150.00 0.10 0.30 -0.010",
                                          "61151.00 0.12 0.32 -0.012", "61152.00 0.14 0.34 -0.016"};
  const EarthRotationTable oldest_first = EarthRotationTable::Parse({"ERP.PGM", lines});
  const EarthRotationTable newest_first =
      EarthRotationTable::Parse({"ERP.PGM", {lines[0], lines[3], lines[2], lines[1]}});
  for (double mjd : {61150.0, 61150.5, 61151.75, 61152.0, 61153.0}) {
    const auto a = oldest_first.At(mjd), b = newest_first.At(mjd);
    ASSERT_TRUE(a && b) << mjd;
    EXPECT_DOUBLE_EQ(a->utc_minus_ut1_days, b->utc_minus_ut1_days) << mjd;
    EXPECT_DOUBLE_EQ(a->px, b->px) << mjd;
  }
  EXPECT_NEAR(newest_first.At(61150.5)->py, 0.31 * kRadiansPerArcsecond, 1e-15);
}

TEST(EarthRotation, RealTableKeepsEveryLine) {
  const fs::path path = fs::path(ZELMOR_REFERENCE_DATA) / "real" / "lageos2-2026" / "ERP.PGM";
  if (!fs::exists(path)) FAIL() << "reference data not present";
  const auto file = ReadTextFileIfExists(path.string());
  ASSERT_TRUE(file);
  const EarthRotationTable table = EarthRotationTable::Parse(*file);
  EXPECT_EQ(table.rows().size(), file->lines.size() - 1);  // all but the header
  const auto values = table.At(61157.5);
  ASSERT_TRUE(values);
  EXPECT_NEAR(values->utc_minus_ut1_days * kSecondsPerDay, -0.0357576, 1e-6);
}

// ERP.cur lengthens ERP.PGM at either end; where both have a date ERP.PGM's values stand.
TEST(EarthRotation, TheCurrentTableLengthensTheMainOne) {
  const fs::path dir =
      fs::temp_directory_path() / ("zelmor-earth-rotation-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  EXPECT_TRUE(EarthRotationTable::Read().rows().empty());
  std::ofstream("ERP.cur")
      << "  MJD x y UTC-UT1\r\n59999.00 0.1 0.1 0.1\r\n60000.00 0.9 0.9 0.9\r\n"
         "60001.00 0.9 0.9 0.9\r\n60002.00 0.3 0.3 0.3\r\n";
  EXPECT_EQ(EarthRotationTable::Read().rows().size(), 4u);
  std::ofstream("ERP.PGM") << "  MJD x y UTC-UT1\n60000.00 0.2 0.2 0.2\n60001.00 0.2 0.2 0.2\n";
  const EarthRotationTable joined = EarthRotationTable::Read();
  fs::current_path(old);
  fs::remove_all(dir);
  ASSERT_EQ(joined.rows().size(), 4u);
  const double expected[] = {0.1, 0.2, 0.2, 0.3};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(joined.rows()[i].mjd, 59999.0 + static_cast<double>(i));
    EXPECT_DOUBLE_EQ(joined.rows()[i].utc_minus_ut1, expected[i]);
  }
}

}  // namespace
}  // namespace zelmor
