#include "improve/improvement_pass.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/earth_model.h"
#include "common/earth_rotation.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "improve/report_lines.h"
#include "improve/working_satellite.h"
#include "orbitlib/eccentricity_series.h"
#include "orbitlib/integration.h"
#include "orbitlib/motion_file.h"
#include "orbitlib/position.h"
#include "orbitlib/reduction.h"

namespace zelmor::improve {
namespace {

using orbitlib::MeanState;
using orbitlib::operator+;
using orbitlib::operator-;
using orbitlib::operator*;
using orbitlib::Triple;
using orbitlib::Vector3;

// Arcseconds a radian as the residuals of the angles have always been scaled: 95 units of the last
// place below 648000/pi, kept so that the stored residuals stay as they were.
constexpr double kArcseconds = 206264.8062470936;
// The speed of light and the Earth's rotation as the reduction of the observations holds them,
// in single precision.
constexpr double kLightKmPerSecond = Single(299792.458f);
static_assert(Bits(kLightKmPerSecond) == 0x41124c41e0000000);
constexpr double kEarthRotation = kGrs80EarthRotationSingle;
// sin of the obliquity 23.44125 degrees as a single-precision value, 23.44124984741211.
constexpr double kObliquitySine = 0.3978085211060575;
// The unit of the acceleration's solution, rad/day^2.
constexpr double kAccelerationUnit = 1e-8;

// The six mean values of an element set: n (rad/s), e, i (degrees), l, g, h (radians).
struct MeanValues {
  double n, e, i;
  Triple angles;
};

MeanValues ValuesOf(const orbitlib::SeriesVector& s, const Triple& angles) {
  using namespace orbitlib::series;
  double ci = std::sqrt(1.0 - s[kSinInclination] * s[kSinInclination]);
  if (s[kCosInclination] < 0.0) ci = -ci;
  return {s[kKeplerMeanMotion], s[kEccentricity], std::atan2(s[kSinInclination], ci) * 180.0 / kPi,
          angles};
}

// The momenta of the intermediate orbit of n, e, i.
Triple MomentaOf(const TheoryParameters& p, double n, double e, double i) {
  const orbitlib::ConstantsOfMotion a = orbitlib::MeanMotionToAxis(p, n, e, i);
  return orbitlib::BuildEccentricitySeries(p, a).momenta;
}

// What the pass reads: the time offsets, the working satellite, the number of the pass, the
// observations, the Earth rotation table for vectors, and the theory's motion.
struct PassInput {
  TimeOffsetTable offsets;
  WorkingSatellite working;
  int pass;
  std::vector<ObservationRecord> records;
  EarthRotationTable earth_rotation;
  orbitlib::IntegrationSetup setup;
  orbitlib::MeanMotion motion;
};

enum class PassOutcome {
  kComputed,             ///< every observation has its rows
  kTooLongInterval,      ///< the first observation is over 10000 days from the epoch
  kBeforeTheSpan,        ///< an observation before the start of the integrated span
  kBeforeTheComparison,  ///< an observation before the first day of the comparison states
};

// The mean state at the day of the first observation in use, its six mean values and the
// spacing (days) of the integration over the observations.
struct PassStart {
  PassOutcome outcome = PassOutcome::kComputed;
  MeanState state;
  MeanValues values{};
  double spacing = 1.0;
};

// The residual rows of the pass and, in the fourth pass, the lines of its print file.
struct PassResiduals {
  PassOutcome outcome = PassOutcome::kComputed;
  std::vector<DerivativeRecord> rows;
  std::vector<std::string> print;
};

// The nine states whose differences give the sensitivities: 0-5 the mean values raised one at a
// time, 6 the nominal state, 7 the nominal state under a larger radiation pressure, 8 the nominal
// state again, integrated like 7.
struct ComparisonStates {
  std::array<MeanState, 9> states;
};

class ComparisonDay {
 public:
  ComparisonDay(const orbitlib::MeanMotion& motion, ComparisonStates start, double pressure_factor)
      : motion_(motion), end_(start), pressure_factor_(pressure_factor) {}

