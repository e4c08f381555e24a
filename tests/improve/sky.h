#pragma once
// The tests' own reduction of a simulated orbit to what a station measures, written from the
// published formulas and sharing nothing with the system's code but its units: the mean sidereal
// time of 1982, the main terms of the 1980 nutation, the 1976 precession, the Marini-Murray delay
// of a laser range with its latitude and height factor, and the light time of both legs of a range.

#include <array>
#include <cmath>

#include "common/time.h"
#include "common/units.h"

namespace zelmor::testing::sky {

constexpr double kLightKmPerSecond = 299792.458;

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

inline Vec Minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline double Length(const Vec& a) {
  return std::sqrt(Dot(a, a));
}
inline Vec Times(const Mat& m, const Vec& v) {
  return {Dot(m[0], v), Dot(m[1], v), Dot(m[2], v)};
}
inline Mat Times(const Mat& a, const Mat& b) {
  Mat out{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  }
  return out;
}
inline Mat Transposed(const Mat& m) {
  return {Vec{m[0][0], m[1][0], m[2][0]}, Vec{m[0][1], m[1][1], m[2][1]},
          Vec{m[0][2], m[1][2], m[2][2]}};
}
/// Rotations of the axes by `a` about the first, second and third axis.
inline Mat R1(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {Vec{1, 0, 0}, Vec{0, c, s}, Vec{0, -s, c}};
}
inline Mat R2(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {Vec{c, 0, -s}, Vec{0, 1, 0}, Vec{s, 0, c}};
}
inline Mat R3(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {Vec{c, s, 0}, Vec{-s, c, 0}, Vec{0, 0, 1}};
}

/// Greenwich mean sidereal time (radians) at the universal time `mjd`, by the 1982 expression:
/// the test's own copy of the published series, an outside reference for the system's angle.
inline double MeanSiderealTime(double mjd) {
  const double day = std::floor(mjd), fraction = mjd - day;
  const double t = (day + kMjdToJulianDate - kJ2000JulianDate) / kDaysPerCentury;
  const double at_midnight =
      24110.54841 + (8640184.812866 + (0.093104 - 6.2e-6 * t) * t) * t;  // seconds
  const double seconds = at_midnight + 1.00273790935 * kSecondsPerDay * fraction;
  return std::fmod(seconds / kSecondsPerDay, 1.0) * kTwoPi;
}

/// The mean obliquity of the ecliptic (radians) at a Julian date.
inline double MeanObliquity(double jd) {
  const double t = (jd - kJ2000JulianDate) / kDaysPerCentury;
  return (84381.448 + (-46.8150 + (-0.00059 + 0.001813 * t) * t) * t) * kRadiansPerArcsecond;
}

struct NutationAngles {
  double longitude, obliquity;  ///< radians
};

/// Nutation in longitude and obliquity at a Julian date: the eighteen largest terms of the 1980
/// series, complete to about 0.02".
inline NutationAngles Nutation(double jd) {
  const double t = (jd - kJ2000JulianDate) / kDaysPerCentury;
  auto degrees = [t](double c0, double c1, double c2, double c3) {
    return (c0 + (c1 + (c2 + c3 * t) * t) * t) * kPi / 180.0;
  };
  const double d = degrees(297.85036, 445267.111480, -0.0019142, 1.0 / 189474.0);
  const double m = degrees(357.52772, 35999.050340, -0.0001603, -1.0 / 300000.0);
  const double mp = degrees(134.96298, 477198.867398, 0.0086972, 1.0 / 56250.0);
  const double f = degrees(93.27191, 483202.017538, -0.0036825, 1.0 / 327270.0);
  const double om = degrees(125.04452, -1934.136261, 0.0020708, 1.0 / 450000.0);
  struct Term {
    int d, m, mp, f, om;
    double psi, psi_t, eps, eps_t;  // 0.0001" and 0.0001" per century
  };
  static constexpr Term kTerms[] = {
      {0, 0, 0, 0, 1, -171996, -174.2, 92025, 8.9},
      {-2, 0, 0, 2, 2, -13187, -1.6, 5736, -3.1},
      {0, 0, 0, 2, 2, -2274, -0.2, 977, -0.5},
      {0, 0, 0, 0, 2, 2062, 0.2, -895, 0.5},
      {0, 1, 0, 0, 0, 1426, -3.4, 54, -0.1},
      {0, 0, 1, 0, 0, 712, 0.1, -7, 0},
      {-2, 1, 0, 2, 2, -517, 1.2, 224, -0.6},
      {0, 0, 0, 2, 1, -386, -0.4, 200, 0},
      {0, 0, 1, 2, 2, -301, 0, 129, -0.1},
      {-2, -1, 0, 2, 2, 217, -0.5, -95, 0.3},
      {-2, 0, 1, 0, 0, -158, 0, 0, 0},
      {-2, 0, 0, 2, 1, 129, 0.1, -70, 0},
      {0, 0, -1, 2, 2, 123, 0, -53, 0},
      {2, 0, 0, 0, 0, 63, 0, 0, 0},
      {0, 0, 1, 0, 1, 63, 0.1, -33, 0},
      {2, 0, -1, 2, 2, -59, 0, 26, 0},
      {0, 0, -1, 0, 1, -58, -0.1, 32, 0},
      {0, 0, 1, 2, 1, -51, 0, 27, 0},
  };
  double psi = 0, eps = 0;
  for (const Term& k : kTerms) {
    const double arg = k.d * d + k.m * m + k.mp * mp + k.f * f + k.om * om;
    psi += (k.psi + k.psi_t * t) * std::sin(arg);
    eps += (k.eps + k.eps_t * t) * std::cos(arg);
  }
  return {psi * 1e-4 * kRadiansPerArcsecond, eps * 1e-4 * kRadiansPerArcsecond};
}

/// The rotation from the mean equator and equinox of J2000 to those of the Julian date `jd`.
inline Mat PrecessionFromJ2000(double jd) {
  const double t = (jd - kJ2000JulianDate) / kDaysPerCentury;
  const double zeta = (2306.2181 + (0.30188 + 0.017998 * t) * t) * t * kRadiansPerArcsecond;
  const double z = (2306.2181 + (1.09468 + 0.018203 * t) * t) * t * kRadiansPerArcsecond;
  const double theta = (2004.3109 + (-0.42665 - 0.041833 * t) * t) * t * kRadiansPerArcsecond;
  return Times(R3(-z), Times(R2(theta), R3(-zeta)));
}

/// From the frame of the true equator whose first axis is turned from Greenwich by the mean
/// sidereal time, to the mean equator and equinox of J2000 (`jd` on the time scale of the
/// precession and nutation).
inline Mat ToJ2000(double jd) {
  const NutationAngles n = Nutation(jd);
  const double e0 = MeanObliquity(jd), e = e0 + n.obliquity;
  // True of date from the frame of the mean sidereal time: the equation of the equinoxes.
  const Mat to_true = R3(-n.longitude * std::cos(e));
  const Mat nutation = Times(R1(-e), Times(R3(-n.longitude), R1(e0)));  // mean to true
  return Times(Transposed(PrecessionFromJ2000(jd)), Times(Transposed(nutation), to_true));
}

/// The weather of a laser range: wavelength (micrometres), pressure (mbar), temperature (K),
/// relative humidity (percent).
struct Weather {
  double wavelength, pressure, temperature, humidity;
};

/// The Marini-Murray delay of a laser range (metres) at the elevation `elevation` (radians) of a
/// station at the geodetic latitude `latitude` (radians) and height `height` (km).
inline double TroposphericDelay(const Weather& w, double elevation, double latitude,
                                double height) {
  const double tc = w.temperature - 273.15;
  const double e0 = w.humidity / 100.0 * 6.11 * std::pow(10.0, 7.5 * tc / (237.3 + tc));
  const double k =
      1.163 - 0.00968 * std::cos(2 * latitude) - 0.00104 * w.temperature + 0.00001435 * w.pressure;
  const double a = 0.002357 * w.pressure + 0.000141 * e0;
  const double b = 1.084e-8 * w.pressure * w.temperature * k +
                   4.734e-8 * w.pressure * w.pressure / w.temperature * 2.0 / (3.0 - 1.0 / k);
  const double l2 = w.wavelength * w.wavelength;
  const double f_lambda = 0.9650 + 0.0164 / l2 + 0.000228 / (l2 * l2);
  const double f_site = 1.0 - 0.0026 * std::cos(2 * latitude) - 0.00031 * height;
  const double s = std::sin(elevation);
  return f_lambda / f_site * (a + b) / (s + b / (a + b) / (s + 0.01));
}

}  // namespace zelmor::testing::sky
