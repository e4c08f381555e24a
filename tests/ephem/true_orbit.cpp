/*
 * Turns a table of Earth-fixed satellite states into reference values: look angles, pass times,
 * light travel times and an approximation file. TrueOrbit loads the table once and its
 * interpolation feeds TrueRoundTrip and TrueApproximation, while LookAngles and BruteForcePasses
 * take a position or an altitude function from the caller. Times are in days, satellite vectors in
 * km and station vectors in metres, so the station is divided by 1000 wherever the two are
 * subtracted.
 */
#include "true_orbit.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/time.h"
#include "common/units.h"

namespace zelmor::ephem::testing {

std::optional<std::string> SimulatedCase(const std::string& name) {
  const std::string folder = std::string(ZELMOR_REFERENCE_DATA) + "/simulated/" + name;
  if (!std::filesystem::exists(folder + "/orbit.txt")) return std::nullopt;
  return folder;
}

// A file that cannot be opened yields no lines and so ends in the same exception as one with too
// few states. The times must rise in equal steps, because EarthFixed takes the spacing from the
// first two.
TrueOrbit::TrueOrbit(const std::string& folder) {
  std::ifstream in(folder + "/orbit.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    double t, x, y, z, vx, vy, vz;
    fields >> t >> x >> y >> z >> vx >> vy >> vz;
    times_.push_back(t);
    positions_.push_back({x / 1000, y / 1000, z / 1000});
    // Stored per day because EarthFixed multiplies them by time differences in days: 3000 m/s
    // becomes 259200 km/day.
    velocities_.push_back(
        {vx / 1000 * kSecondsPerDay, vy / 1000 * kSecondsPerDay, vz / 1000 * kSecondsPerDay});
  }
  if (times_.size() < 10) throw std::runtime_error("no orbit in " + folder);
}

// Hermite interpolation through the positions and velocities of eight states: between the
// states it follows the orbit to a few centimetres, where the positions alone leave metres.
ephemlib::Vec3 TrueOrbit::EarthFixed(double t) const {
  constexpr long kStates = 8;
  const double h = times_[1] - times_[0];
  // The window starts three states before the interval holding t, which puts four on either side:
  // between states 10 and 11 it covers 7 to 14. Near the ends it is clamped to the first or last
  // eight states, and t is then off centre.
  long i = static_cast<long>(std::floor((t - times_[0]) / h)) - (kStates / 2 - 1);
  i = std::max(0L, std::min(i, static_cast<long>(times_.size()) - kStates));
  ephemlib::Vec3 p{0, 0, 0};
  for (long j = i; j < i + kStates; ++j) {
    double l = 1.0, dl = 0.0;
    for (long k = i; k < i + kStates; ++k) {
      if (k == j) continue;
      l *= (t - times_[k]) / (times_[j] - times_[k]);
      dl += 1.0 / (times_[j] - times_[k]);
    }
    // dl is the slope of l at node j, and the term with it cancels the slope of l * l there. So at
    // node j, a is 1 with no slope and b is 0 with slope 1, while at the other nodes both vanish
    // with their slopes; the sum meets every position and velocity in the window.
    const double a = (1.0 - 2.0 * dl * (t - times_[j])) * l * l, b = (t - times_[j]) * l * l;
    for (int c = 0; c < 3; ++c) p[c] += a * positions_[j][c] + b * velocities_[j][c];
  }
  return p;
}

ephemlib::SiderealAngle TableSiderealAngle(double mjd) {
  // 6h 41m 50.54841s + 8640184.812866s T + 0.093104s T^2 - 6.2e-6s T^3 at 0h UT1, T in Julian
  // centuries from J2000.0 (the 1982 definition). The test's own copy of the series, an outside
  // reference for the system's angle.
  constexpr double kCentury = kDaysPerCentury * kSecondsPerDay;  // seconds
  const double day = std::floor(mjd);
  const double t = (day - kJ2000) / kDaysPerCentury;
  const double at_midnight = 24110.54841 + (8640184.812866 + (0.093104 - 6.2e-6 * t) * t) * t;
  // The derivative of the series, per second instead of per century, is what sidereal time gains
  // on universal time: the rate is about 1.0027379.
  const double rate = 1.0 + (8640184.812866 + (2 * 0.093104 - 3 * 6.2e-6 * t) * t) / kCentury;
  const double seconds =
      std::fmod(at_midnight, kSecondsPerDay) + rate * kSecondsPerDay * (mjd - day);
  // fmod keeps the sign, so early dates can give a negative angle; the sine and cosine do not
  // change with whole turns.
  const double angle = std::fmod(seconds / kSecondsPerDay, 1.0) * kTwoPi;
  return {std::sin(angle), std::cos(angle)};
}

ephemlib::Vec3 GeodeticStation::Cartesian() const {
  const double a = 6378137.0, f = 1.0 / 298.257223563, e2 = f * (2 - f);
  const double phi = latitude * ephemlib::kRadiansPerDegree,
               lam = longitude * ephemlib::kRadiansPerDegree;
  const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
  return {(n + height) * std::cos(phi) * std::cos(lam),
          (n + height) * std::cos(phi) * std::sin(lam), (n * (1 - e2) + height) * std::sin(phi)};
}

Direction LookAngles(const ephemlib::Vec3& sat, const GeodeticStation& station) {
  const ephemlib::Vec3 s = station.Cartesian();
  const ephemlib::Vec3 d{sat[0] - s[0] / 1000, sat[1] - s[1] / 1000, sat[2] - s[2] / 1000};
  const double phi = station.latitude * ephemlib::kRadiansPerDegree;
  const double lam = std::atan2(s[1], s[0]);
  const double east = -std::sin(lam) * d[0] + std::cos(lam) * d[1];
  const double north = -std::sin(phi) * std::cos(lam) * d[0] -
                       std::sin(phi) * std::sin(lam) * d[1] + std::cos(phi) * d[2];
  const double up = std::cos(phi) * std::cos(lam) * d[0] + std::cos(phi) * std::sin(lam) * d[1] +
                    std::sin(phi) * d[2];
  const double range = std::sqrt(east * east + north * north + up * up);
  // atan2(east, north) counts from north through east: a satellite due west gives -90, which
  // becomes 270.
  double azimuth = std::atan2(east, north) / ephemlib::kRadiansPerDegree;
  if (azimuth < 0) azimuth += 360;
  return {std::asin(up / range) / ephemlib::kRadiansPerDegree, azimuth, range};
}

ephemlib::ApproximationFile TrueApproximation(const TrueOrbit& orbit,
                                              const TimeOffsetTable& offsets,
                                              const std::vector<std::pair<double, double>>& spans,
                                              const GeodeticStation& station) {
  ephemlib::ApproximationFile file;
  const ephemlib::Vec3 xyz = station.Cartesian();
  file.header.satellite_name = "TRUE ORBIT          ";
  file.header.station_number = 1;
  file.header.station_field = "  TEST STATION";
  file.header.x = xyz[0];
  file.header.y = xyz[1];
  file.header.z = xyz[2];
  for (auto [from, to] : spans) {
    // The file gives the limits to 1e-10 day; a series fitted to other limits would be read
    // shifted by up to 4 us, centimetres.
    auto printed = [](double mjd) { return std::round(mjd * 1e10) / 1e10; };
    const TheoryTime a{printed(offsets.ToTheory({from}).mjd)},
        b{printed(offsets.ToTheory({to}).mjd)};
    // A block holds the equatorial position of the moment whose theory time it is given.
    file.blocks.push_back(ephemlib::FitConvergedBlock(
        a, b,
        [&](TheoryTime tt) {
          // The orbit and the sidereal angle both run on universal time, so the theory time is
          // converted back first. The turn by that angle leaves z alone.
          const UniversalTime t = offsets.ToUniversal(tt);
          const ephemlib::SiderealAngle s = TableSiderealAngle(t.mjd);
          const ephemlib::Vec3 e = orbit.EarthFixed(t.mjd);
          return ephemlib::Vec3{e[0] * s.cos - e[1] * s.sin, e[0] * s.sin + e[1] * s.cos, e[2]};
        },
        1e-6));
  }
  return file;
}

std::vector<std::pair<double, double>> BruteForcePasses(
    const std::function<double(double)>& altitude, double from, double to, double limit,
    double step) {
  auto crossing = [&](double lo, double hi) {
    const bool rising = altitude(lo) < limit;
    // A bracket of 60 s takes 16 halvings to get under 1 ms. `rising` lets the same loop find
    // rises and sets.
    while (hi - lo > 1e-3 / kSecondsPerDay) {
      const double mid = 0.5 * (lo + hi);
      if ((altitude(mid) < limit) == rising) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    return 0.5 * (lo + hi);
  };
  std::vector<std::pair<double, double>> passes;
  double t = from, rise = 0;
  bool up = altitude(t) >= limit;
  if (up) rise = t;
  // Sample times come from k and not from repeated addition, which keeps rounding from piling up.
  // The last sample may lie past `to`. A span is stored when it sets, so one still up at that
  // sample is not returned.
  for (long k = 1; t < to; ++k) {
    const double next = from + k * step / kSecondsPerDay;
    const bool now = altitude(next) >= limit;
    if (now && !up) rise = crossing(t, next);
    if (!now && up) passes.push_back({rise, crossing(t, next)});
    up = now;
    t = next;
  }
  return passes;
}

namespace {

constexpr double kEarthRate = 7.2921158553e-5;  // rad/s, sidereal

// The Earth-fixed vector `v` of a moment `seconds` after the pulse left, in the frame that was
// Earth-fixed when it left.
ephemlib::Vec3 TurnedBack(const ephemlib::Vec3& v, double seconds) {
  // The Earth turns east, hence the positive angle: 0.04 s gives 2.9e-6 rad, about 19 m at the
  // equator.
  const double c = std::cos(kEarthRate * seconds), s = std::sin(kEarthRate * seconds);
  return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

double Distance(const ephemlib::Vec3& a, const ephemlib::Vec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

double TrueRoundTrip(const TrueOrbit& orbit, const GeodeticStation& station, double mjd) {
  const ephemlib::Vec3 xyz = station.Cartesian();
  const ephemlib::Vec3 here{xyz[0] / 1000, xyz[1] / 1000, xyz[2] / 1000};
  double up = 0, down = 0;
  ephemlib::Vec3 met{};
  // The upward time depends on where the satellite is on arrival, so it is solved by repetition
  // from zero. Each round shrinks the error by about the satellite's speed over that of light, so
  // ten are ample.
  for (int i = 0; i < 10; ++i) {
    met = TurnedBack(orbit.EarthFixed(mjd + up / kSecondsPerDay), up);
    up = Distance(met, here) / ephemlib::kSpeedOfLight;
  }
  // The meeting point stays fixed here, while the station has been carried on for the whole of up
  // + down when the pulse returns.
  for (int i = 0; i < 10; ++i)
    down = Distance(TurnedBack(here, up + down), met) / ephemlib::kSpeedOfLight;
  return up + down;
}

}  // namespace zelmor::ephem::testing