  // The nine states at `t`, advancing by whole days as far as `t` needs; nothing for a time
  // before the first day.
  std::optional<ComparisonStates> At(double t) {
    if (!started_ || t > end_.states[0].time.mjd) {
      do Advance();
      while (t > end_.states[0].time.mjd);
    }
    if (t < start_.states[0].time.mjd) return std::nullopt;
    const double f =
        (t - start_.states[0].time.mjd) / (end_.states[0].time.mjd - start_.states[0].time.mjd);
    ComparisonStates out;
    for (std::size_t k = 0; k < 9; ++k) {
      const MeanState& a = start_.states[k];
      const MeanState& b = end_.states[k];
      out.states[k] = {
          {t}, a.angles + f * (b.angles - a.angles), a.momenta + f * (b.momenta - a.momenta)};
    }
    return out;
  }

 private:
  void Advance() {
    started_ = true;
    start_ = end_;
    for (std::size_t k = 0; k < 7; ++k)
      end_.states[k] = motion_.EulerStep(start_.states[k], kSecondsPerDay);
    end_.states[8] = motion_.Step(start_.states[8], kSecondsPerDay);
    end_.states[7] = motion_.Step(start_.states[7], kSecondsPerDay, pressure_factor_);
  }

  const orbitlib::MeanMotion& motion_;
  ComparisonStates start_, end_;
  double pressure_factor_;
  bool started_ = false;
};

// The cubic of the mean state over three steps of `spacing` days from the current state.
class ObservationSpan {
 public:
  ObservationSpan(const orbitlib::MeanMotion& motion, MeanState start, double spacing)
      : motion_(motion),
        current_(start),
        spacing_(spacing),
        weights_(orbitlib::CubicWeightsFor(spacing)) {}

  // The piece that covers `t`; nothing for a time before the span.
  const orbitlib::MotionPiece* Covering(double t) {
    if (t < current_.time.mjd && !piece_) return nullptr;
    while (!piece_ || t > piece_->end.mjd) {
      std::array<MeanState, 4> nodes;
      nodes[0] = current_;
      for (int i = 1; i < 4; ++i)
        nodes[i] = current_ = motion_.Step(current_, spacing_ * kSecondsPerDay);
      piece_ = orbitlib::FitPiece(weights_, nodes);
    }
    if (t < piece_->start.mjd) return nullptr;
    return &*piece_;
  }

