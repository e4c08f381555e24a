// The element conversions on sets with every field in use (hours, minutes and seconds of the
// epoch, an eccentric orbit, a change of period), each value against the textbook relations
// written out here.
#include <gtest/gtest.h>

#include <cmath>

#include "common/time.h"
#include "common/units.h"
#include "driver/elements/conversions.h"
#include "driver/elements/element_sets.h"

namespace zelmor::driver {
namespace {

// MJD of 0 h of a Gregorian date.
double Mjd(int y, int m, int d) {
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const int a = y / 100, b = 2 - a + a / 4;
  return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + d + b - 1524.5 -
         kMjdToJulianDate;
}

// Mean anomaly (radians, 0..2 pi) of a true anomaly v (radians).
double MeanOfTrue(double e, double v) {
  const double E = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(v / 2));
  const double M = E - e * std::sin(E);
  return std::fmod(M + 4 * kPi, kTwoPi);
}

TEST(ConversionValues, TrueToMeanAnomalyOfEccentricOrbits) {
  for (double e : {0.01, 0.3, 0.72}) {
    for (double v : {10.0, 100.0, 179.0, 181.0, 250.0, 359.0, -30.0}) {
      EXPECT_NEAR(TrueToMeanAnomaly(e, v), MeanOfTrue(e, v * kRadiansPerDegree) / kRadiansPerDegree,
                  1e-9)
          << e << " " << v;
    }
  }
}

// The state on the ellipse: the perifocal position and velocity turned by the three angles.
TEST(ConversionValues, KeplerStateIsThePerifocalStateTurned) {
  struct Orbit {
    double a, e, i, omega, node, m;
  };
  for (const Orbit& o : {Orbit{7000, 0.05, 50, 30, 120, 70}, Orbit{26555, 0.72, 63.4, 270, 40, 200},
                         Orbit{42164, 0.001, 98, 100, 300, 10}}) {
    SCOPED_TRACE(o.a);
    const double mu = 398600.47;
    const double M = o.m * kRadiansPerDegree;
    double E = M;
    for (int k = 0; k < 60; ++k) E = M + o.e * std::sin(E);
    for (int k = 0; k < 5; ++k) E -= (E - o.e * std::sin(E) - M) / (1 - o.e * std::cos(E));
    const double b = o.a * std::sqrt(1 - o.e * o.e), n = std::sqrt(mu / (o.a * o.a * o.a));
    const double xp = o.a * (std::cos(E) - o.e), yp = b * std::sin(E);
    const double edot = n / (1 - o.e * std::cos(E));
    const double vxp = -o.a * std::sin(E) * edot, vyp = b * std::cos(E) * edot;
    const double w = o.omega * kRadiansPerDegree, N = o.node * kRadiansPerDegree,
                 i = o.i * kRadiansPerDegree;
    // The columns P and Q of the rotation R3(-node) R1(-i) R3(-omega).
    const double P[3] = {std::cos(w) * std::cos(N) - std::sin(w) * std::cos(i) * std::sin(N),
                         std::cos(w) * std::sin(N) + std::sin(w) * std::cos(i) * std::cos(N),
                         std::sin(w) * std::sin(i)};
    const double Q[3] = {-std::sin(w) * std::cos(N) - std::cos(w) * std::cos(i) * std::sin(N),
                         -std::sin(w) * std::sin(N) + std::cos(w) * std::cos(i) * std::cos(N),
                         std::cos(w) * std::sin(i)};
    const StateVector s = KeplerToStateVector(o.a, o.e, o.i, o.omega, o.node, o.m);
    const double got[6] = {s.x, s.y, s.z, s.vx, s.vy, s.vz};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(got[k], xp * P[k] + yp * Q[k], 1e-8 * o.a) << k;
      EXPECT_NEAR(got[3 + k], vxp * P[k] + vyp * Q[k], 1e-11) << k;
    }
  }
}

TEST(ConversionValues, DraconicSetToTheDigits) {
  DraconicSet set;
  set.day = 17;
  set.month = 3;
  set.year = 2026;
  set.hour = 13;
  set.minute = 47;
  set.seconds = 29.5;
  set.period = 105.7;
  set.inclination = 82.5;
  set.node = 123.4;
  set.l = 0.0012;
  set.h = -0.0007;
  const MeanElements m = DraconicToMean(set, "draconic");
  EXPECT_NEAR(m.epoch_mjd, Mjd(2026, 3, 17) + (13 + 47 / 60.0 + 29.5 / 3600) / 24, 1e-10);
  const double e = std::hypot(set.l, set.h), omega = std::atan2(set.h, set.l);
  EXPECT_NEAR(m.eccentricity, e, 1e-15);
  EXPECT_NEAR(m.perigee, omega / kRadiansPerDegree, 1e-10);
  EXPECT_NEAR(m.node, 123.4, 1e-12);
  EXPECT_NEAR(m.inclination, 82.5, 1e-12);
  // At the ascending node the true anomaly is minus the argument of perigee.
  EXPECT_NEAR(std::remainder(m.mean_anomaly * kTwoPi - MeanOfTrue(e, -omega), kTwoPi), 0, 1e-12);
  // The draconic mean motion less the perigee's first-order motion under J2.
  const double n = 1440 / 105.7;
  const double a = std::cbrt(398600.448 / std::pow(kTwoPi * n / kSecondsPerDay, 2));
  const double ci = std::cos(82.5 * kRadiansPerDegree);
  EXPECT_NEAR(m.mean_motion,
              n - 0.0008115 * n * std::pow(6378.137 / a, 2) * (5 * ci * ci - 1) / (1 - e * e),
              1e-11);
  EXPECT_NEAR(m.mean_motion, 13.6310, 0.0001);  // worked by hand
}

