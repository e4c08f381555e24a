#include "common/ephemeris_request.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "common/units.h"
#include "station_request.h"

namespace zelmor {
namespace {

EphemerisRequest Sample() {
  EphemerisRequest r = testing::StationRequest();
  r.start = {5, 3, 2001};
  r.end = {12, 3, 2001};
  r.step_seconds = 60;
  r.minimum_altitude = 20;
  r.condition = 'N';
  r.build_switch = 1;
  r.pointing_name = "EfKesp07.AFU";
  r.protocol_name = "SatVux01.Eph";
  r.ephemeris_name = "SatOrb03.Eph";
  return r;
}

TEST(EphemerisRequest, WritesThirteenLinesAndReadsThemBack) {
  const std::string bytes = FormatEphemerisRequest(Sample());
  TextFile text = TextFile::FromBytes("ProgDay.Tmp", bytes);
  ASSERT_EQ(text.lines.size(), 13u);
  EXPECT_EQ(text.lines[0], "1868  KOMSOMOLSK");
  EXPECT_EQ(text.lines[1], "    -2686062.125-  33   15    30.000");
  EXPECT_EQ(text.lines[2], "     3426447.750    8   55     1.234");
  EXPECT_EQ(text.lines[4], "    05  03  2001");
  EXPECT_EQ(text.lines[6], "        60");
  EXPECT_EQ(text.lines[9], "1");
  EXPECT_NE(bytes.find("SatOrb03.Eph\r\n"), std::string::npos);
  EphemerisRequest back = ParseEphemerisRequest(text);
  EXPECT_EQ(back.StationField(), "  KOMSOMOLSK  ");
  EXPECT_EQ(back.latitude, Sample().latitude);
  EXPECT_NEAR(back.LatitudeRadians() * kDegreesPerRadian, -33.258333333, 1e-8);
  EXPECT_NEAR(back.LatitudeRadians(), -0.580467, 1e-6);
  EXPECT_EQ(back.start, Sample().start);
  EXPECT_EQ(back.end, Sample().end);
  EXPECT_EQ(back.condition, 'N');
  EXPECT_EQ(back.build_switch, 1);
  EXPECT_EQ(back.ephemeris_name, "SatOrb03.Eph");
  EXPECT_EQ(back.x, Sample().x);
}

TEST(EphemerisRequest, YearsAndSplitAngles) {
  EXPECT_EQ(RequestYear(5), 2005);
  EXPECT_EQ(RequestYear(10), 1910);
  EXPECT_EQ(RequestYear(99), 1999);
  EXPECT_EQ(RequestYear(2001), 2001);
  SexagesimalAngle a = SexagesimalAngle::Split(-(10 + 59.0 / 60 + 59.9995 / 3600));
  EXPECT_EQ(a.sign, '-');
  EXPECT_EQ(a.whole, 11);
  EXPECT_EQ(a.minutes, 0);
  EXPECT_EQ(a.seconds, 0.0);
}

TEST(EphemerisRequest, BadLinesAreNamed) {
  const std::string good = FormatEphemerisRequest(Sample());
  struct Case {
    std::string from, to;
    int line;
  };
  for (const Case& c :
       {Case{"    05  03  2001", "    05  0x  2001", 5}, Case{"\r\nN\r\n", "\r\nX\r\n", 9},
        Case{"        60", "         0", 7}, Case{"3426447.750", "3426447.7x0", 3}}) {
    std::string bad = good;
    bad.replace(bad.find(c.from), c.from.size(), c.to);
    try {
      ParseEphemerisRequest(TextFile::FromBytes("ProgDay.Tmp", bad));
      ADD_FAILURE() << c.to;
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
    }
  }
}

}  // namespace
}  // namespace zelmor
