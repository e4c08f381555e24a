#include "improve/parameter_accuracy.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/iteration_files.h"
#include "common/satellite_number.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "improve/least_squares.h"
#include "improve/report_lines.h"

namespace zelmor::improve {
namespace {

constexpr double kInclinationLimit = Single(0.16f);
static_assert(Bits(kInclinationLimit) == 0x3fc47ae140000000);
// The scale of the printed reflectance, in single precision.
constexpr double kReflectanceFactor = Single(0.001f);
static_assert(Bits(kReflectanceFactor) == 0x3f50624de0000000);
constexpr double kLargeResidual = 3600.0;

}  // namespace

void RunParameterAccuracy() {
  const std::string report_name = "Zelmor07.PRT";
  std::vector<std::string> report;
  ReplaceFile(report_name, "");
  auto commit_report = [&] {
    TextWriter w;
    for (const std::string& l : report) w.Line(l);
    w.Commit(report_name);
  };

  const SatelliteNumber satellite = ReadSatelliteNumber(0);
  const int kind = satellite.kind;
  const std::optional<TheoryDataFile> data = ReadTheoryDataFile(satellite.code);
  if (!data)
    throw InputError(TheoryDataFileName(satellite.code), "the theory data file is missing");
  const TheoryElements elements = data->CurrentElements();
  const IterationResult it = ReadIterationResult();
  const double y[6] = {it.mean_motion, it.eccentricity, it.inclination,
                       it.angles[0],   it.angles[1],    it.angles[2]};
  const std::array<double, kParameterCount> factor = {
      86400.0 / kTwoPi, 1.0,         1.0,          1.0 / kTwoPi,
      180.0 / kPi,      180.0 / kPi, 1.0 / kTwoPi, kReflectanceFactor};
  std::array<double, kParameterCount> value = {factor[0] * y[0],
                                               y[1],
                                               y[2],
                                               factor[3] * y[3],
                                               factor[4] * y[4] - 90.0,
                                               factor[5] * y[5] + 90.0,
                                               factor[6] * elements.drift,
                                               factor[7] * data->CurrentReflectance()};
  if (value[5] > 360.0) value[5] -= 360.0;
  report.push_back(" elem");
  for (double v : y) report.push_back(" " + FormatFixed(v, 20, 10));
  report.push_back("");

  const std::vector<DerivativeRecord> rows = ReadDerivativeFile();
  const int m = static_cast<int>(rows.size());
  double largest = 0.0;
  for (const DerivativeRecord& r : rows) largest = std::max(largest, std::fabs(r.residual));
  const int n_obs = kind == 0 ? m / 2 : m;
  if (m < 2) {
    commit_report();
    return;
  }
  if (kind == 0 || kind == 1) {
    const PreFitStatistics pre = PreFit(rows);
    for (const std::string& l : PreFitLines(kind == 1, m, pre.mean, pre.rms)) report.push_back(l);
  }

  Selection selection;
  if (largest >= kLargeResidual) {
    selection = Selection::Defaults(kind == 1 ? 1 : 0);
    if (kind != 0 && kind != 1) {
      selection.flags[6] = 1;
      selection.solved = 6;
      selection.dropped = 2;
    }
  } else {
    const auto chosen = ReadParameterSelection();
    if (chosen && chosen->Complete()) {
      for (int j = 0; j < kParameterCount; ++j) selection.flags[j] = chosen->flags[j];
      RemoveFile(kParameterSelectionName);
      for (int f : selection.flags) selection.solved += f != 0 ? 1 : 0;
      selection.dropped = 0;
    } else if (FitsMeanAnomalyOnly(rows, elements.mean_motion)) {
      selection = Selection::MeanAnomalyOnly();
    } else if (kind == 0 || kind == 1) {
      selection = Selection::Defaults(kind);
    } else {
      selection = Selection{};
      selection.flags[5] = 1;
      selection.solved = 1;
      selection.dropped = 7;
    }
  }

  const FitResult fit = FitParameters(rows, selection, kind, kInclinationLimit);
  for (const FitEvent& e : fit.events) {
    if (!e.excluded) {
      for (const std::string& l : SolutionLines(e.solution, false)) report.push_back(l);
    }
  }
  std::array<double, kParameterCount> correction{}, error{};
  for (int j = 0; j < kParameterCount; ++j) {
    correction[j] = factor[j] * fit.solution.corrections[j];
    error[j] =
        factor[j] * kParameterScales[j] * std::sqrt(fit.solution.variance_factors[j]) * fit.sigma;
  }

  if (kind == 0) {
    report.push_back(" with the use of " + FormatInt(fit.rows_in_use, 5) + " from" +
                     FormatInt(n_obs, 5) + "  photo observations");
    report.push_back(" the Values for resulting Residuals in ArcSec :");
    const std::vector<std::string> angles = AngleResidualLines(fit);
    report.insert(report.end(), angles.begin(), angles.end());
    report.push_back("");
  } else if (kind == 1) {
    report.push_back(" with the use of " + FormatInt(fit.rows_in_use, 5) + " from" +
                     FormatInt(n_obs, 5) + "  laser observations");
    report.push_back(" the Values for resulting Residuals in metr :");
    report.push_back("     for range   from" + FormatFixed(fit.first_min, 10, 2) + "  to" +
                     FormatFixed(fit.first_max, 10, 2) + "  in metr");
    report.push_back("            standard deviation    :" + FormatFixed(fit.sigma, 10, 2) +
                     "  in metr");
    report.push_back("");
  }
  report.push_back(" parametr :         " + std::string("           correction") +
                   "      RMS evaluation");
  for (int j = 0; j < kParameterCount; ++j) {
    report.push_back(" " + FormatFixed(value[j], 20, 10) + FormatFixed(correction[j], 20, 10) +
                     FormatFixed(error[j], 20, 10));
  }

  AccuracyTable table;
  table.rank = fit.solution.rank;
  if (kind == 0) {
    table.residuals = std::array<double, 5>{fit.first_min, fit.first_max, fit.second_min,
                                            fit.second_max, fit.sigma};
  } else if (kind == 1) {
    table.residuals = std::array<double, 5>{fit.first_min, fit.first_max, fit.first_min,
                                            fit.first_max, fit.sigma};
  }
  for (int r = 0; r < kParameterCount; ++r) {
    const int j = static_cast<int>(kAccuracyTableOrder[r]);
    table.rows[r] = {value[j], correction[j], error[j], fit.selection.flags[j]};
  }
  table.rows_used = fit.rows_in_use;
  table.observations = n_obs;
  ReplaceFile(kAccuracyTableName, FormatAccuracyTable(table));
  commit_report();
}

}  // namespace zelmor::improve
