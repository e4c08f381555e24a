/*
 * Checks the path from Keplerian elements through a state vector to mean elements, mostly by
 * properties that must survive it: radius, speed, energy, orientation and argument of latitude.
 * The last test enters through a dated osculating set instead, which adds the epoch and the drift.
 * Angles are in degrees, but the mean anomaly of the results is in turns.
 */
#include "driver/elements/conversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmor::driver {
namespace {

// Brings an angle difference into -180 to 180, so that 359.9 against 0.1 counts as -0.2 and not
// 359.8. std::fmod keeps the sign of its argument, so both ends need a correction.
double Wrap(double d) {
  d = std::fmod(d, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

TEST(TrueToMeanAnomaly, ZeroAndCircular) {
  EXPECT_EQ(TrueToMeanAnomaly(0.1, 0.0), 0.0);
  EXPECT_NEAR(TrueToMeanAnomaly(0.0, 33.0), 33.0, 1e-12);
  // Negative anomalies come back in the positive turn: -33 + 360 = 327.
  EXPECT_NEAR(TrueToMeanAnomaly(0.0, -33.0), 327.0, 1e-12);
  EXPECT_NEAR(TrueToMeanAnomaly(0.2, 180.0), 180.0, 1e-9);
}

TEST(KeplerToStateVector, CircularAndEccentric) {
  const StateVector s = KeplerToStateVector(7000.0, 0.0, 50.0, 10.0, 20.0, 30.0);
  const double r = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
  const double v = std::sqrt(s.vx * s.vx + s.vy * s.vy + s.vz * s.vz);
  EXPECT_NEAR(r, 7000.0, 1e-9);
  EXPECT_NEAR(v, std::sqrt(398600.47 / 7000.0), 1e-12);
  // On a circle the velocity is perpendicular to the radius, so their dot product vanishes.
  EXPECT_NEAR(s.x * s.vx + s.y * s.vy + s.z * s.vz, 0.0, 1e-9);
  // An eccentric orbit: the energy fixes the axis whatever the anomaly.
  for (double m : {0.0, 1.0, 90.0, 179.0, 181.0, 359.0}) {
    const StateVector e = KeplerToStateVector(26555.0, 0.72, 63.4, 270.0, 40.0, m);
    const double rr = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    const double vv = e.vx * e.vx + e.vy * e.vy + e.vz * e.vz;
    // The vis-viva relation solved for the axis, with the same gravitational constant as the
    // circular speed above; another value would shift the result.
    EXPECT_NEAR(1.0 / (2.0 / rr - vv / 398600.47), 26555.0, 1e-6) << m;
  }
}

struct Orbit {
  double a, e, i, omega, node, m;
};

TEST(OsculatingToMean, RecoversTheOrbitOfAKeplerState) {
  // The set includes a circular orbit, a low inclination, a retrograde orbit and angles close to a
  // full turn, where wrapping and poorly defined perigees matter.
  const Orbit orbits[] = {
      {12163, 0.014, 53, 40, 100, 10},   {7335, 0.02, 50, 300, 200, 250},
      {8500, 0.066, 63.4, 270, 30, 350}, {9500, 0.2, 34, 120, 330, 179},
      {26560, 0.008, 55, 10, 5, 100},    {42164, 0.002, 8, 200, 75, 300},
      {7866, 0.0, 50, 0, 10, 45},        {12270, 0.005, 109.8, 5, 250, 355},
  };
  for (const Orbit& o : orbits) {
    const MeanOrbit mean =
        OsculatingToMean(KeplerToStateVector(o.a, o.e, o.i, o.omega, o.node, o.m));
    EXPECT_NEAR(mean.inclination, o.i, 0.05) << o.a;
    EXPECT_NEAR(Wrap(mean.node - o.node), 0.0, 0.05) << o.a;
    // The argument of latitude is kept where perigee and anomaly are ill-defined.
    EXPECT_NEAR(Wrap(mean.perigee + mean.mean_anomaly * 360 - o.omega - o.m), 0.0, 0.5) << o.a;
    EXPECT_NEAR(mean.eccentricity, o.e, 0.002) << o.a;
    EXPECT_GE(mean.mean_anomaly, 0.0);
    EXPECT_LT(mean.mean_anomaly, 1.0);
    EXPECT_GE(mean.perigee, 0.0);
    EXPECT_LT(mean.perigee, 360.0);
    EXPECT_GE(mean.node, 0.0);
    EXPECT_LT(mean.node, 360.0);
    EXPECT_TRUE(std::isfinite(mean.mean_motion));
  }
}

TEST(OsculatingToMean, NodeIsSteadyWhereTheAnomaliesChangeTurn) {
  // Along one revolution the mean node of a Keplerian orbit hardly moves; a true anomaly taken
  // on another turn than the eccentric anomaly shifts it by tenths of a degree.
  double previous = -1;
  for (double m = 260; m < 290; m += 0.1) {
    const MeanOrbit mean = OsculatingToMean(KeplerToStateVector(7000, 0.05, 50, 0, 120, m));
    if (previous >= 0) {
      EXPECT_NEAR(mean.node, previous, 0.01) << m;
    }
    previous = mean.node;
  }
}

TEST(ConvertOsculatingSet, ThreeHoursAheadOfUtc) {
  OsculatingSet set;
  set.day = 5;
  set.month = 9;
  set.year = 97;
  set.hour = 3;
  set.axis = 8079.129;
  set.eccentricity = 0.007516;
  set.inclination = 82.227;
  set.node = 15.066;
  set.perigee = 110.028;
  set.period_change = -0.17e-8;
  const MeanElements e = ConvertOsculatingSet(set);
  // 3 h on 5 September 1997, less three hours, is 0 h UTC, exactly 50696.
  EXPECT_DOUBLE_EQ(e.epoch_mjd, 50696.0);
  EXPECT_NEAR(e.inclination, 82.227, 0.05);
  // A shrinking period means a growing mean motion, so the drift has the opposite sign to
  // period_change.
  EXPECT_GT(e.drift, 0.0);
  // At the node the argument of latitude is 0.
  EXPECT_NEAR(Wrap(e.perigee + e.mean_anomaly * 360), 0.0, 1.0);
}

}  // namespace
}  // namespace zelmor::driver
