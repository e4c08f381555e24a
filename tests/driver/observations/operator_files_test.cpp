// Operator files as they come: damaged or unusual lines get a message naming the operator's own
// file and line, never a scratch file's or a wrong table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "driver/ephemeris/stations.h"
#include "driver/observations/angular_observations.h"
#include "driver/observations/normal_points.h"

namespace zelmor::driver {
namespace {

// The line of the error that `read` throws, or 0 when it throws none.
template <typename Read>
int RefusedLine(const char* file, Read read) {
  try {
    read();
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), file);
    return e.line();
  }
  return 0;
}

const char* kGraz = " 7839     4194426.000     1162694.000     4647247.000";

TEST(OperatorFiles, LaserStationTables) {
  // Without its header line the first station is still a station.
  EXPECT_EQ(ParseObservingStations({"StnDoi.Pgm", {kGraz}}).size(), 1u);
  EXPECT_EQ(ParseObservingStations({"StnDoi.Pgm", {"station   X, Y, Z in metres", kGraz}}).size(),
            1u);
  // A station at the centre of the Earth, or given in kilometres, is no place to range from.
  for (const char* bad : {" 7840 0 0 0", " 7840 4194.426 1162.694 4647.247"}) {
    EXPECT_EQ(RefusedLine("StnDoi.Pgm",
                          [&] {
                            ParseObservingStations({"StnDoi.Pgm", {"header", kGraz, bad}});
                          }),
              3)
        << bad;
  }
}

TEST(OperatorFiles, EphemerisStationTables) {
  const std::string good =
      "   7839         4194426.000         1162694.000         4647247.000 0        Graz   0  0  0";
  EXPECT_EQ(ParseStationTable({"StatAD.Pgm", {"header", good}}).size(), 1u);
  for (const char* bad :
       {"9999999         4194426.000         1162694.000         4647247.000 0        Graz",
        "   7840               0.000               0.000               0.000 0        Zero"}) {
    EXPECT_EQ(RefusedLine("StatAD.Pgm",
                          [&] {
                            ParseStationTable({"StatAD.Pgm", {"header", good, bad}});
                          }),
              3)
        << bad;
  }
}

const std::vector<ObservingStation> kStation = {{7840, 4033463.327, 23662.981, 4924305.462}};
const char* kHeader = "9207002261177840100153200009877400";

TEST(OperatorFiles, NormalPointsOutOfTimeOrderAreRefused) {
  const char* first = "159364581579055020031359000004709497275107300780000076";
  const char* earlier = "159300000000055020031359000004709497275107300780000076";
  EXPECT_EQ(
      RefusedLine(
          "np.obs",
          [&] {
            ParseNormalPoints({"np.obs", {"99999", kHeader, first, earlier}}, kStation, 0).points;
          }),
      4);
  // Half a day back or more is the next day, past midnight.
  const char* late = "863990000000055020031359000004709497275107300780000076";
  const char* next_day = "000010000000055020031359000004709497275107300780000076";
  EXPECT_EQ(
      ParseNormalPoints({"np.obs", {"99999", kHeader, late, next_day}}, kStation, 0).points.size(),
      2u);
}

TEST(OperatorFiles, AWavelengthOfZeroIsRefused) {
  std::string header = kHeader;
  header.replace(20, 4, "   0");
  const char* point = "159364581579055020031359000004709497275107300780000076";
  EXPECT_EQ(RefusedLine(
                "np.obs",
                [&] {
                  ParseNormalPoints({"np.obs", {"x", "99999", header, point}}, kStation, 0).points;
                }),
            3);
}

TEST(OperatorFiles, EquinoxMarkersInAnyCase) {
  const std::vector<ObservingStation> stations = {{9001, -1.0e6, -5.0e6, 3.5e6}};
  for (const char* marker : {"J2000", "j2000"}) {
    const auto obs =
        ParseAngularObservations(
            {"photo.obs", {marker, "9001 16 09 2020  08 27 22.099  22 42 13.075  -52 54 04.76"}},
            stations, 9001)
            .points;
    ASSERT_EQ(obs.size(), 1u) << marker;
    EXPECT_DOUBLE_EQ(obs[0].equinox_mjd, kJ2000Equinox) << marker;
  }
  const auto b1950 =
      ParseAngularObservations(
          {"photo.obs", {"b1950", "9001 16 09 2020  08 27 22.099  22 42 13.075  -52 54 04.76"}},
          stations, 9001)
          .points;
  ASSERT_EQ(b1950.size(), 1u);
  EXPECT_DOUBLE_EQ(b1950[0].equinox_mjd, kB1950);
}

}  // namespace
}  // namespace zelmor::driver
