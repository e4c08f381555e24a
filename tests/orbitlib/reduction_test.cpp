#include "orbitlib/reduction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmor {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsec = kPi / 648000.0;

// 1987 April 10, 0h: nutation -3.788" in longitude and +9.443" in obliquity (Meeus, Astronomical
// Algorithms, example 22.a, from the 1980 series). The series here is the older one referred to
// 1900, whose amplitudes differ from the 1980 ones by up to 0.05": 0.03" is its accuracy today.
TEST(Reduction, NutationAgreesWithThePublishedValue) {
  const orbit::Nutation n = orbit::ComputeNutation(2446895.5);
  EXPECT_NEAR(n.longitude / kArcsec, -3.788, 0.03);
  EXPECT_NEAR(n.obliquity / kArcsec, 9.443, 0.03);
}

// The star theta Persei from J2000.0 to 2028 November 13.19 (Meeus, example 21.b, proper motion
// already applied): alpha 41.547214 degrees, delta 49.348483 degrees, by the 1976 precession.
// The classical polynomial here has a precession smaller by about 1.1" a century, so 0.35" over
// these 29 years.
TEST(Reduction, PrecessionAgreesWithThePublishedValue) {
  const double ra0 = 41.0540613 * kPi / 180, dec0 = 49.2277489 * kPi / 180;
  const orbit::Vector3 v0 = {std::cos(dec0) * std::cos(ra0), std::cos(dec0) * std::sin(ra0),
                             std::sin(dec0)};
  const orbit::Vector3 v = orbit::PrecessionMatrix(2451545.0, 2462088.69) * v0;
  const double ra = std::atan2(v.y, v.x), dec = std::asin(v.z / v.Norm());
  EXPECT_NEAR((ra * 180 / kPi - 41.547214) * 3600 * std::cos(dec), 0.0, 0.35);
  EXPECT_NEAR((dec * 180 / kPi - 49.348483) * 3600, 0.0, 0.35);
  const orbit::Matrix3 same = orbit::PrecessionMatrix(2451545.0, 2451545.0);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(same.m[r][c], r == c ? 1.0 : 0.0);
  }
}

// Marini-Murray at 532.1 nm, 1013.2 mbar, 293.1 K and 50 % humidity: 2.45 m at the zenith, 4.88 m
// at 30 degrees, 11.92 m at 11.5 degrees. At 1064 nm (a code given in nanometres) the delay is
// smaller by the ratio of the wavelength factors, not four times larger.
TEST(Reduction, TroposphericDelay) {
  const orbit::MeteoData green = orbit::UnpackMeteoData(5321010132.0, 2931000050.0);
  EXPECT_EQ(green.wavelength, 5321);
  EXPECT_EQ(green.pressure, 10132);
  EXPECT_EQ(green.temperature, 2931);
  EXPECT_EQ(green.humidity, 50);
  EXPECT_NEAR(orbit::TroposphericRangeCorrection(green, 1.0), 2.45, 0.005);
  EXPECT_NEAR(orbit::TroposphericRangeCorrection(green, 0.5), 4.88, 0.005);
  EXPECT_NEAR(orbit::TroposphericRangeCorrection(green, 0.2), 11.92, 0.005);
  for (int code : {1064, 10640}) {
    orbit::MeteoData ir = green;
    ir.wavelength = code;
    const double f_ir = 0.965 + 0.0164 / (1.064 * 1.064) + 0.000228 / std::pow(1.064, 4);
    const double f_green = 0.965 + 0.0164 / (0.5321 * 0.5321) + 0.000228 / std::pow(0.5321, 4);
    EXPECT_NEAR(orbit::TroposphericRangeCorrection(ir, 1.0),
                orbit::TroposphericRangeCorrection(green, 1.0) * f_ir / f_green, 1e-9);
  }
}

TEST(Reduction, ElevationOfTheZenith) {
  EXPECT_DOUBLE_EQ(orbit::ElevationSine({6378.0, 0, 0}, {500.0, 0, 0}, 500.0), 1.0);
}

}  // namespace
}  // namespace zelmor
