// The derivative table against numerical derivatives: the quantities are recomputed from slightly
// varied constants of motion, and their gradient is carried to the momenta through the inverse
// Jacobian of the momenta that the eccentricity series give.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "orbitlib/eccentricity_series.h"
#include "orbitlib/intermediate_orbit.h"
#include "theory_fixture.h"

namespace zelmor::theory {
namespace {

using namespace parameter;
using orbitlib::ConstantsOfMotion;
namespace series = orbitlib::series;
using Triple3 = std::array<double, 3>;
using Matrix3 = std::array<Triple3, 3>;

// Parameters and series are built from the same constants of motion, so a check may mix values
// from both and still differentiate one consistent orbit.
struct State {
  TheoryParameters p;
  orbitlib::EccentricitySeries series;
};

// Rebuilds everything that depends on `alpha` and takes the rest from `base`. The series must come
// from the new parameters, not from `base`, or their share of the derivative would be lost.
State StateAt(const TheoryParameters& base, const ConstantsOfMotion& alpha) {
  TheoryParameters p = orbitlib::WithConstants(base, alpha);
  return {p, orbitlib::BuildEccentricitySeries(p, alpha)};
}

// Adds `h`, an absolute step, to one constant of a copy; any `m` other than 0 or 1 moves alpha3.
ConstantsOfMotion Shifted(const ConstantsOfMotion& a, int m, double h) {
  ConstantsOfMotion s = a;
  (m == 0 ? s.alpha1 : m == 1 ? s.alpha2 : s.alpha3) += h;
  return s;
}

// Inverse by cofactors over the determinant, which must not be zero.
Matrix3 Inverse(const Matrix3& a) {
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  Matrix3 r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Rows follow `j` and columns follow `i`, which gives the transposed cofactor. Taking the
      // indices cyclically puts the sign in by itself: for i = 0, j = 1 the rows are 2, 0 and the
      // columns 1, 2, so the product is a[2][1] a[0][2] - a[2][2] a[0][1], already the negated
      // minor.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
    }
  }
  return r;
}

// The radicals R1, R2 of the latitude polynomial at its roots s1, s2.
std::pair<double, double> LatitudeRadicals(const TheoryParameters& p) {
  const double mu = p[kMu], c = p[kDistance], sigma = p[kAsymmetry];
  const double alpha1 = p[kAlpha1], alpha2 = p[kAlpha2], alpha3 = p[kAlpha3];
  const double s1 = p[kUpperLatitudeBound], s2 = p[kLowerLatitudeBound];
  const double b = 2.0 * mu * sigma / (alpha1 * c);
  const double gamma = (alpha3 * alpha3 + alpha2) / (alpha1 * c * c * s1 * s2);
  // A negative argument would give NaN, and EXPECT_NEAR fails on NaN, so such a case can't pass
  // unnoticed.
  auto radical = [&](double z) { return std::sqrt(b * z - 2.0 * z * z - gamma - s1 * s2); };
  return {radical(s1), radical(s2)};
}

// Pairs one table row with a way to recompute its quantity. `value` must read all that varies from
// the State it is given; anything taken from the base orbit would count as constant in the
// differences.
struct Check {
  int row;
  const char* quantity;
  std::function<double(const State&)> value;
  double tolerance;  // relative to the largest component of the row
};

