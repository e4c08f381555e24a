/*
 * Checks the text form of an ephemeris request: a filled request is written, read back and
 * compared field by field. The other tests start from the same written text, replace one piece of
 * it and parse the result, so their search strings depend on the exact layout that the formatter
 * produces. Valid replacements must read, and bad ones must raise an error that carries the number
 * of the changed line.
 */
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
  // The station lines pair a coordinate with an angle: x with the latitude, y with the longitude.
  // The sign of the latitude follows the x field with no blank between.
  EXPECT_EQ(text.lines[1], "    -2686062.125-  33   15    30.000");
  EXPECT_EQ(text.lines[2], "     3426447.750    8   55     1.234");
  EXPECT_EQ(text.lines[4], "    05  03  2001");
  EXPECT_EQ(text.lines[6], "        60");
  EXPECT_EQ(text.lines[9], "1");
  EXPECT_NE(bytes.find("SatOrb03.Eph\r\n"), std::string::npos);
  EphemerisRequest back = ParseEphemerisRequest(text);
  // The name comes back as a field of 14 characters, two blanks on each side of the ten letters,
  // although the written line ends at the name.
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

// The last days of the months, 29 February of the leap years and the years of the rule read.
TEST(EphemerisRequest, EveryDayOfTheCalendarReads) {
  const std::string good = FormatEphemerisRequest(Sample());
  struct Case {
    const char* line;
    CalendarDay day;
  };
  // Several of these ends lie before the start of 5 March 2001 and still read: the parser does not
  // compare the two dates. Short years are kept as written, so 4 stays 4.
  for (const Case& c : {Case{"31  01  2027", {31, 1, 2027}}, Case{"29  02  2028", {29, 2, 2028}},
                        Case{"29  02  2000", {29, 2, 2000}}, Case{"30  04  2027", {30, 4, 2027}},
                        Case{"31  12  2099", {31, 12, 2099}}, Case{"01  01  1900", {1, 1, 1900}},
                        Case{"29  02  4", {29, 2, 4}}, Case{"31  12  99", {31, 12, 99}}}) {
    std::string text = good;
    text.replace(text.find("12  03  2001"), 12, c.line);
    EXPECT_EQ(ParseEphemerisRequest(TextFile::FromBytes("ProgDay.Tmp", text)).end, c.day) << c.line;
  }
}

TEST(EphemerisRequest, YearsAndSplitAngles) {
  // Short years are completed to four digits: 5 becomes 2005, but 10 already belongs to the 1900s.
  EXPECT_EQ(RequestYear(5), 2005);
  EXPECT_EQ(RequestYear(10), 1910);
  EXPECT_EQ(RequestYear(99), 1999);
  EXPECT_EQ(RequestYear(2001), 2001);
  // The seconds round to 60.000 at three decimals, which carries into the minutes (60) and on into
  // the degrees, giving 11 0 0.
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
        Case{"        60", "         0", 7}, Case{"3426447.750", "3426447.7x0", 3},
        // Dates that the calendar lacks, or that lie outside the years it is counted for.
        Case{"    12  03  2001", "    31  13  2027", 6},
        Case{"    05  03  2001", "    30  02  2028", 5},
        Case{"    05  03  2001", "    29  02  2027", 5},
        Case{"    12  03  2001", "    31  04  2001", 6},
        Case{"    05  03  2001", "    00  03  2001", 5},
        Case{"    12  03  2001", "    12  00  2001", 6},
        Case{"    05  03  2001", "    29  02  1900", 5},
        Case{"    12  03  2001", "    01  03  2100", 6},
        Case{"    05  03  2001", "    01  01   150", 5}}) {
    std::string bad = good;
    // If the layout changes and the text is not found, replace throws std::out_of_range, so a case
    // cannot pass on an unchanged request.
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
