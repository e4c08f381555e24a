#include "orbitlib/reduction.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "common/time.h"
#include "common/units.h"

namespace zelmor {
namespace {

// 1987 April 10, 0h: nutation -3.788" in longitude and +9.443" in obliquity (Meeus, Astronomical
// Algorithms, example 22.a, from the 1980 series). The series here is the older one referred to
// 1900, whose amplitudes differ from the 1980 ones by up to 0.05": 0.03" is its accuracy today.
TEST(Reduction, NutationAgreesWithThePublishedValue) {
  const orbitlib::Nutation n = orbitlib::ComputeNutation(2446895.5);
  EXPECT_NEAR(n.longitude / kRadiansPerArcsecond, -3.788, 0.03);
  EXPECT_NEAR(n.obliquity / kRadiansPerArcsecond, 9.443, 0.03);
}

// The star theta Persei from J2000.0 to 2028 November 13.19 (Meeus, example 21.b, proper motion
// already applied): alpha 41.547214 degrees, delta 49.348483 degrees, by the 1976 precession, to
// the 0.004" of the published digits.
TEST(Reduction, PrecessionAgreesWithThePublishedValue) {
  const double ra0 = 41.0540613 * kPi / 180, dec0 = 49.2277489 * kPi / 180;
  const orbitlib::Vector3 v0 = {std::cos(dec0) * std::cos(ra0), std::cos(dec0) * std::sin(ra0),
                                std::sin(dec0)};
  const orbitlib::Vector3 v = orbitlib::PrecessionMatrix(kJ2000JulianDate, 2462088.69) * v0;
  const double ra = std::atan2(v.y, v.x), dec = std::asin(v.z / v.Norm());
  EXPECT_NEAR((ra * 180 / kPi - 41.547214) * 3600 * std::cos(dec), 0.0, 0.01);
  EXPECT_NEAR((dec * 180 / kPi - 49.348483) * 3600, 0.0, 0.01);
  const orbitlib::Matrix3 same = orbitlib::PrecessionMatrix(kJ2000JulianDate, kJ2000JulianDate);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(same.m[r][c], r == c ? 1.0 : 0.0);
  }
}

// From any date to any other the rotation is the one through J2000.0: the inverse of the
// precession from J2000.0 to the first date, then that to the second, each by the angles of
// J2000.0 alone (zeta = 2306.2181" t + 0.30188" t^2 + 0.017998" t^3, z = 2306.2181" t +
// 1.09468" t^2 + 0.018203" t^3, theta = 2004.3109" t - 0.42665" t^2 - 0.041833" t^3, t in
// Julian centuries from J2000.0). Between dates of photographic positions and the equinoxes
// B1950.0 and J2000.0 the two agree to 1e-5".
TEST(Reduction, PrecessionBetweenAnyDatesGoesThroughJ2000) {
  using Matrix = std::array<std::array<double, 3>, 3>;
  auto product = [](const Matrix& a, const Matrix& b) {
    Matrix c{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
      }
    }
    return c;
  };
  // Rotations of the frame about the axes z and y.
  auto r3 = [](double a) {
    return Matrix{{{std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
  };
  auto r2 = [](double a) {
    return Matrix{{{std::cos(a), 0, -std::sin(a)}, {0, 1, 0}, {std::sin(a), 0, std::cos(a)}}};
  };
  auto from_j2000 = [&](double jd) {
    const double t = (jd - kJ2000JulianDate) / kDaysPerCentury;
    const double zeta =
        (2306.2181 * t + 0.30188 * t * t + 0.017998 * t * t * t) * kRadiansPerArcsecond;
    const double z =
        (2306.2181 * t + 1.09468 * t * t + 0.018203 * t * t * t) * kRadiansPerArcsecond;
    const double theta =
        (2004.3109 * t - 0.42665 * t * t - 0.041833 * t * t * t) * kRadiansPerArcsecond;
    return product(r3(-z), product(r2(theta), r3(-zeta)));
  };
  const double b1950 = 33281.9234555134 + kMjdToJulianDate, j2000 = kJ2000JulianDate;
  for (double date : {2444239.5, 2455000.5, 2461400.5}) {
    for (double equinox : {b1950, j2000}) {
      SCOPED_TRACE(std::to_string(date) + " to " + std::to_string(equinox));
      const Matrix to_date = from_j2000(date), to_equinox = from_j2000(equinox);
      Matrix back{};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) back[i][j] = to_date[j][i];
      }
      const Matrix expected = product(to_equinox, back);
      const orbitlib::Matrix3 m = orbitlib::PrecessionMatrix(date, equinox);
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(m.m[i][j], expected[i][j], 1e-5 * kRadiansPerArcsecond);
      }
    }
  }
}

