/*
 * Computes precession and nutation for given Julian dates, and the atmospheric delay of a laser
 * range from packed weather values. The functions share no changing state, just constants and the
 * nutation table. On the range side, unpacked weather values and the sine of the elevation go into
 * the delay formula, which converts the integer units itself. Precession and nutation are separate
 * calculations and count their centuries from different epochs.
 */
#include "orbitlib/reduction.h"

#include <cmath>

#include "common/time.h"

namespace zelmor::orbitlib {
namespace {

// Arcseconds a radian as the precession angles are divided by them, written to 16 digits: one unit
// of the last place above 648000/pi.
constexpr double kArcsecondsPerRadian = 206264.8062470964;

// The rates a1 and b1 are read from index 56 on, so a term with a nonzero rate has to stand there
// or later. The largest term comes last, letting small ones add up before the single-precision sum
// grows; reordering can change its last digits.
struct NutationTerm {
  signed char omega, l, lp, f, d;
  float a, a1, b, b1;
};

// Multipliers of (Omega, l, l', F, D); longitude and obliquity coefficients and their rates in
// 0.0001" and 0.0001" per ten centuries.
constexpr NutationTerm kNutation[69] = {
    {2, 1, 1, 2, 0, 2, 0, 0, 0},
    {2, 3, 0, 2, 0, -2, 0, 0, 0},
    {2, 1, 0, 0, 0, -2, 0, 0, 0},
    {2, 0, -1, 2, 2, -2, 0, 0, 0},
    {2, -1, -1, 2, 2, -2, 0, 0, 0},
    {1, 2, 0, 0, 0, 2, 0, 0, 0},
    {1, -1, 0, 2, -2, -2, 0, 0, 0},
    {1, -2, 0, 0, 0, -2, 0, 0, 0},
    {2, 1, -1, 2, 0, -3, 0, 0, 0},
    {0, 1, 1, 0, 0, -3, 0, 0, 0},
    {0, 1, 0, 2, 0, 3, 0, 0, 0},
    {0, 1, 0, -2, 0, 4, 0, 0, 0},
    {0, 0, 0, 0, 1, -4, 0, 0, 0},
    {0, 0, 1, 0, -2, -4, 0, 0, 0},
    {0, 1, -1, 0, 0, 4, 0, 0, 0},
    {1, 2, 0, 2, 0, -4, 0, 2, 0},
    {1, 0, 0, 2, 2, -5, 0, 3, 0},
    {1, 0, 0, 0, -2, -5, 0, 3, 0},
    {1, 1, 0, 2, -2, 5, 0, -3, 0},
    {0, 1, 0, 0, 2, 6, 0, 0, 0},
    {1, 0, 0, 0, 2, -6, 0, 3, 0},
    {2, 2, 0, 2, -2, 6, 0, -2, 0},
    {2, 1, 0, 2, 2, -6, 0, 3, 0},
    {2, 0, -1, 2, 0, -6, 0, 3, 0},
    {0, 1, 1, 0, -2, -7, 0, 0, 0},
    {2, 0, 1, 2, 0, 7, 0, -3, 0},
    {1, -1, 0, 2, 2, -9, 0, 5, 0},
    {1, 1, 0, 0, -2, -13, 0, 7, 0},
    {1, -1, 0, 0, 2, 14, 0, -7, 0},
    {1, -1, 0, 2, 0, 19, 0, -10, 0},
    {0, 0, 0, 2, 0, 25, 0, 0, 0},
    {2, 2, 0, 2, 0, -26, 0, 11, 0},
    {2, 1, 0, 2, -2, 26, 0, -11, 0},
    {0, 2, 0, 0, 0, 28, 0, 0, 0},
    {2, 0, 0, 2, 2, -32, 0, 14, 0},
    {1, 1, 0, 2, 0, -44, 0, 23, 0},
    {2, -1, 0, 2, 2, -52, 0, 22, 0},
    {1, -1, 0, 0, 0, -57, 0, 30, 0},
    {1, 1, 0, 0, 0, 58, 0, -31, 0},
    {0, 0, 0, 0, 2, 60, 0, 0, 0},
    {2, -1, 0, 2, 0, 114, 0, -50, 0},
    {0, 1, 0, 0, -2, -149, 0, 0, 0},
    {0, 1, -1, 0, -1, -2, 0, 0, 0},
    {0, 1, 0, 0, -1, -3, 0, 0, 0},
    {2, -2, 0, 2, 0, -3, 0, 2, 0},
    {1, 0, 1, 2, -2, 3, 0, -2, 0},
    {1, 2, 0, 0, -2, 4, 0, -2, 0},
    {1, 0, -2, 2, -2, -4, 0, 2, 0},
    {1, 0, -1, 2, -2, -5, 0, 3, 0},
    {1, -2, 0, 0, 2, -5, 0, 3, 0},
    {0, 2, 0, -2, 0, 10, 0, 0, 0},
    {1, 0, -1, 0, 0, -10, 0, 5, 0},
    {1, 0, 1, 0, 0, -15, 0, 8, 0},
    {0, 0, 0, 2, -2, -21, 0, 0, 0},
    {0, 2, 0, 0, -2, 45, 0, 0, 0},
    {1, -2, 0, 2, 0, 45, 0, -24, 0},
    {2, 1, 0, 2, 0, -261, 0, 113, -1},
    {1, 0, 0, 2, 0, -342, -4, 183, 0},
    {0, 1, 0, 0, 0, 675, 1, 0, 0},
    {2, 0, 0, 2, 0, -2037, -2, 884, -5},
    {2, 0, 2, 2, -2, -15, 1, 7, 0},
    {0, 0, 2, 0, 0, 16, -1, 0, 0},
    {1, 0, 0, 2, -2, 124, 1, -66, 0},
    {2, 0, -1, 2, -2, 214, -5, -93, 3},
    {2, 0, 1, 2, -2, -497, 12, 216, -6},
    {0, 0, 1, 0, 0, 1261, -31, 0, 0},
    {2, 0, 0, 0, 0, 2088, 2, -904, 4},
    {2, 0, 0, 2, -2, -12729, -13, 5522, -29},
    {1, 0, 0, 0, 0, -172327, -1737, 92100, 91},
};

}  // namespace

// The interval is signed, so a target date before the start turns the other way, and equal dates
// make the three angles zero and the matrix the identity.
Matrix3 PrecessionMatrix(double jd1, double jd2) {
  // Julian centuries of the starting epoch from J2000.0 and of the interval.
  const double T = (jd1 - kJ2000JulianDate) / kDaysPerCentury;
  const double t = (jd2 - jd1) / kDaysPerCentury;
  // The linear rate in arcseconds a century, shared by zeta and z, which differ in their higher
  // terms alone. From J2000.0 over half a century zeta is about 1153.19" and z about 1153.39".
  const double w = 2306.2181 + (1.39656 - 0.000139 * T) * T;
  const double zeta =
      (w + ((0.30188 - 0.000344 * T) + 0.017998 * t) * t) * t / kArcsecondsPerRadian;
  const double z = (w + ((1.09468 + 0.000066 * T) + 0.018203 * t) * t) * t / kArcsecondsPerRadian;
  const double theta = ((2004.3109 + (-0.85330 - 0.000217 * T) * T) +
                        ((-0.42665 - 0.000217 * T) - 0.041833 * t) * t) *
                       t / kArcsecondsPerRadian;
  const double cze = std::cos(zeta), sze = std::sin(zeta);
  const double cz = std::cos(z), sz = std::sin(z);
  const double cth = std::cos(theta), sth = std::sin(theta);
  // R3(-z) R2(theta) R3(-zeta).
  Matrix3 r;
  // The third row is free of z because the last rotation is about the third axis and leaves that
  // component alone.
  r.m = {{{cze * cth * cz - sze * sz, -sze * cth * cz - cze * sz, -sth * cz},
          {cze * cth * sz + sze * cz, -sze * cth * sz + cze * cz, -sth * sz},
          {cze * sth, -sze * sth, cth}}};
  return r;
}

Nutation ComputeNutation(double jd) {
  // At J2000.0 this T is 1, not 0 as in the precession, and tf is 0.1. The last table term then
  // has the longitude coefficient -172327 - 173.7 = -172500.7, about -17.25".
  const double T = (jd - 2415020.0) / kDaysPerCentury;
  const float tf = static_cast<float>(T / 10.0);
  // The arguments stay in double precision: l grows by some 8300 radians a century, where
  // neighbouring floats lie about 0.001 rad apart.
  auto arg = [T](double c0, double c1, double c2, double c3) {
    return (c0 + c1 * T + c2 * T * T + c3 * T * T * T) / kArcsecondsPerRadian;
  };
  const double omega = arg(933059.79, -6962911.23, 7.48, 0.008);
  const double l = arg(1065976.59, 1717915856.79, 33.09, 0.0518);
  const double lp = arg(1290513.0, 129596579.1, -0.54, -0.012);
  const double f = arg(40503.2, 1739527290.54, -11.56, -0.0012);
  const double d = arg(1262654.95, 1602961611.18, -5.17, 0.0068);
  // The sums are single precision: the series holds 0.0001" and its sum no more than 20".
  float sum_psi = 0.0f, sum_eps = 0.0f;
  for (int i = 0; i < 69; ++i) {
    const NutationTerm& n = kNutation[i];
    const double phi = n.omega * omega + n.l * l + n.lp * lp + n.f * f + n.d * d;
    float a = n.a, b = n.b;
    // Earlier entries have zero rates, so skipping them loses nothing.
    if (i >= 56) {
      a += n.a1 * tf;
      b += n.b1 * tf;
    }
    sum_psi += static_cast<float>(a * std::sin(phi));
    sum_eps += static_cast<float>(b * std::cos(phi));
  }
  // From units of 0.0001" to radians.
  return {sum_psi / (kArcsecondsPerRadian * 10000.0), sum_eps / (kArcsecondsPerRadian * 10000.0)};
}

// Each double carries two integers as high * 1000000 + low, so the low one must stay below a
// million. For example, 5320010132 splits into wavelength code 5320 and pressure 10132, that is
// 1013.2 mbar.
MeteoData UnpackMeteoData(double first, double second) {
  const double hi1 = std::trunc(first * 1e-06), hi2 = std::trunc(second * 1e-06);
  return {static_cast<int>(hi1), static_cast<int>(std::trunc(first - hi1 * 1000000.0)),
          static_cast<int>(hi2), static_cast<int>(std::trunc(second - hi2 * 1000000.0))};
}

double WavelengthMicrometres(int code) {
  // Both kinds of code are brought to 0.1 nm first: 1064 becomes 10640 and gives 1.064, while 5320
  // stays and gives 0.532.
  const double tenths_of_nm = (code >= 1000 && code <= 2999) ? code * 10.0 : code;
  return tenths_of_nm * 0.0001;
}

double TroposphericRangeCorrection(const MeteoData& m, double sE) {
  const double lambda = WavelengthMicrometres(m.wavelength);
  const double P = m.pressure * 0.1, T = m.temperature * 0.1;
  const double l2 = lambda * lambda;
  // Shorter waves are delayed more: the factor is about 1.026 at 0.532 micrometres and 0.980 at
  // 1.064.
  const double f_lambda = 0.965 + 0.0164 / l2 + 0.000228 / (l2 * l2);
  const double tc = T - 273.15;
  // Water vapour pressure in mbar from the humidity in percent; 50 percent at 20 degrees Celsius
  // gives about 11.7.
  const double e = 0.0611 * m.humidity * std::pow(10.0, 7.5 * tc / (tc + 237.3));
  const double K = 1.163 - 0.00104 * T + 1.435e-05 * P;
  const double A = 0.002357 * P + 0.000141 * e;
  const double B = 1.084e-08 * P * T * K + 4.734e-08 * P * P * (2.0 / (3.0 - 1.0 / K)) / T;
  // With 1013.2 mbar, 293.1 K, 50 percent and code 5320 this comes to about 2.45 m at the zenith.
  // The 0.01 keeps the inner fraction finite when sE is 0.
  return f_lambda * (A + B) / (sE + (B / (A + B)) / (sE + 0.01));
}

// The station must lie off the polar axis and `length` must not be zero, as both are divided by.
// `rho` has to be in the same frame as `station`.
double ElevationSine(const Vector3& station, const Vector3& rho, double length) {
  constexpr double a = 6378.137, f = 1.0 / 298.257222101, e2 = f * (2.0 - f);
  const double rxy = std::sqrt(station.x * station.x + station.y * station.y);
  const double cl = station.x / rxy, sl = station.y / rxy;
  // The latitude of a point on the ellipsoid is exact at the first step; each further step
  // shrinks the error that the height leaves by e2.
  double phi = std::atan2(station.z, rxy * (1.0 - e2));
  for (int step = 0; step < 3; ++step) {
    const double s = std::sin(phi);
    // The added term is the distance below the equatorial plane at which the station's vertical
    // meets the polar axis, so the quotient by rxy is the tangent of the geodetic latitude. Three
    // steps cut the starting error by about e2 cubed, 3e-7.
    phi = std::atan2(station.z + e2 * a / std::sqrt(1.0 - e2 * s * s) * s, rxy);
  }
  const double sp = std::sin(phi), cp = std::cos(phi);
  // The dot product with the unit vertical (cp cl, cp sl, sp), divided by the length; it is
  // negative below the horizon.
  return ((rho.x * cl + rho.y * sl) * cp + rho.z * sp) / length;
}

}  // namespace zelmor::orbitlib
