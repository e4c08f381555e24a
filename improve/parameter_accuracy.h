#pragma once
// The accuracy of the eight parameters for the residuals of the last pass: their values, the
// corrections a least-squares solution proposes and their formal errors, in the units of the
// element sets (Zelmor07.Tmp and the print file Zelmor07.PRT). No file of the theory changes.

#include <array>
#include <optional>
#include <vector>

#include "common/iteration_files.h"
#include "common/theory_data_file.h"
#include "improve/least_squares.h"

namespace zelmor::improve {

enum class AccuracyOutcome {
  kEstimated,        ///< the solution gives corrections and errors
  kTooFewResiduals,  ///< fewer than two rows: the report shows the mean values alone
};

/// What the program reads: the observation kind, the element set and reflectance in force, the
/// mean values of the last pass, its residual rows and the selection file, which is read only
/// when the fit consults it (two rows or more, none an hour of arc or more off).
struct AccuracyInput {
  int kind;
  TheoryElements elements;
  double reflectance;
  double built_reflectance;  ///< the coefficient the theory was built with
  IterationResult iteration;
  std::vector<DerivativeRecord> rows;
  std::optional<ParameterSelectionRead> chosen;
};
AccuracyInput ReadAccuracyInput();

/// The parameters in the units of the element sets (revolutions a day, e, degrees, revolutions,
/// degrees, degrees, revolutions a day squared, the reflectance in thousandths), the corrections
/// the fit proposes and their formal errors.
struct ParameterAccuracy {
  AccuracyOutcome outcome = AccuracyOutcome::kTooFewResiduals;
  std::array<double, kParameterCount> value{}, correction{}, error{};
  FitResult fit;
};
ParameterAccuracy EstimateAccuracy(const AccuracyInput& input);

void RunParameterAccuracy();

}  // namespace zelmor::improve