// Marini-Murray at 532.1 nm, 1013.2 mbar, 293.1 K and 50 % humidity: 2.45 m at the zenith, 4.88 m
// at 30 degrees, 11.92 m at 11.5 degrees. At 1064 nm (a code given in nanometres) the delay is
// smaller by the ratio of the wavelength factors, not four times larger.
TEST(Reduction, TroposphericDelay) {
  const orbitlib::MeteoData green = orbitlib::UnpackMeteoData(5321010132.0, 2931000050.0);
  EXPECT_EQ(green.wavelength, 5321);
  EXPECT_EQ(green.pressure, 10132);
  EXPECT_EQ(green.temperature, 2931);
  EXPECT_EQ(green.humidity, 50);
  EXPECT_NEAR(orbitlib::TroposphericRangeCorrection(green, 1.0), 2.45, 0.005);
  EXPECT_NEAR(orbitlib::TroposphericRangeCorrection(green, 0.5), 4.88, 0.005);
  EXPECT_NEAR(orbitlib::TroposphericRangeCorrection(green, 0.2), 11.92, 0.005);
  for (int code : {1064, 10640}) {
    orbitlib::MeteoData ir = green;
    ir.wavelength = code;
    const double f_ir = 0.965 + 0.0164 / (1.064 * 1.064) + 0.000228 / std::pow(1.064, 4);
    const double f_green = 0.965 + 0.0164 / (0.5321 * 0.5321) + 0.000228 / std::pow(0.5321, 4);
    EXPECT_NEAR(orbitlib::TroposphericRangeCorrection(ir, 1.0),
                orbitlib::TroposphericRangeCorrection(green, 1.0) * f_ir / f_green, 1e-9);
  }
}

// The elevation is that above the station's own horizon, normal to its geodetic vertical: Graz
// (4194.426, 1162.694, 4647.247 km) lies at the geodetic latitude 47.0671 degrees, 0.19 degrees
// north of its geocentric one, which would put a satellite at 10 degrees 0.19 degrees off. The
// frame may be turned about the axis by any sidereal angle.
TEST(Reduction, ElevationAboveTheGeodeticHorizon) {
  EXPECT_DOUBLE_EQ(orbitlib::ElevationSine({6378.137, 0, 0}, {500.0, 0, 0}, 500.0), 1.0);
  const double phi = 47.0671 * kPi / 180, lambda = std::atan2(1162.694, 4194.426);
  const orbitlib::Vector3 up = {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda),
                                std::sin(phi)};
  const orbitlib::Vector3 north = {-std::sin(phi) * std::cos(lambda),
                                   -std::sin(phi) * std::sin(lambda), std::cos(phi)};
  const orbitlib::Vector3 east = {-std::sin(lambda), std::cos(lambda), 0.0};
  for (double theta : {0.0, 2.0}) {
    const double c = std::cos(theta), s = std::sin(theta);
    auto turned = [&](const orbitlib::Vector3& v) {
      return orbitlib::Vector3{c * v.x - s * v.y, s * v.x + c * v.y, v.z};
    };
    for (double elevation : {10.0, 15.0, 45.0, 80.0}) {
      for (double azimuth : {0.0, 90.0, 180.0}) {
        const double h = elevation * kPi / 180, az = azimuth * kPi / 180, range = 6000.0;
        orbitlib::Vector3 rho;
        rho.x = range * (std::sin(h) * up.x +
                         std::cos(h) * (std::cos(az) * north.x + std::sin(az) * east.x));
        rho.y = range * (std::sin(h) * up.y +
                         std::cos(h) * (std::cos(az) * north.y + std::sin(az) * east.y));
        rho.z = range * (std::sin(h) * up.z + std::cos(h) * std::cos(az) * north.z);
        const double sine =
            orbitlib::ElevationSine(turned({4194.426, 1162.694, 4647.247}), turned(rho), range);
        EXPECT_NEAR(sine, std::sin(h), 2e-6) << elevation << " " << azimuth;
      }
    }
  }
}

}  // namespace
}  // namespace zelmor
