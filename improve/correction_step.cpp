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
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "improve/least_squares.h"
#include "improve/report_lines.h"
#include "improve/working_satellite.h"
#include "orbitlib/eccentricity_series.h"
#include "orbitlib/intermediate_orbit.h"

namespace zelmor::improve {
namespace {

constexpr double kInclinationLimit = Single(1.67f);
static_assert(Bits(kInclinationLimit) == 0x3ffab851e0000000);
// Added to the printed ends of the interval, days, so that a time on a hundredth is not cut below.
constexpr double kPrintedTimeGuard = Single(1e-8f);
static_assert(Bits(kPrintedTimeGuard) == 0x3e45798ee0000000);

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

// `s` with the parameter `p` solved for or not, its counts following.
Selection WithParameter(Selection s, Parameter p, bool solved) {
  int& flag = s.flags[static_cast<std::size_t>(p)];
  if ((flag != 0) == solved) return s;
  flag = solved ? 1 : 0;
  s.solved += solved ? 1 : -1;
  s.dropped -= solved ? 1 : -1;
  return s;
}

// The acceleration of a fit that solved for it: `drift` in force plus the correction, and the
// formal error of the correction.
HeldAcceleration AccelerationOf(const FitResult& fit, double drift) {
  constexpr std::size_t a = static_cast<std::size_t>(Parameter::kAcceleration);
  return {drift + fit.solution.corrections[a], FormalError(fit, a)};
}

const char* OutcomeText(CorrectionOutcome outcome) {
  switch (outcome) {
    case CorrectionOutcome::kNoVectorResiduals:
      return " no vector residuals in Derv.tmp: the elements are kept";
    case CorrectionOutcome::kTooFewResiduals:
      return " fewer than 2 residuals in Derv.tmp: the elements are kept";
    case CorrectionOutcome::kNotAnOrbit:
      return " the corrected elements are not an orbit: the elements are kept";
    case CorrectionOutcome::kSolved:
      break;
  }
  return "";
}

// The print file of the passes 1 to 4, Zelmor6<pass>.PRT; other passes print none. It is emptied
// before the residuals are read, so that a step that fails leaves no report of an earlier run.
class PassReport {
 public:
  explicit PassReport(int pass)
      : reporting_(pass >= 1 && pass <= 4), name_("Zelmor6" + std::to_string(pass) + ".PRT") {
    if (reporting_) ReplaceFile(name_, "");
  }
  std::vector<std::string>& lines() { return lines_; }
  void Commit() const {
    if (!reporting_) return;
    TextWriter w;
    for (const std::string& l : lines_) w.Line(l);
    w.Commit(name_);
  }

