/*
 * Computes where the satellite and the Sun stand for a station at a given time, and searches those
 * positions for culminations. ForecastTheory turns a time into a position, and ForecastSky
 * subtracts the rotated station vector from it; View collects that geometry, from which Direction
 * and Elevation are both derived. The searches work by sampling Elevation and are used in turn:
 * FindCulmination yields a top, EndOfDescent the time from which to look again.
 */
#include "driver/forecast/forecast_astronomy.h"

#include <cmath>

#include "common/time.h"
#include "driver/astro.h"
#include "ephemlib/astronomy.h"
#include "orbitlib/position.h"

namespace zelmor::driver {
namespace {

constexpr double kHalfPi = kPi / 2;
constexpr double kEarthRadius = 6378.14;

double Norm(const Vector3& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
double Dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

ForecastTheory ForecastTheory::From(const TheoryDataFile& file) {
  ForecastTheory t;
  t.name = file.name;
  // The improved set comes with its own parameter vector: its rates belong to its angles.
  t.p = file.improved ? file.improved->parameters : file.parameters;
  const TheoryElements& e = file.CurrentElements();
  t.epoch = e.epoch_mjd;
  t.l0 = e.mean_anomaly;
  t.g0 = e.perigee + kHalfPi;
  t.h0 = e.node - kHalfPi;
  t.drift = e.drift;
  return t;
}

Vector3 ForecastTheory::PositionAt(double mjd) const {
  double d = mjd - epoch;
  double s = kSecondsPerDay * d;
  // The rates are per second and the drift per day squared, so the elapsed time is used in both
  // units.
  orbitlib::Triple angles = {p[parameter::kMeanAnomalyRate] * s + l0 + drift * d * d,
                             p[parameter::kPerigeeRate] * s + g0, p[parameter::kNodeRate] * s + h0};
  return orbitlib::ElementsToPosition(p, angles);
}

Vector3 ForecastSunDirection(double mjd) {
  // The Sun of the tables, but with its arguments left unreduced and the equation of the centre
  // in double precision: the chart's shadow edges were always drawn so.
  double t = (mjd - ephemlib::kSunArgumentEpoch) / kDaysPerCentury;
  auto angle = [t](const ephemlib::SunArgument& a) {
    return (a.degrees_a_century * t + a.degrees) * kRadiansPerDegree;
  };
  double l = angle(ephemlib::kSunMoonLongitude);
  double m = angle(ephemlib::kSunAnomaly);
  double dm = angle(ephemlib::kSunMoonElongation);
  double lambda = l - dm + 0.0335 * std::sin(m) + 0.00035 * std::sin(2.0 * m);
  return {std::cos(lambda), std::sin(lambda) * std::cos(kForecastObliquity),
          std::sin(lambda) * std::sin(kForecastObliquity)};
}

bool InEarthShadow(const Vector3& position, const Vector3& sun) {
  double r = Norm(position);
  // w is the cosine of the angle between satellite and Sun, and r times its sine is the distance
  // from the shadow's axis. At r = 7000 km, w = -0.5 gives 6062 km, in shadow; w = -0.3 gives 6678
  // km, in sunlight.
  double w = Dot(position, sun) / r;
  if (w >= 0.0) return false;
  return kEarthRadius > r * std::sqrt(std::abs(1.0 - w * w));
}

Vector3 ForecastSky::StationAt(double mjd) const {
  double theta = GreenwichSiderealAngle(mjd);
  double c = std::cos(theta), s = std::sin(theta);
  return {(c * x_ - s * y_) * 0.001, (s * x_ + c * y_) * 0.001, 0.001 * z_};
}

ForecastSky::HorizonView ForecastSky::View(double mjd) const {
  HorizonView v;
  Vector3 station = StationAt(mjd);
  v.d = theory_.PositionAt(mjd) - station;
  v.range = Norm(v.d);
  double rho = Norm(station);
  v.sin_phi = station.z / rho;
  v.cos_phi = std::sqrt(1.0 - v.sin_phi * v.sin_phi);
  double k = 1.0 / std::sqrt(station.x * station.x + station.y * station.y);
  v.cos_lambda = station.x * k;
  v.sin_lambda = station.y * k;
  return v;
}

double ForecastSky::ElevationOf(const HorizonView& v) {
  const Vector3& d = v.d;
  double sin_e =
      (v.cos_phi * v.cos_lambda * d.x + v.cos_phi * v.sin_lambda * d.y + v.sin_phi * d.z) / v.range;
  return AngleFromSinCos(sin_e, std::sqrt(1.0 - sin_e * sin_e)) * kDegreesPerRadian;
}

Topocentric ForecastSky::Direction(double mjd) const {
  const HorizonView v = View(mjd);
  const Vector3& d = v.d;
  Topocentric result;
  result.range = v.range;
  result.elevation = ElevationOf(v);
  // b is the southward part of the offset and c the eastward one, so -b is the cosine side of an
  // azimuth counted from north: an offset due east has b = 0 and gives 90 degrees.
  double b = v.sin_phi * v.cos_lambda * d.x + v.sin_phi * v.sin_lambda * d.y - v.cos_phi * d.z;
  double c = -v.sin_lambda * d.x + v.cos_lambda * d.y;
  double q = 1.0 / std::sqrt(b * b + c * c);
  result.azimuth = AngleFromSinCos(c * q, -b * q) * kDegreesPerRadian;
  if (result.azimuth < 0.0) result.azimuth += 360.0;
  return result;
}

double ForecastSky::Elevation(double mjd) const {
  return ElevationOf(View(mjd));
}

Culmination ForecastSky::FindCulmination(double start, double end) const {
  double step = kMinuteInDays;
  double best = 0.0;
  double e = -9.0;
  double before = 0.0;  // the elevation of the sample before the best one
  int samples = 0;      // of the pass, a minute apart
  bool minutes = false;
  double tau = start - step;
  while (tau < end) {
    tau += step;
    e = Elevation(tau);
    if (e > 0.0) {
      if (step > kMinuteInDays) {
        // A pass entered with a coarse step is walked again by minutes from the step's start.
        tau -= step;
        step = kMinuteInDays;
        minutes = true;
        continue;
      }
      if (e > best) {
        before = samples > 0 ? best : Elevation(tau - step);
        best = e;
        ++samples;
        continue;
      }
      // The top of the parabola through the best minute and its two neighbours.
      const double top = tau - step, curvature = before - 2.0 * best + e;
      // A single sample that is the start itself means the pass was already sinking, so no
      // parabola is fitted.
      if (samples < 2 && tau - 2.0 * step < start) return {top, best};
      if (!(curvature < 0.0)) return {top, best};
      // With 40, 42 and 41 degrees the curvature is -3 and the shift 0.5 * (-1) / (-3) of a step,
      // 10 s after the best minute.
      const double shift = 0.5 * step * (before - e) / curvature;
      const double t = top + std::max(-0.5 * step, std::min(0.5 * step, shift));
      return {t, std::max(best, Elevation(t))};
    }
    samples = 0;
    // After stepping back, samples may still lie below -20 degrees; the flag keeps them from
    // bringing the coarse step back.
    step = e < -20.0 && !minutes ? 5.0 * kMinuteInDays : kMinuteInDays;
  }
  // The last sample may lie at or past end and still be positive when a pass is rising there, so a
  // caller must check the time as well.
  return {tau, e};
}

// The result is at least a minute past mjd when mjd lies before end, which keeps an alternating
// search moving forward.
double ForecastSky::EndOfDescent(double mjd, double end) const {
  double tau = mjd, e = Elevation(mjd);
  while (tau < end) {
    tau += kMinuteInDays;
    const double next = Elevation(tau);
    if (!(next > 0.0) || next >= e) break;
    e = next;
  }
  return tau;
}

double ForecastSky::PassLengthAbove10(double mjd) const {
  constexpr double kStep = 20.0 / kSecondsPerDay;
  constexpr int kMostSteps = 4320;  // a day
  constexpr double kLimit = 10.0;
  const double top = Elevation(mjd);
  if (top < kLimit) return 0.0;
  // The time at which the elevation falls below the limit, walking one way from the top.
  auto walk = [&](double direction) {
    double tau = mjd, e = top;
    for (int i = 0; i < kMostSteps; ++i) {
      const double next = Elevation(tau + direction * kStep);
      // e is at or above the limit and next below it, so the divisor is positive: 10.4 then 9.9
      // degrees puts the crossing at 0.8 of the step, 16 s.
      if (next < kLimit) return tau + direction * kStep * (e - kLimit) / (e - next);
      tau += direction * kStep;
      e = next;
    }
    return tau;
  };
  return (walk(1.0) - walk(-1.0)) * kSecondsPerDay;
}

// The station's distance from the Earth's centre is close to 6378.14 km, so the quotient
// approximates the sine.
double ForecastSky::SunAltitudeSine(double mjd, const Vector3& sun) const {
  return Dot(StationAt(mjd), sun) / kEarthRadius;
}

}  // namespace zelmor::driver