TEST(DerivativeTable, AgreesWithNumericalDerivatives) {
  // Distance parameter over the semi-latus rectum a (1 - e^2), shared by the checks of rows 20, 26
  // and 27.
  auto q = [&](const State& s) {
    return s.p[kDistance] / (s.p[kAxis] * (1.0 - s.p[kEccentricity] * s.p[kEccentricity]));
  };
  // Typically 1e-8; at e = 0.001 the numerical derivative of e itself is good to 2e-5 only.
  const double exact = 5e-5, second_order = 5e-3;
  // Rows 1 to 30 each appear once, though not in order; `row` picks the table row, so the position
  // in the list has no meaning. The rows marked `second_order` are allowed a hundred times the
  // deviation of the others.
  const std::vector<Check> checks = {
      {1, "alpha1/2", [](const State& s) { return s.p[kAlpha1] / 2.0; }, exact},
      {2, "-alpha2", [](const State& s) { return -s.p[kAlpha2]; }, exact},
      {3, "a", [&](const State& s) { return s.p[kAxis]; }, exact},
      {4, "e", [&](const State& s) { return s.p[kEccentricity]; }, exact},
      {5, "sin i", [&](const State& s) { return s.p[kSinInclination]; }, exact},
      {6, "G of the latitude motion",
       [&](const State& s) { return s.series.s[series::kLatitudeMomentum]; }, exact},
      {7, "G of the radial motion",
       [&](const State& s) { return s.series.s[series::kRadialMomentum]; }, exact},
      {8, "anomaly eccentricity",
       [&](const State& s) { return s.series.s[series::kAnomalyEccentricity]; }, exact},
      {9, "latitude modulus", [&](const State& s) { return s.series.s[series::kLatitudeModulus]; },
       exact},
      {11, "latitude coefficient lambda",
       [&](const State& s) { return s.series.s[series::kLatitudeLambda]; }, exact},
      {12, "latitude coefficient xi",
       [&](const State& s) { return s.series.s[series::kLatitudeXi]; }, exact},
      {13, "r_p", [&](const State& s) { return (1.0 - s.p[kEccentricity]) * s.p[kAxis]; }, exact},
      {14, "r_a", [&](const State& s) { return (1.0 + s.p[kEccentricity]) * s.p[kAxis]; }, exact},
      {15, "s2", [&](const State& s) { return s.p[kLowerLatitudeBound]; }, exact},
      {16, "s1", [&](const State& s) { return s.p[kUpperLatitudeBound]; }, exact},
      {19, "(s1 - s2) R2 / (R1 + R2)",
       [&](const State& s) {
         const auto [r1, r2] = LatitudeRadicals(s.p);
         // The radicals act as weights: with R1 = R2 the value is half of s1 - s2.
         return (s.p[kUpperLatitudeBound] - s.p[kLowerLatitudeBound]) * r2 / (r1 + r2);
       },
       exact},
      {20, "q^2", [&](const State& s) { return q(s) * q(s); }, exact},
      {21, "a e / a0", [&](const State& s) { return s.p[kKeplerEccentricity]; }, exact},
      {22, "n", [&](const State& s) { return s.p[kMeanMotion]; }, exact},
      {23, "rate factor of g", [&](const State& s) { return s.p[kPerigeeRateFactor]; },
       second_order},
      {24, "rate factor of h", [&](const State& s) { return s.p[kNodeRateFactor]; }, second_order},
      {25, "cos i", [&](const State& s) { return s.p[kCosInclination]; }, exact},
      {28, "mean-motion correction", [&](const State& s) { return s.p[kMeanMotionCorrection]; },
       second_order},
      {10, "radial modulus", [&](const State& s) { return s.series.s[series::kRadialModulus]; },
       exact},
      {17, "e (1 - e') / (1 - e e')",
       [&](const State& s) {
         const double e = s.p[kEccentricity], ep = s.series.s[series::kAnomalyEccentricity];
         return e * (1.0 - ep) / (1.0 - e * ep);
       },
       exact},
      {18, "(e' - e) / (1 - e e')",
       [&](const State& s) {
         const double e = s.p[kEccentricity], ep = s.series.s[series::kAnomalyEccentricity];
         return (ep - e) / (1.0 - e * ep);
       },
       exact},
      // Rows 26 and 27 are the derivatives of the leading terms of P(20) and P(37).
      {26, "2 sigma q sin i cos i",
       [&](const State& s) {
         return 2.0 * s.p[kAsymmetry] * q(s) * s.p[kSinInclination] * s.p[kCosInclination];
       },
       exact},
      {27, "-q^2 sin^2 i (1 - e^2)^1.5 / 4",
       [&](const State& s) {
         const double e2 = s.p[kEccentricity] * s.p[kEccentricity];
         return -0.25 * q(s) * q(s) * s.p[kSinInclination] * s.p[kSinInclination] *
                std::pow(1.0 - e2, 1.5);
       },
       exact},
      {29, "argument-of-latitude coefficient P(47)",
       [&](const State& s) { return s.p[ParameterIndex(47)]; }, second_order},
      {30, "argument-of-latitude coefficient P(49)",
       [&](const State& s) { return s.p[ParameterIndex(49)]; }, second_order},
  };
  for (const auto& orbit_case : testing::kOrbits) {
    SCOPED_TRACE(orbit_case.name);
    const TheoryParameters base = testing::ParametersOf(orbit_case);
    // Table and constants both come from `base`, so the analytic and the numerical derivatives are
    // taken at the same point.
    const DerivativeTable table = BuildDerivativeTable(base);
    const ConstantsOfMotion alpha = orbitlib::ConstantsOf(base);
    // d(quantity)/d(alpha) and d(momenta)/d(alpha) by central differences, extrapolated from
    // two steps (near-circular orbits bend the eccentricity sharply).
    struct Differences {
      // Entry `m` holds the orbit with only constant `m` moved, up or down by `step[m]`.
      std::array<State, 3> up, down;
      std::array<double, 3> step{};
    };
    // Builds six states for one relative step. They are made once per orbit and serve the Jacobian
    // and all checks.
    auto differences = [&](double relative) {
      Differences d;
      for (int m = 0; m < 3; ++m) {
        const double a = m == 0 ? alpha.alpha1 : m == 1 ? alpha.alpha2 : alpha.alpha3;
        // The step scales with the constant, since the three may differ widely in size. The
        // constant must not be zero: the step would vanish and the quotient become 0/0.
        d.step[m] = relative * std::fabs(a);
        d.up[m] = StateAt(base, Shifted(alpha, m, d.step[m]));
        d.down[m] = StateAt(base, Shifted(alpha, m, -d.step[m]));
      }
      return d;
    };
    // The wide step has to stay twice the narrow one, because the weights 4 and 1 in `derivative`
    // hold for that ratio only.
    const Differences wide = differences(2e-7), narrow = differences(1e-7);
    auto derivative = [&](const std::function<double(const State&)>& f, int m) {
      const double dw = (f(wide.up[m]) - f(wide.down[m])) / (2.0 * wide.step[m]);
      const double dn = (f(narrow.up[m]) - f(narrow.down[m])) / (2.0 * narrow.step[m]);
      // The error of a central difference grows with the square of the step, so the wide one errs
      // four times as much and this combination cancels it. For x^3 at 1 with steps 0.2 and 0.1:
      // dw = 3.04, dn = 3.01, and (12.04 - 3.04) / 3 = 3.
      return (4.0 * dn - dw) / 3.0;
    };
    Matrix3 dy_da{};  // [momentum][alpha]
    for (int m = 0; m < 3; ++m) {
      for (int k = 0; k < 3; ++k) {
        dy_da[k][m] = derivative([k](const State& s) { return s.series.momenta[k]; }, m);
      }
    }
    // Inverting swaps the meaning of the indices: `dy_da` is read as [k][m], `da_dy` as [m][k].
    const Matrix3 da_dy = Inverse(dy_da);  // [alpha][momentum]
    for (const Check& c : checks) {
      SCOPED_TRACE(c.quantity);
      Triple3 dq_da{};
      for (int m = 0; m < 3; ++m) dq_da[m] = derivative(c.value, m);
      const auto& row = table[DerivativeRow(c.row)];
      // One scale serves the whole row. A component that is zero or tiny beside the others would
      // otherwise have to agree to its own size, which differences can't deliver.
      const double scale = std::max({std::fabs(row[0]), std::fabs(row[1]), std::fabs(row[2])});
      for (int k = 0; k < 3; ++k) {
        double numeric = 0.0;
        // Chain rule: the derivative by momentum `k` sums, over the three constants, dq/dalpha_m
        // times dalpha_m/dy_k.
        for (int m = 0; m < 3; ++m) numeric += dq_da[m] * da_dy[m][k];
        EXPECT_NEAR(row[k], numeric, c.tolerance * scale)
            << "row " << c.row << " momentum " << k + 1;
      }
    }
  }
}

// Needs no differences: the row of alpha1/2 is compared directly with the rates stored in the
// parameters, hence the far tighter tolerance.
TEST(DerivativeTable, FirstRowHoldsTheSecularRates) {
  for (const auto& orbit_case : testing::kOrbits) {
    const TheoryParameters p = testing::ParametersOf(orbit_case);
    const DerivativeTable t = BuildDerivativeTable(p);
    const ParameterIndex rates[3] = {kMeanAnomalyRate, kPerigeeRate, kNodeRate};
    for (int k = 0; k < 3; ++k) {
      // All three deviations are measured against the mean anomaly rate, so the perigee and node
      // rates need only match to rounding on that scale, not to their own last digits.
      EXPECT_NEAR(t[derivative::kHalfAlpha1][k], p[rates[k]], 1e-15 * std::fabs(p[rates[0]]))
          << orbit_case.name;
    }
  }
}

}  // namespace
}  // namespace zelmor::theory
