/*
 * Checks the step from angles to position and velocity. The position is compared with a Kepler
 * ellipse worked out in the test, and the velocity with a numerical derivative of that same
 * position function, so the second test leans on the first. Lengths are in kilometres and times in
 * seconds.
 */
#include "orbitlib/position.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/units.h"
#include "orbit_cases.h"

namespace zelmor {
namespace {

using namespace parameter;

// With every second-order coefficient zero and no distance parameter the intermediate orbit is a
// Keplerian ellipse.
TEST(ElementsToPosition, KeplerianLimitIsTheEllipse) {
  const double a = 12000.0, i = 0.9;
  for (double e : {0.0, 0.1, 0.7}) {
    for (double l : {0.0, 0.4, 2.5, 5.9}) {
      TheoryParameters p{};
      p[kAxis] = a;
      // The vector has three separate eccentricities; they coincide in the Keplerian limit and
      // must all be set.
      p[kEccentricity] = p[kAnomalyEccentricity] = p[kKeplerEccentricity] = e;
      p[kSinInclination] = std::sin(i);
      p[kCosInclination] = std::cos(i);
      const double omega = 0.7, node = 2.1;
      // The second angle is counted 90 degrees ahead of the argument of perigee and the third 90
      // degrees behind the node; the expected position below uses the ordinary angles.
      const orbitlib::Vector3 r =
          orbitlib::ElementsToPosition(p, {l, omega + kPi / 2, node - kPi / 2});
      double E = l;
      // Each pass shrinks the error by at least the factor e; 0.7^100 is about 3e-16, so the loop
      // converges even for the largest e.
      for (int k = 0; k < 100; ++k) E = l + e * std::sin(E);
      const double rho = a * (1 - e * std::cos(E));
      // For E beyond pi the result is a full turn lower, which the sines and cosines of u do not
      // notice.
      const double v = 2 * std::atan(std::sqrt((1 + e) / (1 - e)) * std::tan(E / 2));
      const double u = omega + v;
      const double want[3] = {
          rho * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(i)),
          rho * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(i)),
          rho * std::sin(u) * std::sin(i)};
      EXPECT_NEAR(r.x, want[0], 1e-5);
      EXPECT_NEAR(r.y, want[1], 1e-5);
      EXPECT_NEAR(r.z, want[2], 1e-5);
    }
  }
}

// The velocity of the intermediate orbit is the rate of its position while the angles advance
// at their secular rates.
TEST(ComputePositionVelocity, VelocityIsTheRateOfThePosition) {
  for (const auto& c : testing::kOrbitCases) {
    SCOPED_TRACE(c.name);
    const TheoryParameters p = testing::ParametersOf(c);
    for (double l : {0.3, 1.9, 4.4}) {
      const orbitlib::Triple angles = {l, 1.0, 2.0};
      const orbitlib::PositionVelocity pv = orbitlib::ComputePositionVelocity(p, angles);
      const double dt = 1.0;
      auto at = [&](double t) {
        return orbitlib::ElementsToPosition(
            p, {angles[0] + p[kMeanAnomalyRate] * t, angles[1] + p[kPerigeeRate] * t,
                angles[2] + p[kNodeRate] * t});
      };
      // The central difference errs by roughly (n dt)^2 / 6, of the order of 1e-7 for these
      // orbits, far below the tolerance.
      const orbitlib::Vector3 numeric = (0.5 / dt) * (at(dt) - at(-dt));
      EXPECT_LT((numeric - pv.velocity).Norm(), 2e-4 * pv.velocity.Norm());
      EXPECT_EQ(pv.position.x, orbitlib::ElementsToPosition(p, angles).x);
    }
  }
}

TEST(SolveAnomaly, ZeroAnomalyEndsAfterOnePass) {
  // The case with the largest eccentricity of the table, where the anomalies differ most away from
  // zero.
  const TheoryParameters p = testing::ParametersOf(testing::kOrbitCases[2]);
  const orbitlib::AnomalySolution s = orbitlib::SolveAnomaly(p, 0.0, 1.0);
  EXPECT_NEAR(s.E, 0.0, 1e-9);
  EXPECT_EQ(s.dv, 0.0);
}

}  // namespace
}  // namespace zelmor
