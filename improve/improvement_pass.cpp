#include "improve/improvement_pass.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/earth_rotation.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "improve/report_lines.h"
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

constexpr double kArcseconds = 206264.8062470936;
constexpr double kLightKmPerSecond = 299792.46875;
constexpr double kEarthRotation = 7.292115333257243e-05;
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

  // The nine states at `t`, advancing by whole days as far as `t` needs.
  ComparisonStates At(double t) {
    if (!started_ || t > end_.states[0].time.mjd) {
      do Advance();
      while (t > end_.states[0].time.mjd);
    }
    if (t < start_.states[0].time.mjd) throw Stop(" T < TTN");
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
      end_.states[k] = motion_.EulerStep(start_.states[k], 86400.0);
    end_.states[8] = motion_.Step(start_.states[8], 86400.0);
    end_.states[7] = motion_.Step(start_.states[7], 86400.0, pressure_factor_);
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

  const orbitlib::MotionPiece& Covering(double t) {
    if (t < current_.time.mjd && !piece_) throw Stop(" T < TN");
    while (!piece_ || t > piece_->end.mjd) {
      std::array<MeanState, 4> nodes;
      nodes[0] = current_;
      for (int i = 1; i < 4; ++i) nodes[i] = current_ = motion_.Step(current_, spacing_ * 86400.0);
      piece_ = orbitlib::FitPiece(weights_, nodes);
    }
    if (t < piece_->start.mjd) throw Stop(" T < TN");
    return *piece_;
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

}  // namespace

void RunImprovementPass() {
  const TimeOffsetTable offsets = TimeOffsetTable::Read();
  const SatelliteNumber satellite = ReadSatelliteNumber(0);
  const int kind = satellite.kind;
  const std::string theory_name = TheoryDataFileName(satellite.code);
  const std::optional<TheoryDataFile> data = ReadTheoryDataFile(satellite.code);
  if (!data) throw InputError(theory_name, "the theory data file is missing");

  int pass = data->improved ? data->improved->pass + 1 : 1;
  if (pass == 5) pass = 1;
  if (const auto request = ReadIterationRequest()) pass = *request;
  const bool printing = pass == 4 && kind != -1;

  const std::string observation_name = ObservationFileName(satellite);
  if (!FileExists(observation_name)) throw Stop("no File with the data to adjust");
  const std::vector<ObservationRecord> records = ReadObservationFile(observation_name);
  const EarthRotationTable earth_rotation =
      kind == -1 ? EarthRotationTable::Read() : EarthRotationTable();

  auto theory_time = [&](const ObservationRecord& r) {
    return RecordTheoryTime(r, satellite.kind, offsets).mjd;
  };

  const orbitlib::IntegrationSetup setup = orbitlib::PrepareIntegration(*data, offsets);
  const double epoch_offset = offsets.OffsetDays(setup.epoch.mjd);

  std::optional<double> t1, t2;
  for (const ObservationRecord& r : records) {
    if (r.Rejected()) continue;
    if (!t1) t1 = theory_time(r);
    t2 = theory_time(r);
  }
  const double first = t1.value_or(0.0), last = t2.value_or(0.0);
  const double spacing = std::trunc(last - first + 2.0) < 6.0 ? 1.0 : 2.0;
  const double first_day = std::trunc(first);

  const orbitlib::MeanMotion motion = orbitlib::LongPeriodicMotion(setup, satellite.code, offsets);
  const orbitlib::LinearTheory& linear = setup.linear;
  const TheoryParameters& base = setup.base;

  MeanState state = setup.start;
  const double delta = first_day - state.time.mjd;
  if (std::fabs(delta) > 10000.0) throw Stop("too long Interval for Prognos");
  MeanValues values =
      ValuesOf(orbitlib::BuildEccentricitySeries(base, orbitlib::ConstantsOf(setup.current)).s,
               state.angles);
  if (delta < 0.0 || delta > 1.0) {
    state = orbitlib::Reduced(motion.IntegrateTo(state, first_day));
    values = ValuesOf(orbitlib::BuildEccentricitySeries(base, linear.Constants(state.momenta)).s,
                      state.angles);
  }
  const double E0 = state.time.mjd;

  WriteIterationResult({pass, E0 - epoch_offset, values.n, values.e, values.i, values.angles});
  RemoveFile(kDerivativeFileName);

  // The comparison states at E0.
  ComparisonStates start;
  for (int k = 0; k < 6; ++k) {
    double raised[6] = {values.n,         values.e,         values.i,
                        values.angles[0], values.angles[1], values.angles[2]};
    raised[k] += kIncrements[k];
    const Triple angles = {orbitlib::ReducedAngle(raised[3]), orbitlib::ReducedAngle(raised[4]),
                           orbitlib::ReducedAngle(raised[5])};
    start.states[k] = {{E0}, angles, MomentaOf(base, raised[0], raised[1], raised[2])};
  }
  start.states[6] = start.states[7] = start.states[8] = state;
  // The pressure terms are already scaled to the coefficient in use: raising that coefficient by
  // 0.1 multiplies them by 1 + 0.1 / c.
  const double in_use = setup.reflectance_in_use;
  const double pressure_factor = in_use == 0.0 ? 1.0 : 1.0 + 0.1 / in_use;
  ComparisonDay comparison(motion, start, pressure_factor);
  const AccelerationShift acceleration = AccelerationShiftOf(linear, base);
  ObservationSpan span(motion, state, spacing);

  TextWriter print;
  if (printing) {
    print.Line(" Orbits Improvement " + FormatInt(pass, 3) + "  Iteration");
    if (kind == 0) {
      print.Line("    N Station Day in MJD Hour Min Sec      Residuals in ArcSec    Longitude");
    }
  }
  double ra_min = 1e6, ra_max = -1e6, dec_min = 1e6, dec_max = -1e6;
  std::optional<double> first_used;
  int number = 0;
  std::vector<DerivativeRecord> rows;

  for (const ObservationRecord& r : records) {
    if (kind != -1 && r.Rejected()) continue;
    const double t = theory_time(r);
    ++number;
    if (!first_used) first_used = r.time;
    const Vector3 station = {r.station[0] * 0.001, r.station[1] * 0.001, r.station[2] * 0.001};

    const orbitlib::MotionPiece& piece = span.Covering(t);
    const ComparisonStates cmp = comparison.At(t);
    const MeanState accelerated = Accelerated(cmp.states[6], acceleration, (t - E0) * 86400.0);

    // The computed state, for angles at the time the light left the satellite.
    double d = 0.0, sin_elevation = 0.0;
    Vector3 rho;
    orbitlib::PositionVelocity pv;
    for (int k = 0; k < (kind == 0 ? 2 : 1); ++k) {
      double tl = t - d / kLightKmPerSecond / 86400.0;
      if (tl < piece.start.mjd) tl = piece.start.mjd;
      MeanState s = piece.At({tl});
      s.momenta = s.momenta + Triple{r.momentum_differences[0], r.momentum_differences[1],
                                     r.momentum_differences[2]};
      s.angles =
          s.angles + Triple{r.angle_differences[0], r.angle_differences[1], r.angle_differences[2]};
      pv = StateOf(setup.current, linear, s);
      if (kind != -1) {
        rho = pv.position - station;
        d = rho.Norm();
        sin_elevation = orbitlib::ElevationSine(station, rho, d);
      }
    }

    if (kind == 0) {
      const double jd = r.time + 2400000.5;
      const orbitlib::Nutation nut = orbitlib::ComputeNutation(jd);
      const double s = nut.longitude * kObliquitySine;
      const orbitlib::Matrix3 precession =
          orbitlib::PrecessionMatrix(jd, r.measurement[0] + 2400000.5);
      const Vector3 rotated = {rho.x + s * rho.z, rho.y + nut.obliquity * rho.z,
                               rho.z - s * rho.x - nut.obliquity * rho.y};
      const Direction computed = DirectionOf(precession * rotated);
      std::array<Direction, 9> dirs;
      for (std::size_t k = 0; k < 9; ++k) {
        dirs[k] =
            DirectionOf(precession * (PositionOf(setup.current, linear, cmp.states[k]) - station));
      }
      const double cd9 = dirs[8].cos_dec;
      DerivativeRecord ra_row{r.time, 0.0, {}}, dec_row{r.time, 0.0, {}};
      ra_row.residual =
          kArcseconds * SeamDifference(r.measurement[1] - computed.ra) * computed.cos_dec;
      dec_row.residual = kArcseconds * (r.measurement[2] - computed.dec);
      for (std::size_t k = 0; k < 6; ++k) {
        ra_row.partials[k] = kArcseconds * SeamDifference(dirs[k].ra - dirs[6].ra) * cd9;
        dec_row.partials[k] = kArcseconds * (dirs[k].dec - dirs[6].dec);
      }
      ra_row.partials[7] = kArcseconds * SeamDifference(dirs[7].ra - dirs[8].ra) * cd9;
      dec_row.partials[7] = kArcseconds * (dirs[7].dec - dirs[8].dec);
      const Direction faster =
          DirectionOf(precession * (PositionOf(setup.current, linear, accelerated) - station));
      ra_row.partials[6] = kArcseconds * SeamDifference(faster.ra - dirs[6].ra) * cd9;
      dec_row.partials[6] = kArcseconds * (faster.dec - dirs[6].dec);
      rows.push_back(ra_row);
      rows.push_back(dec_row);
      ra_min = std::min(ra_min, ra_row.residual);
      ra_max = std::max(ra_max, ra_row.residual);
      dec_min = std::min(dec_min, dec_row.residual);
      dec_max = std::max(dec_max, dec_row.residual);
      if (printing) {
        double longitude = std::atan2(pv.position.y, pv.position.x) * 180.0 / kPi -
                           std::fmod((r.time - 33282.0) * 360.98564734598 + 100.0755417, 360.0);
        for (int k = 0; k < 2 && longitude < 0.0; ++k) longitude += 360.0;
        if (longitude > 360.0) longitude -= 360.0;
        print.Line(PrintLineAngles(number, r, r.time - epoch_offset, ra_row.residual,
                                   dec_row.residual, longitude));
      }
    } else if (kind == 1) {
      const orbitlib::MeteoData meteo =
          orbitlib::UnpackMeteoData(r.measurement[1], r.measurement[2]);
      const double delay = orbitlib::TroposphericRangeCorrection(meteo, sin_elevation);
      std::array<double, 9> range;
      for (std::size_t k = 0; k < 9; ++k) {
        range[k] = 1000.0 * (PositionOf(setup.current, linear, cmp.states[k]) - station).Norm();
      }
      DerivativeRecord row{r.time, r.measurement[0] - 1000.0 * d - delay, {}};
      for (std::size_t k = 0; k < 6; ++k) row.partials[k] = range[k] - range[6];
      row.partials[7] = range[7] - range[8];
      row.partials[6] =
          1000.0 * (PositionOf(setup.current, linear, accelerated) - station).Norm() - range[6];
      rows.push_back(row);
      if (printing) {
        print.Line(" " + FormatInt(number, 6) + FormatInt(r.station_number, 7) +
                   FormatFixed(r.time, 15, 5) + FormatFixed(row.residual, 15, 3));
      }
    } else {
      // The vectors' Earth-fixed frame turns by the sidereal angle of UT1 at their UTC epoch, as
      // the import turns the stations; their pole is the one they were given about.
      const EarthOrientation ut1 = earth_rotation.At(r.time).value_or(EarthOrientation{});
      const double theta = GreenwichSiderealAngle(r.time - ut1.utc_minus_ut1_days);
      const double sS = std::sin(theta), cS = std::cos(theta);
      const std::array<double, 6> computed = EarthFixed(pv, sS, cS);
      std::array<std::array<double, 6>, 9> fixed;
      for (std::size_t k = 0; k < 9; ++k) {
        fixed[k] = EarthFixed(StateOf(setup.current, linear, cmp.states[k]), sS, cS);
      }
      const std::array<double, 6> faster =
          EarthFixed(StateOf(setup.current, linear, accelerated), sS, cS);
      const std::array<double, 6> observed = {r.measurement[0], r.measurement[1], r.measurement[2],
                                              r.station[0],     r.station[1],     r.station[2]};
      for (std::size_t j = 0; j < 6; ++j) {
        DerivativeRecord row{r.time, observed[j] - computed[j], {}};
        for (std::size_t k = 0; k < 6; ++k) row.partials[k] = fixed[k][j] - fixed[6][j];
        row.partials[7] = fixed[7][j] - fixed[8][j];
        row.partials[6] = faster[j] - fixed[6][j];
        rows.push_back(row);
      }
    }
  }
  WriteDerivativeFile(rows);

  if (printing) {
    if (kind == 0) {
      const double from = first_used.value_or(0.0) - 1e-8;
      const double to = (records.empty() ? 0.0 : records.back().time) + 1e-8;
      print.Line(" in File  SOrbObs.Sap  in Interval" + FormatFixed(from, 10, 3) + " - " +
                 FormatFixed(to, 10, 3));
      print.Line("  are" + FormatInt(number, 7) + "  Observations");
      print.Line(" Residuals in ArcSec :   alfa" + FormatFixed(ra_min, 10, 2) + " : " +
                 FormatFixed(ra_max, 10, 2));
      print.Line("                     :  delta" + FormatFixed(dec_min, 10, 2) + " : " +
                 FormatFixed(dec_max, 10, 2));
    }
    print.Commit("zelmor05.prt");
  }
}

}  // namespace zelmor::improve
