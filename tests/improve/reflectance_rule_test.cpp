// The default fit to ranges that determine the reflectance coefficient: the coefficient solved
// for too, and an acceleration that it leaves undetermined held, on residuals made here from
// chosen partials, with the zonal theory of a simulated orbit as the elements in force.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/iteration_files.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "improve/correction_step.h"
#include "improve/least_squares.h"
#include "scratch.h"

namespace zelmor {
namespace {

using improve::kParameterScales;
using improve::Selection;

// Radians a day squared: within the errors of the fits of all eight parameters, so that an
// acceleration made zero lies within them too.
constexpr double kDriftInForce = 5e-11;
constexpr double kNoise = 0.01;  // metres

// 500 ranges over five days whose residuals the partials times `solution` (in the scaled units of
// the parameters) make, with a noise of 1 cm. The coefficient's partials are those of the
// acceleration but for the fraction `apart` of a part of their own; `pressure` false leaves them
// zero, as a theory built without radiation pressure does.
std::vector<DerivativeRecord> Ranges(double acceleration, double reflectance, double apart,
                                     bool pressure = true) {
  std::mt19937 random(11);
  std::normal_distribution<double> unit(0.0, 1.0);
  const double solution[8] = {1.0, -2.0, 0.5, 3.0, -1.0, 2.0, acceleration, reflectance};
  std::vector<DerivativeRecord> rows(500);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    DerivativeRecord& r = rows[k];
    r.time = 61400.0 + 0.01 * static_cast<double>(k);
    for (int j = 0; j < 7; ++j) r.partials[j] = unit(random);
    const double own = unit(random);
    r.partials[7] = pressure ? (1.0 - apart) * r.partials[6] + apart * own : 0.0;
    for (int j = 0; j < 8; ++j) r.residual += r.partials[j] * solution[j];
    r.residual += kNoise * unit(random);
  }
  return rows;
}

class ReflectanceRule : public testing::ZonalTheory {
 protected:
  void SetUp() override {
    ZonalTheory::SetUp();
    ASSERT_EQ(Run("Zelmor04"), 0) << Read("programs.log");
    WriteIterationRequest(1);
    ASSERT_EQ(Run("Zelmor05"), 0) << Read("programs.log");
    in_.satellite = {1, "9003"};
    in_.data = ReadTheoryDataFile("9003").value();
    in_.data.elements.drift = kDriftInForce;
    in_.iteration = ReadIterationResult();
    in_.iteration.pass = 2;
  }
  improve::Correction Correct(std::vector<DerivativeRecord> rows,
                              const Selection& selection = Selection::Defaults(1)) {
    in_.rows = std::move(rows);
    return improve::ComputeCorrection(in_, selection);
  }
  improve::CorrectionInput in_;
};

constexpr ParameterFlags kSixAndReflectance = {1, 1, 1, 1, 1, 1, 0, 1};

// The coefficient's partials nearly those of the acceleration: the default fit would give the
// acceleration what is the coefficient's (0.98 of its 2 units); the fit of all eight puts the
// coefficient 0.2 from the theory's and the acceleration at zero within its errors, and the pass
// solves for the coefficient with the acceleration held at its value in force.
TEST_F(ReflectanceRule, AnAccelerationThatStoodInForTheCoefficientIsHeld) {
  const improve::Correction c = Correct(Ranges(0.0, 2.0, 0.02));
  ASSERT_EQ(c.outcome, improve::CorrectionOutcome::kSolved);
  ASSERT_TRUE(c.range_parameters.has_value());
  EXPECT_EQ(c.fit.selection.flags, kSixAndReflectance);
  EXPECT_EQ(c.fit.solution.corrections[6], 0.0);
  EXPECT_NEAR(c.fit.solution.corrections[7] / kParameterScales[7], 2.0, 0.01);
  EXPECT_NEAR(c.fit.sigma, kNoise, 0.002);
  EXPECT_EQ(c.improved.elements.drift, kDriftInForce);
  EXPECT_NEAR(c.improved.reflectance, in_.data.reflectance + 0.2, 1e-3);
  const improve::RangeParameters& why = *c.range_parameters;
  // The fit of all eight has the two columns to tell apart: its coefficient within its errors.
  EXPECT_NEAR(why.reflectance - why.built, 0.2, 3.0 * why.reflectance_error);
  EXPECT_LT(why.reflectance_error, 0.01);
  EXPECT_EQ(why.built, in_.data.reflectance);
  ASSERT_TRUE(why.held.has_value());
  EXPECT_EQ(*why.held, kDriftInForce);
  EXPECT_LT(std::fabs(why.acceleration.value), 3.0 * why.acceleration.error);
  EXPECT_FALSE(c.held.has_value());
}

// A value in force that the ranges exclude (here 1e-6 rad/day^2, where they say zero) is not
// what the pass holds: it holds zero.
TEST_F(ReflectanceRule, AnAccelerationTheRangesExcludeIsHeldAtZero) {
  constexpr double kFarOff = 1e-6;
  in_.data.elements.drift = kFarOff;
  const improve::Correction c = Correct(Ranges(-kFarOff / kParameterScales[6], 2.0, 0.02));
  ASSERT_TRUE(c.range_parameters.has_value());
  ASSERT_TRUE(c.range_parameters->held.has_value());
  EXPECT_EQ(*c.range_parameters->held, 0.0);
  EXPECT_EQ(c.improved.elements.drift, 0.0);
  EXPECT_EQ(c.fit.selection.flags, kSixAndReflectance);
  // The six elements and the coefficient are fitted about the acceleration held, not the one in
  // force: the rows come back to their noise, and the coefficient to its 2 units.
  EXPECT_NEAR(c.fit.sigma, kNoise, 0.002);
  EXPECT_NEAR(c.fit.solution.corrections[7] / kParameterScales[7], 2.0, 0.01);
}

// A pass after one that solved for the coefficient: the residuals no longer show the misfit, but
// the coefficient in force lies as far from the theory's as before, and it is not given up.
TEST_F(ReflectanceRule, ThePassesAfterKeepTheCoefficientSolved) {
  ImprovedSet earlier;
  earlier.parameters = in_.data.parameters;
  earlier.elements = in_.data.elements;
  earlier.reflectance = in_.data.reflectance + 0.2;
  in_.data.improved = earlier;
  const improve::Correction c = Correct(Ranges(0.0, 0.0, 0.02));
  ASSERT_TRUE(c.range_parameters.has_value());
  EXPECT_EQ(c.fit.selection.flags, kSixAndReflectance);
  EXPECT_NEAR(c.improved.reflectance, earlier.reflectance, 1e-3);
  EXPECT_EQ(c.improved.elements.drift, kDriftInForce);
  EXPECT_NEAR(c.range_parameters->reflectance, earlier.reflectance,
              3.0 * c.range_parameters->reflectance_error);
}

// The other outcomes: a drag beside a coefficient that the ranges both determine solves all
// eight; a coefficient at the theory's own or below zero, a theory without radiation pressure
// and the operator's choice keep the default seven. The acceleration is the one the residuals were
// made with (in scaled units).
TEST_F(ReflectanceRule, AllEightOrTheDefaultSeven) {
  constexpr ParameterFlags kAll = {1, 1, 1, 1, 1, 1, 1, 1};
  Selection chosen = Selection::Defaults(1);
  chosen.chosen = true;
  const struct {
    const char* what;
    std::vector<DerivativeRecord> rows;
    Selection selection;
    ParameterFlags solved;
    double acceleration, tolerance, reflectance;
  } cases[] = {
      {"a drag and a coefficient of its own", Ranges(2.0, 1.0, 1.0), Selection::Defaults(1), kAll,
       2.0, 0.01, 0.1},
      {"the theory's coefficient", Ranges(2.0, 0.0, 1.0), Selection::Defaults(1),
       Selection::Defaults(1).flags, 2.0, 0.01, 0.0},
      // -1.2 on the theory's 1: the seven fitted leave it to the noise, 12 units.
      {"a coefficient below zero", Ranges(2.0, -12.0, 1.0), Selection::Defaults(1),
       Selection::Defaults(1).flags, 2.0, 2.0, 0.0},
      {"a theory without radiation pressure", Ranges(2.0, 1.0, 0.02, false), Selection::Defaults(1),
       Selection::Defaults(1).flags, 2.0, 0.005, 0.0},
      {"the operator's choice of the same seven", Ranges(0.0, 2.0, 0.02), chosen,
       Selection::Defaults(1).flags, 1.96, 0.02, 0.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const improve::Correction c = Correct(k.rows, k.selection);
    EXPECT_EQ(c.range_parameters.has_value(), k.solved == kAll);
    EXPECT_EQ(c.fit.selection.flags, k.solved);
    EXPECT_NEAR(c.fit.solution.corrections[6] / kParameterScales[6], k.acceleration, k.tolerance);
    EXPECT_NEAR(c.improved.reflectance, in_.data.reflectance + k.reflectance, 1e-3);
  }
}

// The step says what it did, in the report and on the console, in lines that fit the window.
TEST_F(ReflectanceRule, TheStepSaysWhyInTheReportAndOnTheConsole) {
  WriteTheoryDataFile("9003", in_.data);
  Write("SatNumF.in", "   1\r\n9003\r\n");
  WriteIterationResult(in_.iteration);
  WriteDerivativeFile(Ranges(0.0, 2.0, 0.02));
  ASSERT_EQ(Run("Zelmor06"), 0) << Read("programs.log");
  const std::vector<std::string> report = ReadTextFile("Zelmor62.PRT").lines;
  const std::string console = Read("programs.log");
  std::size_t first = 0;
  while (first < report.size() &&
         report[first].find("the ranges determine the reflectance coefficient") ==
             std::string::npos)
    ++first;
  ASSERT_LE(first + 4, report.size()) << Read("Zelmor62.PRT");
  EXPECT_NE(report[first + 1].find("it is solved for too"), std::string::npos);
  EXPECT_NE(report[first + 2].find("the acceleration is held at"), std::string::npos);
  EXPECT_NE(report[first + 3].find("is under three errors"), std::string::npos);
  for (std::size_t k = first; k < first + 4; ++k) {
    EXPECT_LE(report[k].size(), 76u) << report[k];
    EXPECT_NE(console.find(report[k]), std::string::npos) << report[k];
  }
  const TheoryDataFile saved = ReadTheoryDataFile("9003").value();
  EXPECT_NEAR(saved.CurrentElements().drift / kDriftInForce, 1.0, 1e-6);
}

}  // namespace
}  // namespace zelmor
