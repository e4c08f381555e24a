#pragma once
// The passes of a two-line set over Graz as the tests find them with their own propagator, apart
// from the forecast's search: culminations, the direction there, and the times above 10 degrees,
// all above the station's geocentric horizon, the forecast's own measure. And the reading of a
// listing line of the forecast.

#include <cmath>
#include <string>
#include <vector>

#include "common/time.h"
#include "common/units.h"
#include "tests/driver/set_propagator.h"

namespace zelmor::driver::testing {

using zelmor::testing::SetPropagator;
using zelmor::testing::Vec;

inline constexpr double kSecond = 1.0 / kSecondsPerDay;

inline double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline double Norm(const Vec& a) {
  return std::sqrt(Dot(a, a));
}

/// Graz, on the reference ellipsoid (m).
inline Vec Station() {
  const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
  const double phi = 47.0677 * kPi / 180, lam = 15.4933 * kPi / 180, h = 540.0;
  const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
  return {(n + h) * std::cos(phi) * std::cos(lam), (n + h) * std::cos(phi) * std::sin(lam),
          (n * (1 - e2) + h) * std::sin(phi)};
}

/// The sine of the Sun's altitude above the station's geocentric horizon, from the almanac's
/// low-precision Sun.
inline double SunAltitudeSine(double mjd, const Vec& station) {
  const double n = mjd - kJ2000;
  const double l = (280.460 + 0.9856474 * n) * kPi / 180, g = (357.528 + 0.9856003 * n) * kPi / 180;
  const double lambda = l + (1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kPi / 180;
  const double eps = (23.439 - 4e-7 * n) * kPi / 180;
  const Vec sun{std::cos(lambda), std::cos(eps) * std::sin(lambda),
                std::sin(eps) * std::sin(lambda)};
  const double gmst = SetPropagator::SiderealAngle(mjd), c = std::cos(gmst), s = std::sin(gmst);
  const Vec fixed{c * sun[0] + s * sun[1], -s * sun[0] + c * sun[1], sun[2]};
  return Dot(fixed, station) / Norm(station);
}

/// Azimuth (degrees from north through east), elevation (degrees) and range (km).
struct Direction {
  double azimuth, elevation, range;
};

/// The direction of the set's satellite from the station (m) above its geocentric horizon.
inline Direction SeenFrom(const SetPropagator& sgp4, const Vec& station_m, double mjd) {
  const Vec s{station_m[0] / 1000, station_m[1] / 1000, station_m[2] / 1000};
  const Vec r = sgp4.EarthFixed(mjd);
  const Vec d{r[0] - s[0], r[1] - s[1], r[2] - s[2]};
  const double range = Norm(d);
  const double lon = std::atan2(s[1], s[0]), lat = std::asin(s[2] / Norm(s));
  const Vec up{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  const Vec north{-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
  const Vec east{-std::sin(lon), std::cos(lon), 0};
  double azimuth = std::atan2(Dot(d, east), Dot(d, north)) * 180 / kPi;
  if (azimuth < 0) azimuth += 360;
  return {azimuth, std::asin(Dot(d, up) / range) * 180 / kPi, range};
}

/// The angle (degrees) between two directions on the sky.
inline double Separation(const Direction& a, const Direction& b) {
  const double d = kPi / 180;
  const double c =
      std::sin(a.elevation * d) * std::sin(b.elevation * d) +
      std::cos(a.elevation * d) * std::cos(b.elevation * d) * std::cos((a.azimuth - b.azimuth) * d);
  return std::acos(std::min(1.0, c)) / d;
}

/// A pass of the reference: its culmination, the elevation there and its time above 10 degrees.
struct Pass {
  double culmination, elevation, length, sun;
  double rise, set;            ///< through 10 degrees
  double rise_rate, set_rate;  ///< of the elevation there, degrees a second
};

/// Every pass between `from` and `to`, scanned every 30 s and refined by bisection.
inline std::vector<Pass> ReferencePasses(const SetPropagator& sgp4, const Vec& station_m,
                                         double from, double to) {
  auto elevation = [&](double t) { return SeenFrom(sgp4, station_m, t).elevation; };
  auto crossing = [&](double lo, double hi, double limit) {
    const bool rising = elevation(lo) < limit;
    while (hi - lo > 0.01 * kSecond) {
      const double mid = 0.5 * (lo + hi);
      ((elevation(mid) < limit) == rising ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  };
  std::vector<Pass> passes;
  const double step = 30 * kSecond;
  double t = from, e = elevation(t);
  while (t < to) {
    // To the rise, then to the set, keeping the highest sample.
    while (t < to && e <= 0) e = elevation(t += step);
    const double rise = t;
    double best = e, best_t = t;
    while (t < to + 1 && e > 0) {
      if (e > best) best = e, best_t = t;
      e = elevation(t += step);
    }
    if (rise >= to) break;
    // The top by golden sections within a step of the best sample.
    double a = best_t - step, b = best_t + step;
    for (int i = 0; i < 60; ++i) {
      const double m1 = b - 0.618034 * (b - a), m2 = a + 0.618034 * (b - a);
      (elevation(m1) < elevation(m2) ? a : b) = elevation(m1) < elevation(m2) ? m1 : m2;
    }
    Pass p{0.5 * (a + b), elevation(0.5 * (a + b)), 0, 0, 0, 0, 0, 0};
    // A pass that culminates outside the chart is not the chart's.
    if (p.culmination < from || p.culmination >= to) continue;
    p.sun = SunAltitudeSine(p.culmination, station_m);
    if (p.elevation >= 10) {
      double lo = p.culmination, hi = p.culmination;
      while (elevation(lo - step) >= 10) lo -= step;
      while (elevation(hi + step) >= 10) hi += step;
      p.rise = crossing(lo - step, lo, 10);
      p.set = crossing(hi, hi + step, 10);
      p.length = (p.set - p.rise) / kSecond;
      p.rise_rate = (elevation(p.rise + kSecond) - elevation(p.rise - kSecond)) / 2;
      p.set_rate = (elevation(p.set + kSecond) - elevation(p.set - kSecond)) / 2;
    }
    passes.push_back(p);
  }
  return passes;
}

/// A listing line: its time (MJD), direction and pass length (s).
struct Line {
  double mjd;
  Direction direction;
  double length;
};
inline Line ParseLine(const std::string& line) {
  const int day = std::stoi(line.substr(0, 5)), month = std::stoi(line.substr(6, 2)),
            year = std::stoi(line.substr(9, 4));
  const long a = year - (month < 3 ? 1 : 0);
  const int m = month < 3 ? month + 12 : month;
  // Days from the civil calendar: March-based years.
  const long days = 365 * a + a / 4 - a / 100 + a / 400;
  const double mjd = static_cast<double>(days) + std::floor(30.6001 * (m + 1)) + day - 679004.0;
  const double seconds = std::stod(line.substr(13, 4)) * 3600 + std::stod(line.substr(17, 3)) * 60 +
                         std::stod(line.substr(20, 3));
  return {mjd + seconds / kSecondsPerDay,
          {std::stod(line.substr(23, 11)), std::stod(line.substr(34, 11)),
           std::stod(line.substr(45, 11))},
          std::stod(line.substr(64, 6)) * 60 + std::stod(line.substr(71, 2))};
}

/// The index of the pass whose culmination lies nearest `mjd`; `passes` is not empty.
inline std::size_t NearestPass(const std::vector<Pass>& passes, double mjd) {
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < passes.size(); ++i) {
    if (std::fabs(passes[i].culmination - mjd) < std::fabs(passes[nearest].culmination - mjd))
      nearest = i;
  }
  return nearest;
}

}  // namespace zelmor::driver::testing
