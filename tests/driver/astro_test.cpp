/*
 * Checks the calendar, angle and geodetic helpers against known dates, hand-worked angles and a
 * point built from the ellipsoid formulas. Calendar conversions are also run there and back.
 */
#include "driver/astro.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/units.h"

namespace zelmor::driver {
namespace {

TEST(CalendarToMjd, DatesAndTwoDigitYears) {
  EXPECT_EQ(CalendarToMjd(1, 3, 1900), 15079);
  EXPECT_EQ(CalendarToMjd(1, 1, 2000), 51544);
  EXPECT_EQ(CalendarToMjd(17, 11, 1858), CalendarToMjd(17, 11, 1858));  // outside: no crash
  EXPECT_EQ(CalendarToMjd(31, 12, 99), CalendarToMjd(31, 12, 1999));
  // Two-digit years turn over between 49, read as 2049, and 50, read as 1950.
  EXPECT_EQ(CalendarToMjd(1, 1, 49), CalendarToMjd(1, 1, 2049));
  EXPECT_EQ(CalendarToMjd(1, 1, 50), CalendarToMjd(1, 1, 1950));
  EXPECT_DOUBLE_EQ(CalendarToMjd(1, 1, 2000, 12, 0, 0.0), 51544.5);
}

TEST(MjdToDate, LeapDayAndBack) {
  // 1 January 2000 is 51544, and 59 days later is 29 February; the half day becomes 43200 seconds.
  const CalendarDate leap = MjdToDate(51603.5);
  EXPECT_EQ(leap.day, 29);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.year, 2000);
  EXPECT_DOUBLE_EQ(leap.seconds, 43200.0);
  const CalendarDate march = MjdToDate(51604);
  EXPECT_EQ(march.day, 1);
  EXPECT_EQ(march.month, 3);
  for (double mjd = 40000; mjd < 70000; mjd += 37.0) {
    const CalendarDate d = MjdToDate(mjd);
    EXPECT_EQ(CalendarToMjd(d.day, d.month, d.year), mjd);
  }
}

// The sine comes first. Angles run from -pi/2 up past pi, so a negative sine and cosine give 5
// pi/4, where std::atan2 would give -3 pi/4.
TEST(AngleFromSinCos, HalfPlanes) {
  EXPECT_DOUBLE_EQ(AngleFromSinCos(1, 0), kPi / 2);
  EXPECT_DOUBLE_EQ(AngleFromSinCos(-1, 0), -kPi / 2);
  EXPECT_NEAR(AngleFromSinCos(0.5, -0.5), 3 * kPi / 4, 1e-15);
  EXPECT_NEAR(AngleFromSinCos(-0.5, -0.5), 5 * kPi / 4, 1e-15);
}

TEST(Sexagesimal, CarriesRoundedSeconds) {
  // 59.9995 seconds rounds to 60, which must carry through the minutes into the degrees: 1 0 0,
  // not 0 59 60. The sign is kept apart from the units.
  const Sexagesimal a = RadiansToSignedDms(-(59.0 / 60 + 59.9995 / 3600) * kRadiansPerDegree);
  EXPECT_EQ(a.sign, "-");
  EXPECT_EQ(a.units, 1);
  EXPECT_EQ(a.minutes, 0);
  EXPECT_EQ(a.seconds, 0.0);
  const Sexagesimal h = RadiansToSignedHms(kPi);
  EXPECT_EQ(h.units, 12);
  const Sexagesimal s = SecondsToHms(3725.5);
  EXPECT_EQ(s.units, 1);
  EXPECT_EQ(s.minutes, 2);
  EXPECT_NEAR(s.seconds, 5.5, 1e-9);
}

TEST(CartesianToGeodetic, MetresAndKilometres) {
  // A point 500 m above the ellipsoid at 47 deg north, 15.5 deg east.
  const double a = 6378144.11, f = 1 / 298.257, e2 = 2 * f - f * f;
  const double lat = 47 * kPi / 180, lon = 15.5 * kPi / 180, h = 500;
  // Radius of curvature in the prime vertical, from which the forward formulas below build the
  // point.
  const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
  const double x = (n + h) * std::cos(lat) * std::cos(lon);
  const double y = (n + h) * std::cos(lat) * std::sin(lon);
  const double z = (n * (1 - e2) + h) * std::sin(lat);
  const Geodetic g = CartesianToGeodetic(x, y, z);
  EXPECT_NEAR(g.latitude, 47, 1e-8);
  EXPECT_NEAR(g.longitude, 15.5, 1e-10);
  EXPECT_NEAR(g.height, 500, 1e-3);
  // The same point in kilometres with y negated: the height follows the unit of the input, and a
  // western longitude is counted eastward, 344.5 rather than -15.5.
  const Geodetic k = CartesianToGeodetic(x / 1000, -y / 1000, z / 1000);
  EXPECT_NEAR(k.longitude, 360 - 15.5, 1e-10);
  EXPECT_NEAR(k.height, 0.5, 1e-6);
}

}  // namespace
}  // namespace zelmor::driver
