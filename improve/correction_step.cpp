#include "improve/correction_step.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/iteration_files.h"
#include "common/satellite_number.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "improve/least_squares.h"
#include "improve/report_lines.h"
#include "orbitlib/eccentricity_series.h"
#include "orbitlib/intermediate_orbit.h"

namespace zelmor::improve {
namespace {

constexpr double kInclinationLimit = 1.6699999570846558;

bool Finite(double v) {
  return std::isfinite(v);
}

void Line(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

std::string VectorStatisticsLine(const char* label, int count, double position, double velocity,
                                 bool console) {
  if (console) {
    return "     " + std::string(label) + FormatInt(count, 5) +
           " points :" + FormatFixed(position, 11, 1) + " m" + FormatFixed(velocity, 11, 4) +
           " m/s";
  }
  return " " + std::string(label) + FormatInt(count, 6) +
         " points :" + FormatFixed(position, 13, 3) + " m" + FormatFixed(velocity, 13, 6) + " m/s";
}

}  // namespace

CorrectedValues CorrectMeanValues(const IterationResult& values,
                                  const std::array<double, kParameterCount>& x) {
  double n = values.mean_motion + x[0], e = values.eccentricity + x[1],
         i = values.inclination + x[2];
  double l = values.angles[0] + x[3], g = values.angles[1] + x[4];
  const double h = values.angles[2] + x[5];
  if (e < 0.0) {
    e = -e;
    g += kPi;
    l -= kPi;
  }
  const orbitlib::ShapeElements shape = orbitlib::LimitedShape(e, i);
  return {n,
          shape.eccentricity,
          shape.inclination_degrees,
          {orbitlib::ReducedAngle(l), orbitlib::ReducedAngle(g), orbitlib::ReducedAngle(h)}};
}

void RunCorrectionStep() {
  const SatelliteNumber satellite = ReadSatelliteNumber(0);
  const int kind = satellite.kind;
  const std::string theory_name = TheoryDataFileName(satellite.code);
  const std::optional<TheoryDataFile> read = ReadTheoryDataFile(satellite.code);
  if (!read) throw InputError(theory_name, "the theory data file is missing");
  const TheoryDataFile& data = *read;
  const TheoryElements elements = data.CurrentElements();

  const IterationResult iteration = ReadIterationResult();
  const int pass = iteration.pass;
  std::vector<std::string> report;
  const bool reporting = pass >= 1 && pass <= 4;
  const std::string report_name = "Zelmor6" + std::to_string(pass) + ".PRT";
  if (reporting) ReplaceFile(report_name, "");

  const std::vector<DerivativeRecord> rows = ReadDerivativeFile();
  const int m = static_cast<int>(rows.size());
  const int n_obs = kind == 1 ? m : m / 2;
  const double t_first = rows.empty() ? 0.0 : rows.front().time;
  const double t_last = rows.empty() ? 0.0 : rows.back().time;

  auto commit_report = [&] {
    if (!reporting) return;
    TextWriter w;
    for (const std::string& l : report) w.Line(l);
    w.Commit(report_name);
  };

  // Pre-fit statistics.
  if (kind == -1) {
    const int nv = m / 6;
    if (nv < 1) {
      commit_report();
      throw Stop(" no vector residuals in Derv.tmp: the elements are kept");
    }
    double sp = 0.0, sv = 0.0;
    for (int i = 0; i < nv; ++i) {
      for (int j = 0; j < 3; ++j) {
        sp += rows[6 * i + j].residual;
        sv += rows[6 * i + 3 + j].residual;
      }
    }
    const double mean_p = sp / (3 * nv), mean_v = sv / (3 * nv);
    double qp = 0.0, qv = 0.0;
    for (int i = 0; i < nv; ++i) {
      for (int j = 0; j < 3; ++j) {
        qp += std::pow(rows[6 * i + j].residual - mean_p, 2);
        qv += std::pow(rows[6 * i + 3 + j].residual - mean_v, 2);
      }
    }
    const double div = std::max(3 * nv - 1, 1);
    const double rms_p = std::sqrt(qp / div), rms_v = std::sqrt(qv / div);
    report.push_back(
        VectorStatisticsLine("mean values of residuals for", nv, mean_p, mean_v, false));
    console::Line("     ");
    console::Line("     iteration" + FormatInt(pass, 3) + std::string(32, ' ') +
                  "   position       velosity");
    console::Line(VectorStatisticsLine("mean values of residuals for", nv, mean_p, mean_v, true));
    report.push_back(VectorStatisticsLine("root mean square  evaluation", nv, rms_p, rms_v, false));
    console::Line(VectorStatisticsLine("root mean square  evaluation", nv, rms_p, rms_v, true));
  } else {
    if (m < 2) {
      commit_report();
      throw Stop(" fewer than 2 residuals in Derv.tmp: the elements are kept");
    }
    const PreFitStatistics pre = PreFit(rows);
    Line(report, PreFitLines(kind == 1, m, pre.mean, pre.rms));
  }

  // Parameter choice.
  Selection selection;
  if (FitsMeanAnomalyOnly(rows, elements.mean_motion)) {
    selection = Selection::MeanAnomalyOnly();
  } else {
    selection = Selection::Defaults(kind);
    if (const auto chosen = ReadParameterSelection()) {
      for (std::size_t j = 0; j < chosen->flags.size(); ++j) selection.flags[j] = chosen->flags[j];
      if (chosen->Complete()) {
        RemoveFile(kParameterSelectionName);
        selection.solved = 0;
        for (int f : selection.flags) selection.solved += f == 1 ? 1 : 0;
        selection.dropped = kParameterCount - selection.solved;
      }
    }
  }

  const FitResult fit = FitParameters(rows, selection, kind, kInclinationLimit);
  for (const FitEvent& e : fit.events) {
    if (e.excluded) {
      report.push_back(ExclusionLine(e));
    } else {
      Line(report, SolutionLines(e.solution, true));
    }
  }
  const auto& x = fit.solution.corrections;

  // The corrected set.
  double drift = elements.drift + x[6];
  // Twenty or more rows moved by five sigma in the first pass mean that the start was far off:
  // the drift is not yet determined then. Later passes keep what they solve.
  if (kind == 1 && pass == 1 && fit.large_changes >= 20) drift = 0.0;
  const double reflectance = data.CurrentReflectance() + x[7];
  const CorrectedValues z = CorrectMeanValues(iteration, x);
  const orbitlib::ShapeElements shape = {z.eccentricity, z.inclination};
  const double n = z.mean_motion;
  const double l = z.angles[0], g = z.angles[1], h = z.angles[2];
  bool sound = n > 0.0 && shape.eccentricity < 1.0 && Finite(drift) && Finite(reflectance) &&
               Finite(n) && Finite(l) && Finite(g) && Finite(h) &&
               Finite(shape.inclination_degrees);

  TheoryParameters q = data.improved ? data.improved->parameters : data.parameters;
  double e_new = 0.0, i_new = 0.0, rates[3] = {0.0, 0.0, 0.0};
  if (sound) {
    using namespace orbitlib::series;
    const TheoryParameters& p = data.parameters;
    const orbitlib::ConstantsOfMotion alpha =
        orbitlib::MeanMotionToAxis(p, n, shape.eccentricity, shape.inclination_degrees);
    q = orbitlib::WithConstants(q, alpha);
    const orbitlib::SeriesVector s = orbitlib::BuildEccentricitySeries(p, alpha).s;
    e_new = s[kEccentricity];
    double ci = std::sqrt(1.0 - s[kSinInclination] * s[kSinInclination]);
    if (s[kCosInclination] < 0.0) ci = -ci;
    i_new = std::atan2(s[kSinInclination], ci);
    rates[0] = s[kMeanAnomalyRate];
    rates[1] = s[kPerigeeRate];
    rates[2] = s[kNodeRate];
    for (double v : q) sound = sound && Finite(v);
    sound = sound && Finite(e_new) && Finite(i_new) && rates[0] > 0.0 && Finite(rates[1]) &&
            Finite(rates[2]) && e_new < 1.0;
  }
  if (!sound) {
    commit_report();
    throw Stop(" the corrected elements are not an orbit: the elements are kept");
  }

  TheoryElements improved;
  improved.epoch_mjd = iteration.epoch_mjd;
  improved.mean_motion = rates[0] * 86400.0 / kTwoPi;
  improved.perigee = std::fmod(g - kPi / 2.0, kTwoPi);
  improved.node = std::fmod(h + kPi / 2.0, kTwoPi);
  improved.mean_anomaly = l;
  improved.drift = drift;

  const double deg = 180.0 / kPi;
  std::vector<std::string> elements_block = {
      "      Satellite  " + data.name,
      "      Middle Elements of Orbit :",
      "         Epoch          " + FormatFixed(improved.epoch_mjd, 14, 7),
      "     Argument of Perigei" + FormatFixed(improved.perigee * deg, 14, 7) +
          FormatFixed(rates[1] * 86400.0 * deg, 14, 7),
      "     the Ascending Node " + FormatFixed(improved.node * deg, 14, 7) +
          FormatFixed(rates[2] * 86400.0 * deg, 14, 7),
      "     Inclination        " + FormatFixed(i_new * deg, 14, 7),
      "     Eccentricity       " + FormatFixed(e_new, 16, 9),
      "     Mean Anomaly       " + FormatFixed(l / kTwoPi, 16, 9),
      "     Mean Motion        " + FormatFixed(improved.mean_motion, 16, 9) + " " +
          FormatScientific(drift / kTwoPi, 11, 3)};
  Line(report, elements_block);

  const double tA = t_first + 9.99999993922529e-09, tB = t_last + 9.99999993922529e-09;
  if (kind == 0 || kind == 1) {
    const bool ranges = kind == 1;
    std::vector<std::string> stats = {
        " a System of Orbits Parameters is obtained",
        "          Iteration Number" + FormatInt(pass, 4),
        " with the Use of " + FormatInt(fit.rows_in_use, 5) + " from" + FormatInt(n_obs, 5) +
            (ranges ? "  laser Observ." : "  optical Observ."),
        " on Interval" + FormatFixed(tA, 10, 2) + " -" + FormatFixed(tB, 10, 2) + "  in MJD",
        ranges ? " the Values for resulting Residuals in metr :"
               : " the Values for resulting Residuals in ArcSec :"};
    const std::string indent(15, ' ');
    if (ranges) {
      stats.push_back(indent + "       -" + FormatFixed(fit.first_min, 10, 2) + " : " +
                      FormatFixed(fit.first_max, 10, 2));
      stats.push_back(indent + "standard deviation   -" + FormatFixed(fit.sigma, 11, 3) +
                      "  in metr");
    } else {
      const std::vector<std::string> angles = AngleResidualLines(fit);
      stats.insert(stats.end(), angles.begin(), angles.end());
    }
    stats.push_back("");
    Line(report, stats);
    if (pass == 1 || pass == 4) {
      console::Line("     ");
      console::Line("     Iteration Number" + FormatInt(pass, 4) + "     with the Use of " +
                    FormatInt(fit.rows_in_use, 5) + " from" + FormatInt(n_obs, 5) +
                    (ranges ? "  laser Observ." : "  optical Observ."));
      if (ranges) {
        console::Line("     the Values for resulting Residuals in metr :");
        console::Line("         from " + FormatFixed(fit.first_min, 12, 2) + "  to " +
                      FormatFixed(fit.first_max, 12, 2));
        console::Line(indent + "standard deviation   - " + FormatFixed(fit.sigma, 12, 3) +
                      "  in metr");
      } else {
        console::Line("     the Values for resulting Residuals in ArcSec :");
        console::Line("      alfa   -" + FormatFixed(fit.first_min, 10, 2) + " : " +
                      FormatFixed(fit.first_max, 10, 2) + "     delta   -" +
                      FormatFixed(fit.second_min, 10, 2) + " : " +
                      FormatFixed(fit.second_max, 10, 2));
        console::Line(indent + "standard deviation   -" + FormatFixed(fit.sigma, 11, 3) +
                      "  in  ArcSec");
      }
      console::Line("");
    }
    TextWriter summary;
    for (const std::string& l2 : FormatResidualSummary(ranges, m, fit.mean, fit.sigma)) {
      summary.Line(l2);
    }
    summary.Commit(kResidualSummaryName);
  }

  TheoryDataFile out = data;
  ImprovedSet set;
  set.pass = pass;
  set.parameters = q;
  set.elements = improved;
  set.reflectance = reflectance;
  out.improved = set;
  WriteTheoryDataFile(satellite.code, out);

  const double e_base = data.parameters[parameter::kEccentricity],
               e_improved = q[parameter::kEccentricity];
  const double lo = std::min(e_base, e_improved);
  const double rel = lo == 0.0 ? 0.5 : std::fabs(e_improved - e_base) / lo;
  if (rel > 0.17) {
    report.push_back(" ");
    report.push_back(" difference between two Elements systems is too large");
    report.push_back("     please  come back  to programm  Zelmor");
    report.push_back("");
  }
  commit_report();
}

}  // namespace zelmor::improve
