#include "ephemlib/astronomy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/units.h"

namespace zelmor::ephemlib {
namespace {

TEST(Refraction, WeatherModelMatchesStandardAtmosphereValues) {
  const RefractionParameters standard;
  EXPECT_EQ(RefractionAtAltitude(standard, 0.0), 0.0);
  EXPECT_EQ(RefractionAtAltitude(standard, -0.1), 0.0);
  EXPECT_EQ(RefractionAtAltitude(standard, kPi / 2), 0.0);
  // About 60" at 45 degrees and 330" at a zenith distance of 80 degrees (0 C, 1013 hPa).
  EXPECT_NEAR(RefractionAtAltitude(standard, 45 * kRadiansPerDegree) / kRadiansPerArcsecond, 60.0,
              3.0);
  EXPECT_NEAR(RefractionAtAltitude(standard, 10 * kRadiansPerDegree) / kRadiansPerArcsecond, 330.0,
              15.0);
  // Continuous across the switch of the error-function evaluation.
  double previous = RefractionAtAltitude(standard, 0.5 * kRadiansPerDegree);
  for (double h = 0.51; h < 85; h += 0.01) {
    double r = RefractionAtAltitude(standard, h * kRadiansPerDegree);
    ASSERT_LT(r, previous) << h;
    ASSERT_GT(r, previous * 0.97) << h;
    previous = r;
  }
}

TEST(Refraction, ParameterFileAndItsDefaults) {
  RefractionParameters w =
      ParseRefractionParameters(TextFile::FromBytes("RefrParm.dat", "283.15\n750\n50\n"));
  EXPECT_NEAR(w.temperature, 10.0, 1e-5);
  EXPECT_NEAR(w.pressure, 99991.78, 0.01);
  EXPECT_NEAR(w.humidity, 0.5, 1e-12);
  RefractionParameters empty = ParseRefractionParameters(TextFile::FromBytes("RefrParm.dat", ""));
  EXPECT_EQ(empty.temperature, 0.0);
  EXPECT_EQ(empty.pressure, 101325.0);
  EXPECT_NEAR(empty.humidity, 0.9, 1e-12);
  RefractionParameters partial =
      ParseRefractionParameters(TextFile::FromBytes("RefrParm.dat", "290\nxx\n10\n"));
  EXPECT_NEAR(partial.temperature, 290 - 273.15, 1e-5);
  EXPECT_EQ(partial.pressure, 101325.0);
  EXPECT_NEAR(partial.humidity, 0.9, 1e-12);
}

TEST(Refraction, ApproximateModel) {
  EXPECT_NEAR(ApproximateRefraction(45 * kRadiansPerDegree), 0.01675 * kRadiansPerDegree, 1e-15);
  EXPECT_NEAR(ApproximateRefraction(0.0), 0.566667 * kRadiansPerDegree, 1e-12);
  const double r80 = 0.01675f * std::tan(80 * kRadiansPerDegree);
  EXPECT_NEAR(ApproximateRefraction(-2 * kRadiansPerDegree),
              (0.566667 + 0.2 * (0.566667 - r80)) * kRadiansPerDegree, 1e-12);
}

TEST(Topocentric, DirectionsOfKnownPoints) {
  // A station on the equator at longitude 0, sidereal angle 0.
  const Station station(6378137.0, 0.0, 0.0, 0.0);
  const SiderealAngle s{0.0, 1.0};
  // Refraction is 0 at the horizon and the zenith; 45 degrees gets about a minute of arc.
  const Refraction standard = Refraction::Weather(RefractionParameters{});
  struct Case {
    Vec3 p;
    double altitude, azimuth, range;
  };
  for (const Case& c :
       {Case{{7378.137, 0, 0}, 90, -1, 1000}, Case{{6378.137, 0, 1000}, 0, 0, 1000},
        Case{{6378.137, 1000, 0}, 0, 90, 1000}, Case{{6378.137, -1000, 0}, 0, 270, 1000},
        Case{{7378.137, 0, 1000}, 45.0167, 0, std::sqrt(2e6)}}) {
    TopocentricView v = Topocentric(s, c.p, station, standard);
    EXPECT_NEAR(v.altitude, c.altitude, 1e-3);
    if (c.azimuth >= 0) {
      EXPECT_NEAR(v.azimuth, c.azimuth, 1e-9);
    }
    EXPECT_NEAR(v.range, c.range, 1e-9);
  }
  // The sidereal angle turns the station: at 90 degrees it lies on the y axis.
  TopocentricView turned = Topocentric({1.0, 0.0}, {0, 7378.137, 0}, station, standard);
  EXPECT_NEAR(turned.altitude, 90.0, 1e-9);
}

TEST(Sun, DirectionDaylightShadowAndPhase) {
  // Near the March equinox of 2000 the Sun stands close to the equinox direction.
  Vec3 sun = SunDirection(51623.3);
  EXPECT_NEAR(sun[0], 1.0, 1e-3);
  EXPECT_NEAR(std::hypot(std::hypot(sun[0], sun[1]), sun[2]), 1.0, 1e-12);
  const Station station(6378137.0, 0.0, 0.0, 0.0);
  const SiderealAngle s{0.0, 1.0};
  EXPECT_EQ(StationDaylight({1, 0, 0}, s, station), Daylight::kDay);
  const double q1 = -0.05 * 6378.14 / 6378.137, q2 = -0.2 * 6378.14 / 6378.137;
  EXPECT_EQ(StationDaylight({q1, std::sqrt(1 - q1 * q1), 0}, s, station), Daylight::kTwilight);
  EXPECT_EQ(StationDaylight({q2, std::sqrt(1 - q2 * q2), 0}, s, station), Daylight::kNight);
  EXPECT_TRUE(InEarthShadow({1, 0, 0}, {-7000, 0, 0}));
  EXPECT_FALSE(InEarthShadow({1, 0, 0}, {7000, 0, 0}));
  EXPECT_FALSE(InEarthShadow({1, 0, 0}, {-7000, 6400, 0}));
  EXPECT_EQ(VisibilityLetter(Daylight::kDay, true), 'S');
  EXPECT_EQ(VisibilityLetter(Daylight::kDay, false), 'D');
  EXPECT_EQ(VisibilityLetter(Daylight::kTwilight, false), 'T');
  EXPECT_EQ(VisibilityLetter(Daylight::kNight, false), 'N');
  // Satellite straight above the station: with the Sun beyond the Earth the station sees it
  // fully lit, with the Sun beyond the satellite not at all.
  EXPECT_NEAR(PhaseAngleCosine(s, {7378.137, 0, 0}, station, {-1, 0, 0}), 1.0, 1e-6);
  EXPECT_NEAR(PhaseAngleCosine(s, {7378.137, 0, 0}, station, {1, 0, 0}), -1.0, 1e-6);
}

}  // namespace
}  // namespace zelmor::ephemlib
