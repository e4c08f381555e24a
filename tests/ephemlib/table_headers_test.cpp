// The table headers line by line: every column stands where the station's tables expect it.
#include "ephemlib/table_headers.h"

#include <gtest/gtest.h>

#include "station_request.h"

namespace zelmor::ephemlib {
namespace {

EphemerisRequest Request() {
  EphemerisRequest r = zelmor::testing::StationRequest();
  // The one-digit year shows that the interval line completes it: 7 is printed as 2007.
  r.start = {5, 3, 7};
  r.end = {12, 3, 2001};
  return r;
}

TEST(TableHeaders, ElementStationAndIntervalLines) {
  // Value initialization sets the fields not assigned below to zero.
  ElementSummary e{};
  e.name = "LAGEOS";
  e.epoch = 61400.25;
  e.perigee = 123.4567891;
  e.perigee_rate = -0.25;
  e.node = 45.5;
  e.node_rate = 1.5;
  e.inclination = 109.84;
  e.eccentricity = 0.0044;
  e.mean_anomaly = 0.125;
  e.mean_motion = 6.386;
  e.drift = -1.234e-7;
  const TableLines block = ElementBlock(e);
  // The block is compared whole, with its blank first line, empty last line and the blanks that
  // pad the name. Epoch and angles such as the node print seven decimals; eccentricity, anomaly
  // and motion print nine. The drift has an exponent and two decimals, so -1.234e-7 becomes
  // -1.23E-07.
  const TableLines expected{" ",
                            "     You deal with the Satellite  LAGEOS              ",
                            "      Middle Elements of Orbit :",
                            "         Epoch           61400.2500000",
                            "     Argument of Perigei   123.4567891    -0.2500000",
                            "     the Ascending Node     45.5000000     1.5000000",
                            "     Inclination           109.8400000",
                            "     Eccentricity            0.004400000",
                            "     Mean Anomaly            0.125000000",
                            "     Mean Motion             6.386000000   -1.23E-07",
                            ""};
  EXPECT_EQ(block, expected);
  // The flag changes the title line; the other lines of this variant are not checked here.
  EXPECT_EQ(ElementBlock(e, true)[1], " one hour earlier  for Satellite  LAGEOS              ");

  const EphemerisRequest r = Request();
  // Two of the four blanks before the name belong to the 14-character station field.
  EXPECT_EQ(StationLines(r),
            (TableLines{" the Ephemeris for the Station   1868    KOMSOMOLSK  ", ""}));
  EXPECT_EQ(CartesianLines(r), (TableLines{" cartesic coordinates", " X    -2686062.125 m",
                                           " Y     3426447.750 m", " Z     4617622.500 m", ""}));
  // The longitude parts are printed as hours, minutes and seconds without conversion: the request
  // holds 8 h 55 m, not 8 degrees. A plus sign is left blank, while the minus of the latitude is
  // printed.
  EXPECT_EQ(GeodesicLines(r),
            (TableLines{" geodesic coordinates", "        o  '  \"", " f   -33 15 30.000",
                        " l     8h55m 1.234s", " h         262.500 m", ""}));
  EXPECT_EQ(IntervalLine(r), TableLines{" from   5. 3.2007  to  12. 3.2001"});
}

TEST(TableHeaders, StateTableDescriptionsAndColumns) {
  // The flag selects the frame: false gives the topocentric axes, true the geocentric ones.
  const TableLines horizon = StateTableDescription(false);
  ASSERT_EQ(horizon.size(), 6u);
  EXPECT_EQ(horizon[0], " ");
  EXPECT_EQ(horizon[2], "  topoc. - topocentric position and velosity");
  EXPECT_EQ(horizon[5], "        axis  OY  directs to  West");
  EXPECT_EQ(StateTableDescription(true)[5], "        axis  OX  directs to Greenwich meridian");
  const TableLines columns = StateColumnHeader(true);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0], " ");
  // The date and time titles take 21 characters, and the six value titles 13 each, 99 in all.
  EXPECT_EQ(columns[1],
            "    y  m  d   h  m  s     X geo c.     Y geo c.     Z geo c.     VX geoc.     VY "
            "geoc.     VZ geoc.");
  // The units are also 13 wide but follow 20 blanks, so each ends one column left of its title.
  EXPECT_EQ(columns[2], std::string(20, ' ') +
                            "        in km        in km        in km      in km/s      in km/s"
                            "      in km/s");
  EXPECT_EQ(columns[3], "");
  // Position 21 is where the first value title begins, just after the date and time.
  EXPECT_EQ(StateColumnHeader(false)[1].substr(21, 13), "     x topoc.");
}

}  // namespace
}  // namespace zelmor::ephemlib