 private:
  const orbitlib::MeanMotion& motion_;
  MeanState current_;
  double spacing_;
  orbitlib::CubicWeights weights_;
  std::optional<orbitlib::MotionPiece> piece_;
};

Vector3 PositionOf(const TheoryParameters& q, const orbitlib::LinearTheory& linear,
                   const MeanState& s) {
  return orbitlib::ElementsToPosition(orbitlib::WithConstants(q, linear.Constants(s.momenta)),
                                      s.angles);
}

orbitlib::PositionVelocity StateOf(const TheoryParameters& q, const orbitlib::LinearTheory& linear,
                                   const MeanState& s) {
  return orbitlib::ComputePositionVelocity(orbitlib::WithConstants(q, linear.Constants(s.momenta)),
                                           s.angles);
}

// Right ascension in [0, 2 pi) and declination of a direction.
struct Direction {
  double ra, dec, cos_dec;
};
Direction DirectionOf(const Vector3& w) {
  const double len = w.Norm();
  const double sd = w.z / len, cd = std::sqrt(1.0 - sd * sd);
  double ra = std::atan2(w.y / (len * cd), w.x / (len * cd));
  if (ra < 0.0) ra += kTwoPi;
  return {ra, std::atan2(sd, cd), cd};
}

double SeamDifference(double d) {
  if (d < -3.0) d += kTwoPi;
  if (d > 3.0) d -= kTwoPi;
  return d;
}

// What the empirical acceleration of the mean anomaly, raised by one unit of its solution, does to
// the theory: the momenta drift, the semi-major axis following the changing mean motion, and the
// angles gain the integral of the rates that follow the momenta. Besides the quadratic term of the
// mean anomaly the orbit's height changes and the perigee and the node move with it; a sensitivity
// of the mean anomaly alone misses that, most of all in ranges to a high orbit.
struct AccelerationShift {
  Triple momentum_rates;       ///< per second
  Triple angle_accelerations;  ///< rad/s^2
};

AccelerationShift AccelerationShiftOf(const orbitlib::LinearTheory& linear,
                                      const TheoryParameters& base) {
  const Triple rates =
      orbitlib::ElementRates(kAccelerationUnit, base, linear.reference.momenta).momentum_rates;
  AccelerationShift shift{rates, {}};
  for (int i = 0; i < 3; ++i) {
    for (int q = 0; q < 3; ++q)
      shift.angle_accelerations[i] += linear.angle_rates[i][q + 1] * rates[q];
  }
  return shift;
}

MeanState Accelerated(MeanState s, const AccelerationShift& shift, double seconds) {
  s.momenta = s.momenta + seconds * shift.momentum_rates;
  s.angles = s.angles + (0.5 * seconds * seconds) * shift.angle_accelerations;
  return s;
}

std::array<double, 6> EarthFixed(const orbitlib::PositionVelocity& pv, double sS, double cS) {
  const Vector3& r = pv.position;
  const Vector3& v = pv.velocity;
  const double x = r.x * cS + r.y * sS, y = -r.x * sS + r.y * cS;
  return {1000.0 * x,
          1000.0 * y,
          1000.0 * r.z,
          1000.0 * (v.x * cS + v.y * sS + kEarthRotation * y),
          1000.0 * (-v.x * sS + v.y * cS - kEarthRotation * x),
          1000.0 * v.z};
}

std::string PrintLineAngles(int number, const ObservationRecord& r, double u, double ra_res,
                            double dec_res, double longitude) {
  return " " + FormatInt(number, 4) + FormatInt(r.station_number, 8) + " " + DayAndTime(u) +
         FormatFixed(ra_res, 11, 2) + FormatFixed(dec_res, 11, 2) + FormatFixed(longitude, 13, 3);
}

// The observation's computed state: the state at the time the light left the satellite with the
// record's short-periodic differences, the line of sight from the station (km) and the sine of
// its elevation; and the comparison states at the observation's time.
struct ObservationState {
  const ObservationRecord& record;
  Vector3 station;
  ComparisonStates comparison;
  MeanState accelerated;
  orbitlib::PositionVelocity pv;
  Vector3 rho;
  double distance = 0.0, sin_elevation = 0.0;
};

ObservationState Observe(const PassInput& in, const orbitlib::MotionPiece& piece,
                         const ObservationRecord& r, double t, ComparisonStates cmp,
                         MeanState accelerated) {
  const int kind = in.working.number.kind;
  ObservationState o{r,   {r.station[0] * 0.001, r.station[1] * 0.001, r.station[2] * 0.001},
                     cmp, accelerated,
                     {},  {}};
  double d = 0.0;
  for (int k = 0; k < (kind == 0 ? 2 : 1); ++k) {
    double tl = t - d / kLightKmPerSecond / kSecondsPerDay;
    if (tl < piece.start.mjd) tl = piece.start.mjd;
    MeanState s = piece.At({tl});
    s.momenta = s.momenta + Triple{r.momentum_differences[0], r.momentum_differences[1],
                                   r.momentum_differences[2]};
    s.angles =
        s.angles + Triple{r.angle_differences[0], r.angle_differences[1], r.angle_differences[2]};
    o.pv = StateOf(in.setup.current, in.setup.linear, s);
    if (kind != -1) {
      o.rho = o.pv.position - o.station;
      d = o.rho.Norm();
      o.sin_elevation = orbitlib::ElevationSine(o.station, o.rho, d);
    }
  }
  o.distance = d;
  return o;
}

// The right ascension and declination rows of an optical observation.
std::array<DerivativeRecord, 2> AngleRows(const PassInput& in, const ObservationState& o) {
  const TheoryParameters& q = in.setup.current;
  const orbitlib::LinearTheory& linear = in.setup.linear;
  const ObservationRecord& r = o.record;
  const Vector3& rho = o.rho;
  const double jd = r.time + kMjdToJulianDate;
  const orbitlib::Nutation nut = orbitlib::ComputeNutation(jd);
  const double s = nut.longitude * kObliquitySine;
  const orbitlib::Matrix3 precession =
      orbitlib::PrecessionMatrix(jd, r.measurement[0] + kMjdToJulianDate);
  const Vector3 rotated = {rho.x + s * rho.z, rho.y + nut.obliquity * rho.z,
                           rho.z - s * rho.x - nut.obliquity * rho.y};
  const Direction computed = DirectionOf(precession * rotated);
  std::array<Direction, 9> dirs;
  for (std::size_t k = 0; k < 9; ++k) {
    dirs[k] = DirectionOf(precession * (PositionOf(q, linear, o.comparison.states[k]) - o.station));
  }
  const double cd9 = dirs[8].cos_dec;
  DerivativeRecord ra_row{r.time, 0.0, {}}, dec_row{r.time, 0.0, {}};
  ra_row.residual = kArcseconds * SeamDifference(r.measurement[1] - computed.ra) * computed.cos_dec;
  dec_row.residual = kArcseconds * (r.measurement[2] - computed.dec);
  for (std::size_t k = 0; k < 6; ++k) {
    ra_row.partials[k] = kArcseconds * SeamDifference(dirs[k].ra - dirs[6].ra) * cd9;
    dec_row.partials[k] = kArcseconds * (dirs[k].dec - dirs[6].dec);
  }
  ra_row.partials[7] = kArcseconds * SeamDifference(dirs[7].ra - dirs[8].ra) * cd9;
  dec_row.partials[7] = kArcseconds * (dirs[7].dec - dirs[8].dec);
  const Direction faster =
      DirectionOf(precession * (PositionOf(q, linear, o.accelerated) - o.station));
  ra_row.partials[6] = kArcseconds * SeamDifference(faster.ra - dirs[6].ra) * cd9;
  dec_row.partials[6] = kArcseconds * (faster.dec - dirs[6].dec);
  return {ra_row, dec_row};
}

// The longitude (degrees) under the satellite for the print file.
double PrintedLongitude(const orbitlib::PositionVelocity& pv, double mjd) {
  double longitude = std::atan2(pv.position.y, pv.position.x) * 180.0 / kPi -
                     std::fmod((mjd - 33282.0) * 360.98564734598 + 100.0755417, 360.0);
  for (int k = 0; k < 2 && longitude < 0.0; ++k) longitude += 360.0;
  if (longitude > 360.0) longitude -= 360.0;
  return longitude;
}

// The row of a laser range, the tropospheric delay taken off.
DerivativeRecord RangeRow(const PassInput& in, const ObservationState& o) {
  const TheoryParameters& q = in.setup.current;
  const orbitlib::LinearTheory& linear = in.setup.linear;
  const ObservationRecord& r = o.record;
  const orbitlib::MeteoData meteo = orbitlib::UnpackMeteoData(r.measurement[1], r.measurement[2]);
  const double delay = orbitlib::TroposphericRangeCorrection(meteo, o.sin_elevation);
  std::array<double, 9> range;
  for (std::size_t k = 0; k < 9; ++k) {
    range[k] = 1000.0 * (PositionOf(q, linear, o.comparison.states[k]) - o.station).Norm();
  }
  DerivativeRecord row{r.time, r.measurement[0] - 1000.0 * o.distance - delay, {}};
  for (std::size_t k = 0; k < 6; ++k) row.partials[k] = range[k] - range[6];
  row.partials[7] = range[7] - range[8];
  row.partials[6] = 1000.0 * (PositionOf(q, linear, o.accelerated) - o.station).Norm() - range[6];
  return row;
}

// The six rows of a state vector, position and velocity, in the Earth-fixed frame.
std::array<DerivativeRecord, 6> VectorRows(const PassInput& in, const ObservationState& o) {
  const TheoryParameters& q = in.setup.current;
  const orbitlib::LinearTheory& linear = in.setup.linear;
  const ObservationRecord& r = o.record;
  // The vectors' Earth-fixed frame turns by the sidereal angle of UT1 at their UTC epoch, as
  // the import turns the stations; their pole is the one they were given about.
  const EarthOrientation ut1 = in.earth_rotation.At(UniversalTime{r.time}).orientation;
  const double theta = GreenwichSiderealAngle(r.time - ut1.utc_minus_ut1_days);
  const double sS = std::sin(theta), cS = std::cos(theta);
  const std::array<double, 6> computed = EarthFixed(o.pv, sS, cS);
  std::array<std::array<double, 6>, 9> fixed;
  for (std::size_t k = 0; k < 9; ++k) {
    fixed[k] = EarthFixed(StateOf(q, linear, o.comparison.states[k]), sS, cS);
  }
  const std::array<double, 6> faster = EarthFixed(StateOf(q, linear, o.accelerated), sS, cS);
  const std::array<double, 6> observed = {r.measurement[0], r.measurement[1], r.measurement[2],
                                          r.station[0],     r.station[1],     r.station[2]};
  std::array<DerivativeRecord, 6> rows;
  for (std::size_t j = 0; j < 6; ++j) {
    DerivativeRecord row{r.time, observed[j] - computed[j], {}};
    for (std::size_t k = 0; k < 6; ++k) row.partials[k] = fixed[k][j] - fixed[6][j];
    row.partials[7] = fixed[7][j] - fixed[8][j];
    row.partials[6] = faster[j] - fixed[6][j];
    rows[j] = row;
  }
  return rows;
}

// The nine comparison states at the start: the mean values raised one at a time, then the
// nominal state three times.
ComparisonStates ComparisonStart(const TheoryParameters& base, const PassStart& start) {
  const MeanValues& values = start.values;
  const double E0 = start.state.time.mjd;
  ComparisonStates states;
  for (int k = 0; k < 6; ++k) {
    double raised[6] = {values.n,         values.e,         values.i,
                        values.angles[0], values.angles[1], values.angles[2]};
    raised[k] += kIncrements[k];
    const Triple angles = {orbitlib::ReducedAngle(raised[3]), orbitlib::ReducedAngle(raised[4]),
                           orbitlib::ReducedAngle(raised[5])};
    states.states[k] = {{E0}, angles, MomentaOf(base, raised[0], raised[1], raised[2])};
  }
  states.states[6] = states.states[7] = states.states[8] = start.state;
  return states;
}

// The optical residuals' range and the first time in use, for the print file's closing lines.
struct AngleSpan {
  double ra_min = 1e6, ra_max = -1e6, dec_min = 1e6, dec_max = -1e6;
  std::optional<double> first_used;
};

std::vector<std::string> PrintClosingLines(const PassInput& in, const AngleSpan& a, int number) {
  const double from = a.first_used.value_or(0.0) - 1e-8;
  const double to = (in.records.empty() ? 0.0 : in.records.back().time) + 1e-8;
  return {" in File  SOrbObs.Sap  in Interval" + FormatFixed(from, 10, 3) + " - " +
              FormatFixed(to, 10, 3),
          "  are" + FormatInt(number, 7) + "  Observations",
          " Residuals in ArcSec :   alfa" + FormatFixed(a.ra_min, 10, 2) + " : " +
              FormatFixed(a.ra_max, 10, 2),
          "                     :  delta" + FormatFixed(a.dec_min, 10, 2) + " : " +
              FormatFixed(a.dec_max, 10, 2)};
}

const char* OutcomeText(PassOutcome outcome) {
  switch (outcome) {
    case PassOutcome::kTooLongInterval:
      return "too long Interval for Prognos";
    case PassOutcome::kBeforeTheSpan:
      return " T < TN";
    case PassOutcome::kBeforeTheComparison:
      return " T < TTN";
    case PassOutcome::kComputed:
      break;
  }
  return "";
}

PassInput ReadPassInput() {
  TimeOffsetTable offsets = TimeOffsetTable::Read();
  WorkingSatellite working = ReadWorkingSatellite();
  const int kind = working.number.kind;

  int pass = working.data.improved ? working.data.improved->pass + 1 : 1;
  if (pass == 5) pass = 1;
  if (const auto request = ReadIterationRequest()) pass = *request;

  const std::string observation_name = ObservationFileName(working.number);
  if (!FileExists(observation_name)) throw Stop("no File with the data to adjust");
  std::vector<ObservationRecord> records = ReadObservationFile(observation_name);
  EarthRotationTable earth_rotation =
      kind == -1 ? EarthRotationTable::Read(offsets) : EarthRotationTable();
  orbitlib::IntegrationSetup setup = orbitlib::PrepareIntegration(working.data, offsets);
  orbitlib::MeanMotion motion = orbitlib::LongPeriodicMotion(setup, working.number.code, offsets);
  return {std::move(offsets), std::move(working),        pass,
          std::move(records), std::move(earth_rotation), setup,
          std::move(motion)};
}

PassStart StartPass(const PassInput& in) {
  auto theory_time = [&](const ObservationRecord& r) {
    return RecordTheoryTime(r, in.working.number.kind, in.offsets).mjd;
  };
  std::optional<double> t1, t2;
  for (const ObservationRecord& r : in.records) {
    if (r.Rejected()) continue;
    if (!t1) t1 = theory_time(r);
    t2 = theory_time(r);
  }
  const double first = t1.value_or(0.0), last = t2.value_or(0.0);
  const double first_day = std::trunc(first);
  const orbitlib::IntegrationSetup& setup = in.setup;
  const TheoryParameters& base = setup.base;

  PassStart start;
  start.spacing = std::trunc(last - first + 2.0) < 6.0 ? 1.0 : 2.0;
  start.state = setup.start;
  const double delta = first_day - start.state.time.mjd;
  if (std::fabs(delta) > 10000.0) {
    start.outcome = PassOutcome::kTooLongInterval;
    return start;
  }
  start.values =
      ValuesOf(orbitlib::BuildEccentricitySeries(base, orbitlib::ConstantsOf(setup.current)).s,
               start.state.angles);
  if (delta < 0.0 || delta > 1.0) {
    start.state = orbitlib::Reduced(in.motion.IntegrateTo(start.state, first_day));
    start.values = ValuesOf(
        orbitlib::BuildEccentricitySeries(base, setup.linear.Constants(start.state.momenta)).s,
        start.state.angles);
  }
  return start;
}

PassResiduals ComputeResiduals(const PassInput& in, const PassStart& start) {
  const int kind = in.working.number.kind;
  const bool printing = in.pass == 4 && kind != -1;
  const double E0 = start.state.time.mjd;
  const double epoch_offset = in.offsets.OffsetDays(in.setup.epoch.mjd);
  // The pressure terms are already scaled to the coefficient in use: raising that coefficient by
  // 0.1 multiplies them by 1 + 0.1 / c.
  const double in_use = in.setup.reflectance_in_use;
  const double pressure_factor = in_use == 0.0 ? 1.0 : 1.0 + 0.1 / in_use;
  ComparisonDay comparison(in.motion, ComparisonStart(in.setup.base, start), pressure_factor);
  const AccelerationShift acceleration = AccelerationShiftOf(in.setup.linear, in.setup.base);
  ObservationSpan span(in.motion, start.state, start.spacing);

  PassResiduals out;
  if (printing) {
    out.print.push_back(" Orbits Improvement " + FormatInt(in.pass, 3) + "  Iteration");
    if (kind == 0) {
      out.print.push_back(
          "    N Station Day in MJD Hour Min Sec      Residuals in ArcSec    Longitude");
    }
  }
  AngleSpan angles;
  int number = 0;
  for (const ObservationRecord& r : in.records) {
    if (kind != -1 && r.Rejected()) continue;
    const double t = RecordTheoryTime(r, kind, in.offsets).mjd;
    ++number;
    if (!angles.first_used) angles.first_used = r.time;
    const orbitlib::MotionPiece* piece = span.Covering(t);
    if (piece == nullptr) {
      out.outcome = PassOutcome::kBeforeTheSpan;
      return out;
    }
    const std::optional<ComparisonStates> cmp = comparison.At(t);
    if (!cmp) {
      out.outcome = PassOutcome::kBeforeTheComparison;
      return out;
    }
    const ObservationState o =
        Observe(in, *piece, r, t, *cmp,
                Accelerated(cmp->states[6], acceleration, (t - E0) * kSecondsPerDay));
    if (kind == 0) {
      const std::array<DerivativeRecord, 2> rows = AngleRows(in, o);
      out.rows.insert(out.rows.end(), rows.begin(), rows.end());
      angles.ra_min = std::min(angles.ra_min, rows[0].residual);
      angles.ra_max = std::max(angles.ra_max, rows[0].residual);
      angles.dec_min = std::min(angles.dec_min, rows[1].residual);
      angles.dec_max = std::max(angles.dec_max, rows[1].residual);
      if (printing) {
        out.print.push_back(PrintLineAngles(number, r, r.time - epoch_offset, rows[0].residual,
                                            rows[1].residual, PrintedLongitude(o.pv, r.time)));
      }
    } else if (kind == 1) {
      const DerivativeRecord row = RangeRow(in, o);
      out.rows.push_back(row);
      if (printing) {
        out.print.push_back(" " + FormatInt(number, 6) + FormatInt(r.station_number, 7) +
                            FormatFixed(r.time, 15, 5) + FormatFixed(row.residual, 15, 3));
      }
    } else {
      const std::array<DerivativeRecord, 6> rows = VectorRows(in, o);
      out.rows.insert(out.rows.end(), rows.begin(), rows.end());
    }
  }
  if (printing && kind == 0) {
    const std::vector<std::string> closing = PrintClosingLines(in, angles, number);
    out.print.insert(out.print.end(), closing.begin(), closing.end());
  }
  out.outcome = PassOutcome::kComputed;
  return out;
}

}  // namespace

void RunImprovementPass() {
  const PassInput in = ReadPassInput();
  const PassStart start = StartPass(in);
  if (start.outcome != PassOutcome::kComputed) throw Stop(OutcomeText(start.outcome));
  // The mean values of the pass go out first, and the residuals of the pass before go: a pass
  // cut short leaves no residuals that do not belong to its values.
  const double epoch_offset = in.offsets.OffsetDays(in.setup.epoch.mjd);
  WriteIterationResult({in.pass, start.state.time.mjd - epoch_offset, start.values.n,
                        start.values.e, start.values.i, start.values.angles});
  RemoveFile(kDerivativeFileName);

  const PassResiduals residuals = ComputeResiduals(in, start);
  if (residuals.outcome != PassOutcome::kComputed) throw Stop(OutcomeText(residuals.outcome));
  WriteDerivativeFile(residuals.rows);
  if (in.pass == 4 && in.working.number.kind != -1) {
    TextWriter print;
    for (const std::string& line : residuals.print) print.Line(line);
    print.Commit("zelmor05.prt");
  }
}

}  // namespace zelmor::improve
