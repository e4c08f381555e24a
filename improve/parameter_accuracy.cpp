/*
 * Turns the residual rows and mean values of the last pass into parameter values, proposed
 * corrections and formal errors, and writes them as a report and a table. RunParameterAccuracy
 * reads all input first, EstimateAccuracy then computes without writing a file, and the formatting
 * functions work from its result. Parameters are chosen from the size of the residuals, the
 * selection file and the time span; for ranges a second choice may replace the first fit. With
 * fewer than two rows only the mean values are reported.
 */
#include "improve/parameter_accuracy.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/iteration_files.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "improve/correction_step.h"
#include "improve/least_squares.h"
#include "improve/report_lines.h"
#include "improve/working_satellite.h"

namespace zelmor::improve {
namespace {

// Degrees; both the first fit and the range choice get this limit, so they judge divergence of the
// inclination alike.
constexpr double kInclinationLimit = Single(0.16f);
static_assert(Bits(kInclinationLimit) == 0x3fc47ae140000000);
// The scale of the printed reflectance, in single precision.
constexpr double kReflectanceFactor = Single(0.001f);
static_assert(Bits(kReflectanceFactor) == 0x3f50624de0000000);
// One number serves every kind, though the report gives angle residuals in seconds of arc and
// range residuals in metres.
constexpr double kLargeResidual = 3600.0;

constexpr const char* kReportName = "Zelmor07.PRT";

// The factors from the parameters' own units to those of the element sets.
constexpr std::array<double, kParameterCount> kFactor = {
    kSecondsPerDay / kTwoPi, 1.0, 1.0, 1.0 / kTwoPi, 180.0 / kPi, 180.0 / kPi, 1.0 / kTwoPi,
    kReflectanceFactor};

// Works on absolute values and returns 0 for no rows, so an empty set looks like a perfect one and
// callers must check the row count themselves.
double LargestResidual(const std::vector<DerivativeRecord>& rows) {
  double largest = 0.0;
  for (const DerivativeRecord& r : rows) largest = std::max(largest, std::fabs(r.residual));
  return largest;
}

// With a residual of an hour of arc or more the start is far off and the defaults of the kind
// hold; otherwise a complete selection file, then too few data for more than the mean anomaly,
// then the defaults, which for vectors solve the node alone.
Selection ChooseParameters(const AccuracyInput& in) {
  const int kind = in.kind;
  Selection selection;
  // This test precedes the operator's selection and matches the one in ReadAccuracyInput, which
  // does not read the selection file in this case.
  if (LargestResidual(in.rows) >= kLargeResidual) {
    selection = Selection::Defaults(kind == 1 ? 1 : 0);
    if (kind != 0 && kind != 1) {
      selection.flags[6] = 1;
      selection.solved = 6;
      selection.dropped = 2;
    }
  } else if (in.chosen && in.chosen->Complete()) {
    // Flags are copied as they stand, so a value other than 0 or 1 keeps its weight in the fit,
    // while the count takes each non-zero flag as one. With dropped at 0, a rank shortfall starts
    // at the head of the drop order.
    for (int j = 0; j < kParameterCount; ++j) selection.flags[j] = in.chosen->flags[j];
    for (int f : selection.flags) selection.solved += f != 0 ? 1 : 0;
    selection.dropped = 0;
    selection.chosen = true;
  } else if (FitsMeanAnomalyOnly(in.rows, in.elements.mean_motion)) {
    selection = Selection::MeanAnomalyOnly();
  } else if (kind == 0 || kind == 1) {
    selection = Selection::Defaults(kind);
  } else {
    selection = Selection{};
    selection.flags[5] = 1;
    selection.solved = 1;
    selection.dropped = 7;
  }
  return selection;
}

std::vector<std::string> MeanValueLines(const IterationResult& it) {
  std::vector<std::string> lines = {" elem"};
  // These are the raw values of the pass, with mean motion in rad/s and angles in radians, unlike
  // the converted ones in the table further down the report.
  for (double v : {it.mean_motion, it.eccentricity, it.inclination, it.angles[0], it.angles[1],
                   it.angles[2]}) {
    lines.push_back(" " + FormatFixed(v, 20, 10));
  }
  lines.push_back("");
  return lines;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

// The report after the mean values: the residuals before and after the fit, the solutions and
// the table of values, corrections and errors.
std::vector<std::string> AccuracyLines(const AccuracyInput& in, const ParameterAccuracy& a) {
  const int kind = in.kind, m = static_cast<int>(in.rows.size());
  // A photo observation takes two rows, one for each angle; the other kinds are counted by row.
  const int n_obs = kind == 0 ? m / 2 : m;
  const FitResult& fit = a.fit;
  std::vector<std::string> report;
  if (kind == 0 || kind == 1) {
    // The divisor m - 1 is at least 1 here, because EstimateAccuracy ends early below two rows and
    // this function is then not called.
    const PreFitStatistics pre = PreFit(in.rows);
    Append(report, PreFitLines(kind == 1, m, pre.mean, pre.rms));
  }
  for (const FitEvent& e : fit.events) {
    // Exclusions are passed over. A sweep that diverged shows two solutions in turn, the rejected
    // one and that of the mean anomaly.
    if (!e.excluded) Append(report, SolutionLines(e.solution, false));
  }
  if (kind == 0) {
    report.push_back(" with the use of " + FormatInt(ObservationsInUse(fit, false), 5) + " from" +
                     FormatInt(n_obs, 5) + "  photo observations");
    report.push_back(" the Values for resulting Residuals in ArcSec :");
    Append(report, AngleResidualLines(fit));
    report.push_back("");
  } else if (kind == 1) {
    report.push_back(" with the use of " + FormatInt(fit.rows_in_use, 5) + " from" +
                     FormatInt(n_obs, 5) + "  laser observations");
    report.push_back(" the Values for resulting Residuals in metr :");
    // FitParameters puts the extremes of all range rows in the first pair, so only that pair is
    // printed.
    report.push_back("     for range   from" + FormatFixed(fit.first_min, 10, 2) + "  to" +
                     FormatFixed(fit.first_max, 10, 2) + "  in metr");
    report.push_back("            standard deviation    :" + FormatFixed(fit.sigma, 10, 2) +
                     "  in metr");
    report.push_back("");
  }
  report.push_back(" parametr :         " + std::string("           correction") +
                   "      RMS evaluation");
  // Lines follow the parameters' own order, whereas TableOf rearranges them by
  // kAccuracyTableOrder.
  for (int j = 0; j < kParameterCount; ++j) {
    report.push_back(" " + FormatFixed(a.value[j], 20, 10) + FormatFixed(a.correction[j], 20, 10) +
                     FormatFixed(a.error[j], 20, 10));
  }
  return report;
}

AccuracyTable TableOf(const AccuracyInput& in, const ParameterAccuracy& a) {
  const int kind = in.kind, m = static_cast<int>(in.rows.size());
  const FitResult& fit = a.fit;
  AccuracyTable table;
  table.rank = fit.solution.rank;
  if (kind == 0) {
    table.residuals = std::array<double, 5>{fit.first_min, fit.first_max, fit.second_min,
                                            fit.second_max, fit.sigma};
  } else if (kind == 1) {
    // The first pair is repeated because for ranges the second still holds its starting values of
    // 1e6 and -1e6, which would otherwise land in the table.
    table.residuals = std::array<double, 5>{fit.first_min, fit.first_max, fit.first_min,
                                            fit.first_max, fit.sigma};
  }
  for (int r = 0; r < kParameterCount; ++r) {
    const int j = static_cast<int>(kAccuracyTableOrder[r]);
    // The flag comes from the last solve, so a parameter given up on the way shows 0 even if it
    // was selected at first.
    table.rows[r] = {a.value[j], a.correction[j], a.error[j], fit.selection.flags[j]};
  }
  table.observations_in_use = kind == 0 ? ObservationsInUse(fit, false) : fit.rows_in_use;
  table.observations = kind == 0 ? m / 2 : m;
  return table;
}

void WriteReport(const std::vector<std::string>& report) {
  TextWriter w;
  for (const std::string& l : report) w.Line(l);
  w.Commit(kReportName);
}

}  // namespace

AccuracyInput ReadAccuracyInput() {
  WorkingSatellite working = ReadWorkingSatellite();
  // The initialisers follow the member order of AccuracyInput. The two reflectances are both
  // doubles, so swapping them would compile: the one in force comes first, then the one the theory
  // was built with.
  AccuracyInput in{working.number.kind,
                   working.data.CurrentElements(),
                   working.data.CurrentReflectance(),
                   working.data.reflectance,
                   ReadIterationResult(),
                   ReadDerivativeFile(),
                   std::nullopt};
  if (in.rows.size() >= 2 && LargestResidual(in.rows) < kLargeResidual) {
    in.chosen = ReadParameterSelection();
  }
  return in;
}

ParameterAccuracy EstimateAccuracy(const AccuracyInput& in) {
  ParameterAccuracy a;
  const IterationResult& it = in.iteration;
  // A mean motion of 0.001 rad/s becomes 0.001 * 86400 / 6.28319 = 13.751 revolutions a day. The
  // second and third angles are also shifted by 90 degrees, in opposite directions.
  a.value = {kFactor[0] * it.mean_motion,
             it.eccentricity,
             it.inclination,
             kFactor[3] * it.angles[0],
             kFactor[4] * it.angles[1] - 90.0,
             kFactor[5] * it.angles[2] + 90.0,
             kFactor[6] * in.elements.drift,
             kFactor[7] * in.reflectance};
  // The shift can carry the angle past a full turn: 350 degrees becomes 440 and is brought back to
  // 80.
  if (a.value[5] > 360.0) a.value[5] -= 360.0;
  // The outcome still has its default, kTooFewResiduals, which the caller tests before using the
  // fit.
  if (in.rows.size() < 2) return a;

  const Selection selection = ChooseParameters(in);
  a.fit = FitParameters(in.rows, selection, in.kind, kInclinationLimit);
  // The table shows what the passes solve for: without the operator's choice, ranges that
  // determine the reflectance coefficient solve for it too.
  if (in.kind == 1) {
    const RangeValues values{in.built_reflectance, in.reflectance, in.elements.drift};
    if (std::optional<RangeChoice> r =
            ChooseRangeParameters(in.rows, values, selection, kInclinationLimit)) {
      // The whole fit is replaced before the loop below, so corrections, errors, flags and
      // residual statistics all come from the same solution. Without a range choice the first fit
      // stands.
      a.fit = std::move(r->fit);
    }
  }
  for (int j = 0; j < kParameterCount; ++j) {
    // Only the factor applies, since the 90 degree shifts cancel in a difference. A parameter not
    // solved for has a zero correction and a zero error.
    a.correction[j] = kFactor[j] * a.fit.solution.corrections[j];
    // With a scale of 1e-5, a variance factor of 4 and a sigma of 3, the formal error before
    // conversion is 1e-5 * 2 * 3 = 6e-5.
    a.error[j] = kFactor[j] * FormalError(a.fit, static_cast<std::size_t>(j));
  }
  a.outcome = AccuracyOutcome::kEstimated;
  return a;
}

void RunParameterAccuracy() {
  // A run that fails leaves an empty report, never one of an earlier run.
  ReplaceFile(kReportName, "");
  const AccuracyInput in = ReadAccuracyInput();
  const ParameterAccuracy accuracy = EstimateAccuracy(in);
  std::vector<std::string> report = MeanValueLines(in.iteration);
  // Leaving here keeps the selection file for a later run, as it was not consulted.
  if (accuracy.outcome == AccuracyOutcome::kTooFewResiduals) {
    WriteReport(report);
    return;
  }
  // A complete selection is used once.
  if (in.chosen && in.chosen->Complete()) RemoveFile(kParameterSelectionName);
  Append(report, AccuracyLines(in, accuracy));
  ReplaceFile(kAccuracyTableName, FormatAccuracyTable(TableOf(in, accuracy)));
  // The report is written last, so an exception while the table is made leaves the empty report
  // from the start of the run.
  WriteReport(report);
}

}  // namespace zelmor::improve
