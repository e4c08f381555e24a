#include "common/time.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/errors.h"
#include "common/units.h"

namespace zelmor {
namespace {

// Greenwich mean sidereal time by the 1982 definition: 1987 April 10 at 0h UT 13h10m46.3668s and
// at 19h21m UT 8h34m57.0896s (Meeus, Astronomical Algorithms, examples 12.a and 12.b); at J2000.0
// (2000 January 1, 12h UT) 18h41m50.54841s, the constant of the defining series; 2026 May 1, 0h UT
// 14h35m45.2504s (that series in seconds, 24110.54841 + 8640184.812866 T + 0.093104 T^2 - 6.2e-6
// T^3, evaluated apart). The angle stays in [0, 2 pi).
TEST(GreenwichSiderealAngle, AgreesWithTheDefiningSeries) {
  struct Case {
    double mjd, seconds;
  } cases[] = {{46895.0, 13 * 3600 + 10 * 60 + 46.3668},
               {46895.0 + (19 + 21.0 / 60) / 24, 8 * 3600 + 34 * 60 + 57.0896},
               {51544.5, 18 * 3600 + 41 * 60 + 50.54841},
               {61161.0, 14 * 3600 + 35 * 60 + 45.2504}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mjd);
    EXPECT_NEAR(GreenwichSiderealAngle(c.mjd) / kTwoPi * kSecondsPerDay, c.seconds, 2e-4);
  }
  // Away from J2000, where the terms in T and T^2 count: the 1982 expression evaluated with forty
  // digits at 1995, 2017 and 2026 (radians).
  for (const auto& [mjd, angle] :
       {std::pair{50000.0, 0.3163978568}, std::pair{58000.75, 4.4339468149},
        std::pair{61400.3, 3.5395968253}}) {
    EXPECT_NEAR(GreenwichSiderealAngle(mjd), angle, 1e-9) << mjd;
  }
  for (double t = 46000.0; t < 70000.0; t += 0.37) {
    const double s = GreenwichSiderealAngle(t);
    ASSERT_GE(s, 0.0);
    ASSERT_LT(s, kTwoPi);
  }
}

TEST(TimeOffsets, LastPairNotLaterThanTheDateApplies) {
  auto table = TimeOffsetTable::Parse(TextFile::FromBytes(
      "Delta_TA.PGM", "header\r\n50000 29\r\n51000 30 extra\r\n52000\r\n31\r\n"));
  ASSERT_EQ(table.entries().size(), 3u);
  EXPECT_EQ(table.OffsetDays(49999.9), 0.0);
  EXPECT_EQ(table.OffsetDays(50000.0), 29 / kSecondsPerDay);
  EXPECT_EQ(table.OffsetDays(51000.0 - 1 / kSecondsPerDay), 29 / kSecondsPerDay);
  EXPECT_EQ(table.OffsetDays(60000.0), 31 / kSecondsPerDay);
  EXPECT_DOUBLE_EQ(table.ToTheory(UniversalTime{52000.5}).mjd, 52000.5 + 31 / kSecondsPerDay);
  EXPECT_DOUBLE_EQ(table.ToUniversal(TheoryTime{52000.5}).mjd, 52000.5 - 31 / kSecondsPerDay);
}

TEST(TimeOffsets, EveryPairOfALongTableIsKept) {
  std::string text = "offsets\n";
  for (int k = 0; k < 28; ++k)
    text += std::to_string(41317 + 200 * k) + " " + std::to_string(10 + k) + "\n";
  auto table = TimeOffsetTable::Parse(TextFile::FromBytes("Delta_TA.PGM", text));
  EXPECT_EQ(table.entries().size(), 28u);
  EXPECT_EQ(table.OffsetDays(70000), 37 / kSecondsPerDay);
}

TEST(TimeOffsets, DescendingTableTakesTheLastQualifyingPairInOrder) {
  auto table = TimeOffsetTable::Parse(
      TextFile::FromBytes("Delta_TA.PGM", "h\n52000 31\n51000 30\n50000 29\n"));
  EXPECT_EQ(table.OffsetDays(52500), 29 / kSecondsPerDay);
}

// A last pair cut short by the end of the file ends the table; a value that is no number is an
// error naming its line.
TEST(TimeOffsets, APairCutShortEndsTheTable) {
  for (const char* text : {"h\n50000 29\n51000 30\n52000\n", "h\n50000 29\n51000 30\n52000",
                           "h\n50000 29\n51000 30\n\n"}) {
    const TimeOffsetTable table = TimeOffsetTable::Parse(TextFile::FromBytes("Delta_TA.PGM", text));
    ASSERT_EQ(table.entries().size(), 2u) << text;
    EXPECT_EQ(table.OffsetDays(60000.0), 30 / kSecondsPerDay);
  }
  try {
    TimeOffsetTable::Parse(TextFile::FromBytes("Delta_TA.PGM", "h\n50000 29\n51000 x\n"));
    FAIL();
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 3);
  }
}

}  // namespace
}  // namespace zelmor
