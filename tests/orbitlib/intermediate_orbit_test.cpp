/*
 * Checks the intermediate orbit and its eccentricity series against formulas computed
 * independently in the tests. Most tests take a mean orbit from kOrbitCases, turn it into a
 * parameter vector and compare entries with Kepler's third law, the J2 rates or the Delaunay
 * momenta. Some tests pick a case by its index, so the order of that table matters here.
 */
#include "orbitlib/intermediate_orbit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/units.h"
#include "orbit_cases.h"
#include "orbitlib/eccentricity_series.h"

namespace zelmor {
namespace {

using namespace parameter;
using testing::kOrbitCases;

TEST(IntermediateOrbit, ConstantsOfMotionGiveBackTheElements) {
  for (const auto& c : kOrbitCases) {
    SCOPED_TRACE(c.name);
    const double n = kTwoPi * c.revolutions_per_day / kSecondsPerDay;
    const orbitlib::ConstantsOfMotion a = orbitlib::MeanMotionToAxis(
        testing::kMu, testing::kC, testing::kSigma, n, c.eccentricity, c.inclination);
    TheoryParameters p{};
    p[kMu] = testing::kMu;
    p[kDistance] = testing::kC;
    p[kAsymmetry] = testing::kSigma;
    // Only mu, c and sigma are filled in beforehand; the eccentricity, inclination and mean motion
    // checked below come from the constants in a.
    p = orbitlib::WithConstants(p, a);
    EXPECT_NEAR(p[kEccentricity], c.eccentricity, 1e-9);
    // atan2 keeps the quadrant: at 98 degrees the cosine is negative, and an arcsine alone would
    // give 82.
    EXPECT_NEAR(std::atan2(p[kSinInclination], p[kCosInclination]) / kRadiansPerDegree,
                c.inclination, 1e-6);
    EXPECT_NEAR(p[kMeanMotion] / n, 1.0, 1e-12);
    // The extended form stores the same constants.
    const TheoryParameters x =
        orbitlib::MeanMotionToAxisExtended(TheoryParameters{}, testing::kMu, testing::kC,
                                           testing::kSigma, n, c.eccentricity, c.inclination);
    EXPECT_EQ(x[kAlpha1], a.alpha1);
    EXPECT_EQ(x[kAlpha3], a.alpha3);
  }
}

// The secular rates against the first-order J2 rates of the same mean orbit; the intermediate
// orbit holds J2 (and J3) of the Earth model, so they agree to the size of the second order.
TEST(IntermediateOrbit, SecularRatesAreThoseOfTheOblateEarth) {
  const double j2 = 1.0826e-3, radius = 6378.137;
  for (const auto& c : kOrbitCases) {
    SCOPED_TRACE(c.name);
    const TheoryParameters p = testing::ParametersOf(c);
    // Kepler's third law, n^2 a^3 = mu, gives the axis.
    const double n = p[kMeanAnomalyRate], a = std::cbrt(testing::kMu / (n * n));
    const double e = c.eccentricity, ci = std::cos(c.inclination * kRadiansPerDegree);
    const double f = 1.5 * n * j2 * std::pow(radius / (a * (1 - e * e)), 2);
    const double node = -f * ci, perigee = f * (2.0 - 2.5 * (1.0 - ci * ci));
    // The tolerance scales with f, not with the rate itself, which passes through zero near 63.4
    // degrees for the perigee and at 90 degrees for the node.
    EXPECT_NEAR(p[kNodeRate], node, 0.01 * f);
    EXPECT_NEAR(p[kPerigeeRate], perigee, 0.01 * f);
    EXPECT_NEAR(p[kMeanAnomalyRate] * kSecondsPerDay / kTwoPi, c.revolutions_per_day, 1e-7);
  }
  // Near the critical inclination the perigee stands still; a sun-synchronous orbit turns its
  // node by close to a degree a day.
  EXPECT_LT(std::fabs(testing::ParametersOf(kOrbitCases[3])[kPerigeeRate]) * kSecondsPerDay /
                kRadiansPerDegree,
            0.003);
  // At 98 degrees -cos i is positive, so the node moves eastward: f is about 6.5 degrees a day,
  // times 0.139 gives 0.91.
  EXPECT_NEAR(testing::ParametersOf(kOrbitCases[4])[kNodeRate] * kSecondsPerDay / kRadiansPerDegree,
              0.93, 0.05);
}

TEST(IntermediateOrbit, RetrogradeOrbitKeepsTheSignOfCosI) {
  const TheoryParameters p = testing::ParametersOf(kOrbitCases[4]);
  EXPECT_LT(p[kAlpha3], 0.0);
  EXPECT_LT(p[kCosInclination], 0.0);
}

TEST(IntermediateOrbit, ShapeIsHeldAwayFromTheSingularities) {
  struct Case {
    // The eccentricity loses its sign and is then held at 1e-5 or more, so -0.02 becomes 0.02; the
    // inclination is held within 0.1 to 179.9 degrees. Values on or inside the limits pass
    // unchanged.
    double e, i, want_e, want_i;
  } cases[] = {{0.0, 50.0, 1e-5, 50.0},   {-0.02, 50.0, 0.02, 50.0}, {0.1, 0.03, 0.1, 0.1},
               {0.1, 179.95, 0.1, 179.9}, {0.1, 0.1, 0.1, 0.1},      {2e-5, 90.0, 2e-5, 90.0}};
  for (const Case& c : cases) {
    const orbitlib::ShapeElements s = orbitlib::LimitedShape(c.e, c.i);
    EXPECT_DOUBLE_EQ(s.eccentricity, c.want_e);
    EXPECT_DOUBLE_EQ(s.inclination_degrees, c.want_i);
  }
}

TEST(EccentricitySeries, MomentaAreCloseToTheDelaunayMomenta) {
  for (const auto& c : kOrbitCases) {
    SCOPED_TRACE(c.name);
    const TheoryParameters p = testing::ParametersOf(c);
    const orbitlib::EccentricitySeries s =
        orbitlib::BuildEccentricitySeries(p, orbitlib::ConstantsOf(p));
    const double a = p[kAxis], e = p[kEccentricity];
    const double L = std::sqrt(testing::kMu * a), G = L * std::sqrt(1 - e * e);
    // The oblateness shifts the momenta from their Keplerian values, hence 5e-4 here, while the
    // third one must equal alpha3 exactly.
    EXPECT_NEAR(s.momenta[0] / L, 1.0, 5e-4);
    EXPECT_NEAR(s.momenta[1] / G, 1.0, 5e-4);
    EXPECT_NEAR(s.momenta[2] / (G * p[kCosInclination]), 1.0, 5e-4);
    EXPECT_EQ(s.momenta[2], p[kAlpha3]);
    EXPECT_NEAR(s.s[orbitlib::series::kSinInclination], p[kSinInclination], 1e-8);
    EXPECT_NEAR(s.s[orbitlib::series::kCosInclination], p[kCosInclination], 1e-8);
    EXPECT_NEAR(s.s[orbitlib::series::kKeplerMeanMotion] / p[kMeanMotion], 1.0, 1e-12);
    // The latitude quotient has eight harmonics; the two entries after them stay zero.
    EXPECT_EQ(s.s[orbitlib::SeriesIndex(59)], 0.0);
    EXPECT_EQ(s.s[orbitlib::SeriesIndex(60)], 0.0);
  }
}

}  // namespace
}  // namespace zelmor
