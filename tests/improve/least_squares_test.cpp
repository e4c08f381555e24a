#include "improve/least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/units.h"
#include "improve/correction_step.h"

namespace zelmor {
namespace {

using improve::FitParameters;
using improve::kParameterScales;
using improve::Selection;

// Rows of a linear model: residual = sum of partial times solution component, plus noise.
std::vector<DerivativeRecord> Rows(std::size_t count, const std::array<double, 8>& solution,
                                   double noise, unsigned seed = 3) {
  std::mt19937 random(seed);
  std::normal_distribution<double> unit(0.0, 1.0);
  std::vector<DerivativeRecord> rows(count);
  for (std::size_t k = 0; k < count; ++k) {
    DerivativeRecord& r = rows[k];
    r.time = 61400.0 + 0.01 * static_cast<double>(k);
    for (int j = 0; j < 8; ++j) {
      r.partials[j] = unit(random);
      r.residual += r.partials[j] * solution[j];
    }
    r.residual += noise * unit(random);
  }
  return rows;
}

TEST(LeastSquares, RecoversTheCorrectionsOfEveryRow) {
  const std::array<double, 8> y = {3, -2, 1, 5, -4, 2, 0.5, 0};
  const auto rows = Rows(1500, y, 0.01);
  const improve::FitResult fit = FitParameters(rows, Selection::Defaults(1), 1, 1.67);
  EXPECT_EQ(fit.solution.rank, 7);
  EXPECT_EQ(fit.rows_in_use, 1500);
  for (int j = 0; j < 7; ++j) {
    EXPECT_NEAR(fit.solution.corrections[j] / kParameterScales[j], y[j], 0.002);
  }
  EXPECT_EQ(fit.solution.corrections[7], 0.0);
  EXPECT_NEAR(fit.sigma, 0.01, 0.001);
  // The formal error of a component is its standard deviation.
  EXPECT_NEAR(std::sqrt(fit.solution.variance_factors[0]) * fit.sigma, 0.01 / std::sqrt(1500.0),
              0.0003);
}

// Sensitivities as far apart in size as those of the parameters are, with the mean anomaly and the
// perigee of a near-circular orbit nearly opposite and the acceleration beside them: the solution
// is recovered and leaves less than the residuals it started from.
TEST(LeastSquares, NearlyDependentSensitivitiesOfUnlikeSizes) {
  std::mt19937 random(5);
  std::normal_distribution<double> unit(0.0, 1.0);
  const std::array<double, 8> y = {-6.7, -8.4e-3, 1.5e-3, -48.9, 49.7, -1.5e-3, 98.4, 0};
  std::vector<DerivativeRecord> rows(62);
  double before = 0.0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    DerivativeRecord& r = rows[k];
    r.time = 61158.8 + 0.05 * static_cast<double>(k);
    const double along = unit(random), tau = r.time - 61158.0;
    r.partials[0] = 8.0 * unit(random);
    r.partials[1] = 55.0 * unit(random);
    r.partials[2] = 100.0 * unit(random);
    r.partials[3] = 30.0 * along;
    r.partials[4] = -30.0 * along + 3e-2 * unit(random);
    r.partials[5] = 27.0 * unit(random);
    r.partials[6] = 0.1 * tau * tau * along + 0.01 * unit(random);
    for (int j = 0; j < 8; ++j) r.residual += r.partials[j] * y[j];
    r.residual += 0.01 * unit(random);
    before += r.residual * r.residual;
  }
  const improve::FitResult fit = FitParameters(rows, Selection::Defaults(1), 1, 1.67);
  EXPECT_EQ(fit.solution.rank, 7);
  double after = 0.0;
  for (double v : fit.post_fit) after += v * v;
  EXPECT_LT(after, before);
  EXPECT_NEAR(fit.sigma, 0.01, 0.005);
  for (int j : {0, 6}) EXPECT_NEAR(fit.solution.corrections[j] / kParameterScales[j], y[j], 0.05);
}

TEST(LeastSquares, OutliersAtFiveSigmaAreLeftOut) {
  auto rows = Rows(200, {1, 1, 1, 1, 1, 1, 0, 0}, 0.1);
  rows[17].residual += 5.0;
  rows[150].residual -= 3.0;
  const improve::FitResult fit = FitParameters(rows, Selection::Defaults(0), 0, 1.67);
  EXPECT_EQ(fit.rows_in_use, 198);
  EXPECT_TRUE(fit.excluded[17]);
  EXPECT_TRUE(fit.excluded[150]);
  EXPECT_NEAR(fit.sigma, 0.1, 0.02);
  // As angles: 100 observations of two rows, of which those of rows 17 and 150 are out; as
  // ranges, every row is an observation.
  EXPECT_EQ(improve::ObservationsInUse(fit, false), 98);
  EXPECT_EQ(improve::ObservationsInUse(fit, true), 198);
}

TEST(LeastSquares, DependentParametersAreGivenUpInTheirOrder) {
  auto rows = Rows(100, {1, 0, 0, 1, 0, 2, 0, 0}, 0.01);
  // The perigee's partials repeat those of the node: for angles, whose defaults leave out the
  // acceleration and the reflectance, the perigee is the next to go.
  for (auto& r : rows) r.partials[4] = r.partials[5];
  const improve::FitResult fit = FitParameters(rows, Selection::Defaults(0), 0, 1.67);
  EXPECT_EQ(fit.solution.rank, 5);
  EXPECT_EQ(fit.selection.flags[4], 0);
  EXPECT_EQ(fit.selection.solved, 5);
  EXPECT_EQ(fit.selection.dropped, 3);
  EXPECT_NEAR(fit.solution.corrections[5] / kParameterScales[5], 2.0, 0.01);
}

TEST(LeastSquares, DivergingSolutionFallsBackToTheMeanAnomaly) {
  auto rows = Rows(100, {0, 0, 0, 2, 0, 0, 0, 0}, 0.01);
  for (auto& r : rows) {
    r.partials[1] *= 1e-6;  // an eccentricity so weakly seen that its solution runs away
    r.residual += 0.5 * r.partials[1] / 1e-6;
  }
  const improve::FitResult fit = FitParameters(rows, Selection::Defaults(0), 0, 1.67);
  EXPECT_EQ(fit.selection.solved, 1);
  EXPECT_EQ(fit.selection.flags[3], 1);
  EXPECT_EQ(fit.solution.corrections[1], 0.0);
}

// At a zero sigma every row would meet the five-sigma test; a sweep that would leave no row is
// not made either. Both loops used never to end.
TEST(LeastSquares, RejectionEndsAtZeroSigmaAndNeverEmptiesTheFit) {
  std::vector<DerivativeRecord> equal(12);
  for (auto& r : equal) r.residual = 2.0;
  improve::FitResult fit = FitParameters(equal, Selection::MeanAnomalyOnly(), 1, 1.67);
  EXPECT_EQ(fit.sigma, 0.0);
  EXPECT_EQ(fit.rows_in_use, 12);

  std::vector<DerivativeRecord> close(2);
  close[0].residual = 10.0;
  close[1].residual = 10.0001;
  fit = FitParameters(close, Selection::MeanAnomalyOnly(), 1, 1.67);
  EXPECT_GT(fit.sigma, 0.0);
  EXPECT_EQ(fit.rows_in_use, 2);
  EXPECT_NEAR(fit.mean, 10.00005, 1e-9);
}

// An acceleration is held when its value, the drift in force with the correction, lies within
// three formal errors of zero; one that the fit did not solve for is not.
TEST(UndeterminedAcceleration, ItsValueAgainstThreeFormalErrors) {
  const auto rows = Rows(200, {1, 1, 1, 1, 1, 1, 0, 0}, 0.1);
  const improve::FitResult fit = FitParameters(rows, Selection::Defaults(1), 1, 1.67);
  // Unit partials and a noise of 0.1 over 200 rows: 0.1 / sqrt(200) units of the solution, within
  // the spread of a sum of 200 squares (a tenth).
  const double error = kParameterScales[6] * 0.1 / std::sqrt(200.0);
  const auto held = improve::UndeterminedAcceleration(fit, 0.0);
  ASSERT_TRUE(held.has_value());
  EXPECT_NEAR(held->error / error, 1.0, 0.25);
  EXPECT_EQ(held->value, fit.solution.corrections[6]);
  EXPECT_TRUE(improve::UndeterminedAcceleration(fit, 1.0 * error).has_value());
  EXPECT_FALSE(improve::UndeterminedAcceleration(fit, 10.0 * error).has_value());
  EXPECT_FALSE(improve::UndeterminedAcceleration(fit, -10.0 * error).has_value());
  const improve::FitResult without = FitParameters(rows, Selection::Defaults(0), 0, 1.67);
  EXPECT_FALSE(improve::UndeterminedAcceleration(without, 0.0).has_value());
}

TEST(CorrectMeanValues, ThroughZeroEccentricityThePerigeeTurns) {
  IterationResult v;
  v.mean_motion = 1e-3;
  v.eccentricity = 0.001;
  v.inclination = 0.05;
  v.angles = {1.0, 2.0, 3.0};
  std::array<double, 8> x{};
  x[1] = -0.003;
  const improve::CorrectedValues c = improve::CorrectMeanValues(v, x);
  EXPECT_NEAR(c.eccentricity, 0.002, 1e-15);
  EXPECT_NEAR(c.angles[0], 1.0 - kPi + kTwoPi, 1e-12);
  EXPECT_NEAR(c.angles[1], 2.0 + kPi, 1e-12);
  EXPECT_EQ(c.angles[2], 3.0);
  EXPECT_EQ(c.inclination, 0.1);
  x[1] = -0.001;
  EXPECT_EQ(improve::CorrectMeanValues(v, x).eccentricity, 1e-5);
}

}  // namespace
}  // namespace zelmor