TEST(ConversionValues, OsculatingSetEpochAndOrientation) {
  OsculatingSet set;
  set.day = 28;
  set.month = 2;
  set.year = 2026;
  set.hour = 1;
  set.minute = 47;
  set.seconds = 29.25;
  set.axis = 9500;
  set.eccentricity = 0.1;
  set.inclination = 64.8;
  set.node = 200.5;
  set.perigee = 75.25;
  const MeanElements m = ConvertOsculatingSet(set);
  // Three hours ahead of UTC: 1 h 47 m is the evening before.
  EXPECT_NEAR(m.epoch_mjd, Mjd(2026, 2, 28) + (1 + 47 / 60.0 + 29.25 / 3600 - 3) / 24, 1e-10);
  EXPECT_LT(m.epoch_mjd, Mjd(2026, 2, 28));
  EXPECT_NEAR(m.inclination, 64.8, 0.05);
  EXPECT_NEAR(std::remainder(m.node - 200.5, 360), 0, 0.05);
  EXPECT_NEAR(m.eccentricity, 0.1, 0.002);
  EXPECT_NEAR(std::remainder(m.perigee - 75.25, 360), 0, 0.5);
  // The set is at its ascending node: the mean anomaly is that of the true anomaly -omega.
  EXPECT_NEAR(std::remainder(m.mean_anomaly * 360 -
                                 MeanOfTrue(0.1, -75.25 * kRadiansPerDegree) / kRadiansPerDegree,
                             360),
              0, 0.5);
}

// The mean motion of the theory against the first-order theory of the Earth's flattening: the
// mean axis from the osculating one less its short-periodic part, its mean motion with the
// secular rate of the mean anomaly. The two theories part at the square of J2, some 1e-6.
TEST(ConversionValues, OsculatingMeanMotionIsTheFlattenedOrbits) {
  struct Orbit {
    double a, e, i, omega, node, m;
  };
  for (const Orbit& o : {Orbit{9500, 0.1, 64.8, 75.25, 200.5, 40},
                         Orbit{7000, 0.01, 50, 30, 10, 200}, Orbit{12270, 0.014, 53, 40, 100, 300},
                         Orbit{7200, 0.002, 98, 20, 0, 90}, Orbit{26560, 0.008, 55, 10, 5, 100}}) {
    SCOPED_TRACE(o.a);
    const double J2 = 1.08263e-3, R = 6378.137, mu = 398600.448;
    const MeanOrbit mean =
        OsculatingToMean(KeplerToStateVector(o.a, o.e, o.i, o.omega, o.node, o.m));
    double E = o.m * kRadiansPerDegree;
    for (int k = 0; k < 50; ++k) E = o.m * kRadiansPerDegree + o.e * std::sin(E);
    const double v = 2 * std::atan(std::sqrt((1 + o.e) / (1 - o.e)) * std::tan(E / 2));
    const double r = o.a * (1 - o.e * std::cos(E)), b = 1 - o.e * o.e;
    const double si2 = std::pow(std::sin(o.i * kRadiansPerDegree), 2);
    double axis = o.a;
    for (int k = 0; k < 5; ++k) {
      const double periodic =
          1.5 * J2 * R * R / axis *
          ((2.0 / 3) * (1 - 1.5 * si2) * (std::pow(o.a / r, 3) - std::pow(b, -1.5)) +
           si2 * std::pow(o.a / r, 3) * std::cos(2 * (o.omega * kRadiansPerDegree + v)));
      axis = o.a - periodic;
    }
    const double n = std::sqrt(mu / std::pow(axis, 3)) *
                     (1 + 1.5 * J2 * std::pow(R / (axis * b), 2) * (1 - 1.5 * si2) * std::sqrt(b));
    EXPECT_NEAR(mean.mean_motion / (n * kSecondsPerDay / kTwoPi), 1.0, 3e-6);
  }
}

}  // namespace
}  // namespace zelmor::driver
