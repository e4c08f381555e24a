/*
 * Checks the Chebyshev approximation of positions over a time interval. A block is fitted to a
 * position function and evaluated at times inside the interval, and the result is compared with
 * the function itself. The polynomials and the constructor's refusals are tested on their own.
 */
#include "ephemlib/chebyshev.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "common/units.h"

namespace zelmor::ephemlib {
namespace {

TEST(Chebyshev, PolynomialsHoldAtLeastTwoValues) {
  std::vector<double> t = ChebyshevPolynomials(1, 0.3);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1], 0.3);
  t = ChebyshevPolynomials(9, 0.3);
  for (int n = 0; n < 9; ++n) EXPECT_NEAR(t[n], std::cos(n * std::acos(0.3)), 1e-14);
}

// A circular orbit of 7000 km with a period of 100 minutes.
Vec3 Circular(TheoryTime t) {
  // Angular speed in radians per day. Since 0.8 * 0.8 + 0.6 * 0.6 = 1, the radius stays 7000 km in
  // a tilted plane.
  const double w = kTwoPi / (100.0 / 1440.0);
  return {7000 * std::cos(w * t.mjd), 7000 * std::sin(w * t.mjd) * 0.8,
          7000 * std::sin(w * t.mjd) * 0.6};
}

TEST(Chebyshev, FitOfAPassReproducesTheOrbit) {
  // A pass of 15 minutes and a slice of a quarter revolution are fitted to well below a metre.
  for (double minutes : {15.0, 25.0}) {
    const TheoryTime a{61400.1}, b{61400.1 + minutes / 1440};
    ChebyshevBlock block = FitChebyshevBlock(a, b, Circular);
    EXPECT_EQ(block.degree(), 8);
    double worst = 0;
    for (int i = 0; i <= 100; ++i) {
      TheoryTime t{a.mjd + (b.mjd - a.mjd) * i / 100};
      Vec3 p = block.Position(t), q = Circular(t);
      worst = std::max(worst, std::hypot(std::hypot(p[0] - q[0], p[1] - q[1]), p[2] - q[2]));
    }
    // Positions are in km, so the limit is 10 cm, over 101 points with both ends included.
    EXPECT_LT(worst, 1e-4) << minutes;
  }
}

TEST(Chebyshev, FirstCoefficientIsStoredHalved) {
  const TheoryTime a{100.0}, b{100.01};
  ChebyshevBlock block = FitChebyshevBlock(a, b, [](TheoryTime) { return Vec3{2.0, -4.0, 6.0}; });
  // For a constant 2 the usual Chebyshev sum gives 4 as first coefficient; its half is stored, so
  // that evaluation adds it whole.
  EXPECT_NEAR(block.coefficients()[0][0], 2.0, 1e-14);
  EXPECT_NEAR(block.coefficients()[1][0], 0.0, 1e-14);
  EXPECT_NEAR(block.Position(TheoryTime{100.005})[2], 6.0, 1e-14);
}

TEST(Chebyshev, BlockRefusesNoLengthAndNonFiniteValues) {
  std::vector<Vec3> c(9, Vec3{1, 1, 1});
  EXPECT_THROW(ChebyshevBlock(TheoryTime{5}, TheoryTime{5}, c), std::invalid_argument);
  EXPECT_THROW(ChebyshevBlock(TheoryTime{5}, TheoryTime{4}, c), std::invalid_argument);
  // The interval 5 to 6 is valid here, which leaves the NaN as the reason for refusal.
  c[3][1] = std::nan("");
  EXPECT_THROW(ChebyshevBlock(TheoryTime{5}, TheoryTime{6}, c), std::invalid_argument);
}

}  // namespace
}  // namespace zelmor::ephemlib
