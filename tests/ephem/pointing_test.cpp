#include <gtest/gtest.h>

#include <cmath>

#include "common/units.h"
#include "ephem/pointing_tables.h"

namespace zelmor::ephem {
namespace {

constexpr double kDeg = kDegreesPerRadian;

TEST(Pointing, SearchStepIsAboutOnePercentOfThePeriod) {
  struct Case {
    double n;
    int step;
  };
  for (const Case& c : {Case{5, 120}, Case{10, 60}, Case{14, 60}, Case{14.1, 60}, Case{14.11, 15},
                        Case{14.2, 15}, Case{6.47, 120}, Case{1.0, 600}}) {
    EXPECT_EQ(SearchStepSeconds(c.n), c.step) << c.n;
  }
}

// Directions along a great circle whose pole stands at altitude 30 degrees, azimuth 200 degrees,
// swept at 0.2 degree a second: the fit must give back the pole and the speed, however many points
// the passage has.
TEST(Pointing, PassPlaneOfAGreatCircleKeepsEveryPoint) {
  const double h0 = 30 / kDeg, a0 = 200 / kDeg;
  const ephemlib::Vec3 pole{std::cos(h0) * std::cos(a0), std::cos(h0) * std::sin(a0), std::sin(h0)};
  // Two unit vectors in the plane of the circle (North, East, up components).
  const ephemlib::Vec3 e1{-std::sin(a0), std::cos(a0), 0};
  const ephemlib::Vec3 e2{pole[1] * e1[2] - pole[2] * e1[1], pole[2] * e1[0] - pole[0] * e1[2],
                          pole[0] * e1[1] - pole[1] * e1[0]};
  for (int count : {12, 39, 60}) {
    std::vector<PassPoint> points;
    for (int i = 0; i < count; ++i) {
      // Points 10 s apart, centred on the circle's highest point.
      const double g = (i - (count - 1) / 2.0) * 10 * 0.2 / kDeg;
      ephemlib::Vec3 u;
      for (int k = 0; k < 3; ++k) u[k] = std::cos(g) * e2[k] + std::sin(g) * e1[k];
      if (u[2] < 0)
        for (double& v : u) v = -v;
      PassPoint p{};
      p.time = UniversalTime{61400.0 + i * 10 / kSecondsPerDay};
      p.altitude = std::asin(u[2]) * kDeg;
      p.azimuth = std::atan2(u[1], u[0]) * kDeg;
      if (p.azimuth < 0) p.azimuth += 360;
      points.push_back(p);
    }
    const PassPlane plane = FitPassPlane(points);
    ASSERT_EQ(plane.gamma.size(), static_cast<std::size_t>(count));
    // The tables give the pole's altitude with the azimuth of the circle's highest point, which
    // lies opposite the pole.
    EXPECT_NEAR(plane.pole_altitude, 30.0, 1e-6) << count;
    EXPECT_NEAR(plane.pole_azimuth, 20.0, 1e-6) << count;
    EXPECT_NEAR(plane.mean_distance, 0.0, 1e-6) << count;
    for (double speed : plane.speeds) EXPECT_NEAR(std::fabs(speed), 0.2, 1e-3) << count;
    EXPECT_LT(plane.gamma.front() * plane.gamma.back(), 0.0);
  }
  EXPECT_TRUE(FitPassPlane(std::vector<PassPoint>(3)).gamma.empty());
}

}  // namespace
}  // namespace zelmor::ephem