 private:
  bool reporting_;
  std::string name_;
  std::vector<std::string> lines_;
};

void ReportResidualCheck(const ResidualCheck& check, int kind, int pass, int rows,
                         std::vector<std::string>& report) {
  if (kind != -1) {
    Line(report, PreFitLines(kind == 1, rows, check.statistics.mean, check.statistics.rms));
    return;
  }
  const int nv = check.vectors;
  report.push_back(VectorStatisticsLine("mean values of residuals for", nv, check.mean_position,
                                        check.mean_velocity, false));
  console::Line("     ");
  console::Line("     iteration" + FormatInt(pass, 3) + std::string(32, ' ') +
                "   position       velosity");
  console::Line(VectorStatisticsLine("mean values of residuals for", nv, check.mean_position,
                                     check.mean_velocity, true));
  report.push_back(VectorStatisticsLine("root mean square  evaluation", nv, check.rms_position,
                                        check.rms_velocity, false));
  console::Line(VectorStatisticsLine("root mean square  evaluation", nv, check.rms_position,
                                     check.rms_velocity, true));
}

void ReportFit(const FitResult& fit, std::vector<std::string>& report) {
  for (const FitEvent& e : fit.events) {
    if (e.excluded) {
      report.push_back(ExclusionLine(e));
    } else {
      Line(report, SolutionLines(e.solution, true));
    }
  }
}

// Why the acceleration was not solved for, in revolutions a day squared as the report prints it;
// the lines fit the driver's window.
std::vector<std::string> HeldAccelerationLines(const HeldAcceleration& held) {
  return {"     the acceleration is held: its value" +
              FormatScientific(held.value / kTwoPi, 10, 2) + " +-" +
              FormatScientific(held.error / kTwoPi, 9, 2) + " rev/day^2",
          "     is under three errors: these vectors do not determine it"};
}

// Why the reflectance coefficient was solved for, and the acceleration held when it was, in the
// units and the width of the lines above.
std::vector<std::string> RangeParameterLines(const RangeParameters& r) {
  std::vector<std::string> lines = {
      "     the ranges determine the reflectance coefficient:" + FormatFixed(r.reflectance, 9, 4) +
          " +-" + FormatFixed(r.reflectance_error, 7, 4),
      "     three errors or more from the theory's" + FormatFixed(r.built, 8, 4) +
          ": it is solved for too"};
  if (r.held) {
    lines.push_back("     the acceleration is held at" + FormatScientific(*r.held / kTwoPi, 10, 2) +
                    " rev/day^2: with the coefficient");
    lines.push_back("     its value" + FormatScientific(r.acceleration.value / kTwoPi, 10, 2) +
                    " +-" + FormatScientific(r.acceleration.error / kTwoPi, 9, 2) +
                    " is under three errors");
  }
  return lines;
}

std::vector<std::string> ElementLines(const std::string& name, const Correction& c) {
  const TheoryElements& improved = c.improved.elements;
  const double deg = 180.0 / kPi;
  return {"      Satellite  " + name,
          "      Middle Elements of Orbit :",
          "         Epoch          " + FormatFixed(improved.epoch_mjd, 14, 7),
          "     Argument of Perigei" + FormatFixed(improved.perigee * deg, 14, 7) +
              FormatFixed(c.rates[1] * kSecondsPerDay * deg, 14, 7),
          "     the Ascending Node " + FormatFixed(improved.node * deg, 14, 7) +
              FormatFixed(c.rates[2] * kSecondsPerDay * deg, 14, 7),
          "     Inclination        " + FormatFixed(c.inclination * deg, 14, 7),
          "     Eccentricity       " + FormatFixed(c.eccentricity, 16, 9),
          "     Mean Anomaly       " + FormatFixed(improved.mean_anomaly / kTwoPi, 16, 9),
          "     Mean Motion        " + FormatFixed(improved.mean_motion, 16, 9) + " " +
              FormatScientific(improved.drift / kTwoPi, 11, 3)};
}

std::string UseLine(const std::string& lead, const FitResult& fit, int observations, bool ranges) {
  return lead + FormatInt(ObservationsInUse(fit, ranges), 5) + " from" +
         FormatInt(observations, 5) + (ranges ? " laser Observ." : " optical Observ.");
}

// The statistics of the fit to angles or ranges for the report.
std::vector<std::string> FitStatisticsLines(const CorrectionInput& in, const FitResult& fit) {
  const bool ranges = in.satellite.kind == 1;
  const int m = static_cast<int>(in.rows.size());
  const double t_first = in.rows.empty() ? 0.0 : in.rows.front().time;
  const double t_last = in.rows.empty() ? 0.0 : in.rows.back().time;
  const double tA = t_first + kPrintedTimeGuard, tB = t_last + kPrintedTimeGuard;
  std::vector<std::string> stats = {
      " a System of Orbits Parameters is obtained",
      "          Iteration Number" + FormatInt(in.iteration.pass, 4),
      UseLine(" with the Use of ", fit, ranges ? m : m / 2, ranges),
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
    Line(stats, AngleResidualLines(fit));
  }
  stats.push_back("");
  return stats;
}

// The statistics of the fit on the console, in the first and the fourth pass.
void ShowFitStatistics(const CorrectionInput& in, const FitResult& fit) {
  const bool ranges = in.satellite.kind == 1;
  const int m = static_cast<int>(in.rows.size());
  const std::string indent(15, ' ');
  console::Line("     ");
  console::Line(
      UseLine("     Iteration Number" + FormatInt(in.iteration.pass, 4) + "   with the Use of ",
              fit, ranges ? m : m / 2, ranges));
  if (ranges) {
    console::Line("     the Values for resulting Residuals in metr :");
    console::Line("         from " + FormatFixed(fit.first_min, 12, 2) + "  to " +
                  FormatFixed(fit.first_max, 12, 2));
    console::Line(indent + "standard deviation   - " + FormatFixed(fit.sigma, 12, 3) + "  in metr");
  } else {
    console::Line("     the Values for resulting Residuals in ArcSec :");
    console::Line("      alfa   -" + FormatFixed(fit.first_min, 10, 2) + " : " +
                  FormatFixed(fit.first_max, 10, 2) + "     delta   -" +
                  FormatFixed(fit.second_min, 10, 2) + " : " + FormatFixed(fit.second_max, 10, 2));
    console::Line(indent + "standard deviation   -" + FormatFixed(fit.sigma, 11, 3) +
                  "  in  ArcSec");
  }
  console::Line("");
}

// The files of a solved step in their order: the residual summary of angles and ranges, the
// theory data file with the corrected set and the report, which warns when the eccentricity of
// the corrected set is far from the theory's.
void WriteCorrection(const CorrectionInput& in, const Correction& c, PassReport& report) {
  Line(report.lines(), ElementLines(in.data.name, c));
  if (in.satellite.kind == 0 || in.satellite.kind == 1) {
    Line(report.lines(), FitStatisticsLines(in, c.fit));
    if (in.iteration.pass == 1 || in.iteration.pass == 4) ShowFitStatistics(in, c.fit);
    TextWriter summary;
    for (const std::string& l : FormatResidualSummary(
             in.satellite.kind == 1, static_cast<int>(in.rows.size()), c.fit.mean, c.fit.sigma)) {
      summary.Line(l);
    }
    summary.Commit(kResidualSummaryName);
  }

  TheoryDataFile out = in.data;
  out.improved = c.improved;
  WriteTheoryDataFile(in.satellite.code, out);

  const double e_base = in.data.parameters[parameter::kEccentricity],
               e_improved = c.improved.parameters[parameter::kEccentricity];
  const double lo = std::min(e_base, e_improved);
  const double rel = lo == 0.0 ? 0.5 : std::fabs(e_improved - e_base) / lo;
  if (rel > 0.17) {
    report.lines().push_back(" ");
    report.lines().push_back(" difference between two Elements systems is too large");
    report.lines().push_back("     please  come back  to programm  Zelmor");
    report.lines().push_back("");
  }
  report.Commit();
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

ResidualCheck CheckResiduals(int kind, const std::vector<DerivativeRecord>& rows) {
  ResidualCheck check;
  const int m = static_cast<int>(rows.size());
  if (kind != -1) {
    if (m < 2) {
      check.outcome = CorrectionOutcome::kTooFewResiduals;
    } else {
      check.statistics = PreFit(rows);
    }
    return check;
  }
  const int nv = m / 6;
  check.vectors = nv;
  if (nv < 1) {
    check.outcome = CorrectionOutcome::kNoVectorResiduals;
    return check;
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
  check.mean_position = mean_p;
  check.mean_velocity = mean_v;
  check.rms_position = std::sqrt(qp / div);
  check.rms_velocity = std::sqrt(qv / div);
  return check;
}

Selection ChooseParameters(int kind, bool mean_anomaly_only,
                           const std::optional<ParameterSelectionRead>& chosen) {
  if (mean_anomaly_only) return Selection::MeanAnomalyOnly();
  Selection selection = Selection::Defaults(kind);
  if (!chosen) return selection;
  for (std::size_t j = 0; j < chosen->flags.size(); ++j) selection.flags[j] = chosen->flags[j];
  if (chosen->Complete()) {
    selection.chosen = true;
    selection.solved = 0;
    for (int f : selection.flags) selection.solved += f == 1 ? 1 : 0;
    selection.dropped = kParameterCount - selection.solved;
  }
  return selection;
}

std::optional<HeldAcceleration> UndeterminedAcceleration(const FitResult& fit, double drift) {
  if (fit.selection.flags[static_cast<std::size_t>(Parameter::kAcceleration)] == 0) {
    return std::nullopt;
  }
  const HeldAcceleration held = AccelerationOf(fit, drift);
  if (!(std::fabs(held.value) < kDeterminedAcceleration * held.error)) return std::nullopt;
  return held;
}

// The theory's radiation pressure is that of the default coefficient, 0.001 m^2/kg. A satellite's
// own area, mass and reflectivity give more or less (LAGEOS three quarters of it, Etalon a quarter
// more, Ajisai five times), and the default fit to ranges leaves the difference to the elements
// and the acceleration, which grown with the square of the time carries it into every
// prediction. A fit of all eight that gives a parameter up (a theory without radiation pressure
// has no partials of the coefficient) decides nothing. The coefficient is judged by its whole
// departure from the theory's, so that the passes after the one that moved it keep it solved for.
std::optional<RangeChoice> ChooseRangeParameters(const std::vector<DerivativeRecord>& rows,
                                                 const RangeValues& values,
                                                 const Selection& selection,
                                                 double inclination_limit) {
  if (selection.chosen || selection.flags != Selection::Defaults(1).flags) return std::nullopt;
  constexpr std::size_t r = static_cast<std::size_t>(Parameter::kReflectance);
  const FitResult all = FitParameters(rows, WithParameter(selection, Parameter::kReflectance, true),
                                      1, inclination_limit);
  if (all.selection.solved != kParameterCount) return std::nullopt;
  RangeParameters why;
  why.built = values.built_reflectance;
  why.reflectance = values.reflectance + all.solution.corrections[r];
  why.reflectance_error = FormalError(all, r);
  if (!(std::fabs(why.reflectance - why.built) >= kDeterminedAcceleration * why.reflectance_error))
    return std::nullopt;
  // No surface pulls the satellite towards the Sun: a coefficient below zero is something else
  // that the fit put there.
  if (!(why.reflectance > 0.0)) return std::nullopt;
  why.acceleration = AccelerationOf(all, values.drift);
  if (!UndeterminedAcceleration(all, values.drift)) return RangeChoice{why, all};
  const double correction = why.acceleration.value - values.drift;
  why.held =
      std::fabs(correction) < kDeterminedAcceleration * why.acceleration.error ? values.drift : 0.0;
  // Held at another value than the one in force, the rows are those of the held value.
  constexpr std::size_t a = static_cast<std::size_t>(Parameter::kAcceleration);
  const Selection without = WithParameter(all.selection, Parameter::kAcceleration, false);
  const double moved = (*why.held - values.drift) / kParameterScales[a];
  std::optional<std::vector<DerivativeRecord>> held_rows;
  if (moved != 0.0) {
    held_rows = rows;
    for (DerivativeRecord& row : *held_rows) row.residual -= row.partials[a] * moved;
  }
  RangeChoice choice{why,
                     FitParameters(held_rows ? *held_rows : rows, without, 1, inclination_limit)};
  // The coefficient told is the one solved for, as the accuracy table gives it.
  choice.why.reflectance = values.reflectance + choice.fit.solution.corrections[r];
  choice.why.reflectance_error = FormalError(choice.fit, r);
  return choice;
}

Correction ComputeCorrection(const CorrectionInput& in, const Selection& selection) {
  const int kind = in.satellite.kind, pass = in.iteration.pass;
  const TheoryDataFile& data = in.data;
  Correction c;
  c.fit = FitParameters(in.rows, selection, kind, kInclinationLimit);
  // The acceleration grows with the square of the time from the epoch: one that the vectors of a
  // start (a day of them, typically) do not determine would carry its error into every
  // prediction and into the fits that follow, which for angles do not solve for it. Unless the
  // operator asked for it, the pass solves the other parameters again and the acceleration stays
  // as it stood.
  const double span = in.rows.back().time - in.rows.front().time;
  if (kind == -1 && span < kShortVectorArc && !selection.chosen) {
    c.held = UndeterminedAcceleration(c.fit, data.CurrentElements().drift);
    if (c.held) {
      c.fit =
          FitParameters(in.rows, WithParameter(c.fit.selection, Parameter::kAcceleration, false),
                        kind, kInclinationLimit);
    }
  }
  // Also in the first pass, however far off: a pass that solved for the acceleration would leave
  // it to the passes after it, which hold it as it stands.
  if (kind == 1) {
    const RangeValues values{data.reflectance, data.CurrentReflectance(),
                             data.CurrentElements().drift};
    if (std::optional<RangeChoice> r =
            ChooseRangeParameters(in.rows, values, selection, kInclinationLimit)) {
      c.range_parameters = r->why;
      c.fit = std::move(r->fit);
    }
  }
  const auto& x = c.fit.solution.corrections;

  double drift = data.CurrentElements().drift + x[6];
  if (c.range_parameters && c.range_parameters->held) drift = *c.range_parameters->held;
  // Twenty or more rows moved by five sigma in the first pass mean that the start was far off:
  // the drift is not yet determined then. Later passes keep what they solve.
  if (kind == 1 && pass == 1 && c.fit.large_changes >= 20) drift = 0.0;
  const double reflectance = data.CurrentReflectance() + x[7];
  const CorrectedValues z = CorrectMeanValues(in.iteration, x);
  const orbitlib::ShapeElements shape = {z.eccentricity, z.inclination};
  const double n = z.mean_motion;
  const double l = z.angles[0], g = z.angles[1], h = z.angles[2];
  bool sound = n > 0.0 && shape.eccentricity < 1.0 && Finite(drift) && Finite(reflectance) &&
               Finite(n) && Finite(l) && Finite(g) && Finite(h) &&
               Finite(shape.inclination_degrees);

  TheoryParameters q = data.improved ? data.improved->parameters : data.parameters;
  if (sound) {
    using namespace orbitlib::series;
    const TheoryParameters& p = data.parameters;
    const orbitlib::ConstantsOfMotion alpha =
        orbitlib::MeanMotionToAxis(p, n, shape.eccentricity, shape.inclination_degrees);
    q = orbitlib::WithConstants(q, alpha);
    const orbitlib::SeriesVector s = orbitlib::BuildEccentricitySeries(p, alpha).s;
    c.eccentricity = s[kEccentricity];
    double ci = std::sqrt(1.0 - s[kSinInclination] * s[kSinInclination]);
    if (s[kCosInclination] < 0.0) ci = -ci;
    c.inclination = std::atan2(s[kSinInclination], ci);
    c.rates = {s[kMeanAnomalyRate], s[kPerigeeRate], s[kNodeRate]};
    for (double v : q) sound = sound && Finite(v);
    sound = sound && Finite(c.eccentricity) && Finite(c.inclination) && c.rates[0] > 0.0 &&
            Finite(c.rates[1]) && Finite(c.rates[2]) && c.eccentricity < 1.0;
  }
  if (!sound) return c;

  TheoryElements& improved = c.improved.elements;
  improved.epoch_mjd = in.iteration.epoch_mjd;
  improved.mean_motion = c.rates[0] * kSecondsPerDay / kTwoPi;
  improved.perigee = std::fmod(g - kPi / 2.0, kTwoPi);
  improved.node = std::fmod(h + kPi / 2.0, kTwoPi);
  improved.mean_anomaly = l;
  improved.drift = drift;
  c.improved.pass = pass;
  c.improved.parameters = q;
  c.improved.reflectance = reflectance;
  c.outcome = CorrectionOutcome::kSolved;
  return c;
}

void RunCorrectionStep() {
  const WorkingSatellite working = ReadWorkingSatellite();
  const IterationResult iteration = ReadIterationResult();
  PassReport report(iteration.pass);
  const CorrectionInput in{working.number, working.data, iteration, ReadDerivativeFile()};

  const ResidualCheck check = CheckResiduals(in.satellite.kind, in.rows);
  if (check.outcome != CorrectionOutcome::kSolved) {
    report.Commit();
    throw Stop(OutcomeText(check.outcome));
  }
  ReportResidualCheck(check, in.satellite.kind, iteration.pass, static_cast<int>(in.rows.size()),
                      report.lines());

  // The selection file is read only when the rows allow more than the mean anomaly, and a
  // complete one is used once.
  const bool mean_anomaly_only =
      FitsMeanAnomalyOnly(in.rows, in.data.CurrentElements().mean_motion);
  const std::optional<ParameterSelectionRead> chosen =
      mean_anomaly_only ? std::nullopt : ReadParameterSelection();
  const Selection selection = ChooseParameters(in.satellite.kind, mean_anomaly_only, chosen);
  if (chosen && chosen->Complete()) RemoveFile(kParameterSelectionName);

  const Correction correction = ComputeCorrection(in, selection);
  ReportFit(correction.fit, report.lines());
  std::vector<std::string> rule_lines;
  if (correction.held) rule_lines = HeldAccelerationLines(*correction.held);
  if (correction.range_parameters) rule_lines = RangeParameterLines(*correction.range_parameters);
  for (const std::string& l : rule_lines) {
    report.lines().push_back(l);
    console::Line(l);
  }
  if (correction.outcome != CorrectionOutcome::kSolved) {
    report.Commit();
    throw Stop(OutcomeText(correction.outcome));
  }
  WriteCorrection(in, correction, report);
}

}  // namespace zelmor::improve
