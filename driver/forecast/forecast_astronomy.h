#pragma once
// The arithmetic of the long-term culmination forecast: the satellite's position from the secular
// part of its theory, its direction from the station, the search for culminations, the Sun's
// direction and the Earth's shadow. Times are MJD taken as universal time (no time-scale offset:
// the chart's resolution is a minute); positions are km in the frame of the theory's angles, which
// the station reaches through the Greenwich sidereal angle. Short-periodic terms are left out, so
// a position is good to some kilometres and a culmination time to some tens of seconds.

#include <string>

#include "common/theory_data_file.h"
#include "common/units.h"
#include "orbitlib/vector.h"

namespace zelmor::driver {

using orbitlib::Vector3;

/// What the forecast takes of the theory data file: the parameter vector and mean angles of the
/// set in force (the improved one when the file holds it).
struct ForecastTheory {
  std::string name;  ///< the satellite's name, 20 characters
  TheoryParameters p{};
  double epoch = 0.0;  ///< MJD, universal time
  double l0 = 0.0;     ///< mean anomaly at the epoch, rad
  double g0 = 0.0;     ///< argument of perigee + pi/2, rad
  double h0 = 0.0;     ///< node - pi/2, rad
  double drift = 0.0;  ///< of the mean anomaly, rad/day^2

  static ForecastTheory From(const TheoryDataFile& file);
  /// The position (km) at `mjd` with the secular rates P(42)-P(44) and the drift.
  Vector3 PositionAt(double mjd) const;
};

/// The Sun's direction (unit vector, mean equator and equinox of date) at `mjd`, from a short
/// series good to about 0.01 rad.
Vector3 ForecastSunDirection(double mjd);

/// The obliquity used by `ForecastSunDirection`, 23.44125 degrees (the tables take the nearest
/// single-precision value instead).
inline constexpr double kForecastObliquity = 23.44125 * kRadiansPerDegree;
static_assert(kForecastObliquity == 0.4091269932831208);

/// Whether the satellite at `position` (km) is in the Earth's shadow, a cylinder of radius
/// 6378.14 km behind the Earth along the unit Sun direction `sun`.
bool InEarthShadow(const Vector3& position, const Vector3& sun);

/// Azimuth (degrees from north through east, 0-360), elevation (degrees above the geocentric
/// horizon) and range (km) of the satellite from the station.
struct Topocentric {
  double azimuth = 0.0, elevation = 0.0, range = 0.0;
};

struct Culmination {
  double mjd = 0.0;
  double elevation = 0.0;  ///< degrees; 0 or below when none was found before the end
};

/// The satellite seen from one station (geocentric Earth-fixed X, Y, Z in metres).
class ForecastSky {
 public:
  ForecastSky(const ForecastTheory& theory, double x, double y, double z)
      : theory_(theory), x_(x), y_(y), z_(z) {}

  double Elevation(double mjd) const;
  Topocentric Direction(double mjd) const;
  /// The next culmination from `start` on, searched in steps of a minute (five below -20
  /// degrees, a pass entered in such a step walked again by minutes) up to `end`: the time of
  /// the highest elevation of the pass then in progress or next to come, at the top of the
  /// parabola through its highest minute and the two beside it. Started in a pass that sinks, it
  /// gives the start.
  Culmination FindCulmination(double start, double end) const;
  /// The first whole minute after `mjd` at which the satellite is no longer above the horizon
  /// or no longer sinking, or the first at or after `end`: where the search for the next
  /// culmination goes on. For a pass that is its set; a satellite that never sets culminates
  /// again once it climbs.
  double EndOfDescent(double mjd, double end) const;
  /// The time (s) the pass around `mjd` stays above 10 degrees, walked in steps of 20 s and
  /// each end interpolated between its two steps; at most a day each way, and 0 for a pass that
  /// does not reach 10 degrees at `mjd`.
  double PassLengthAbove10(double mjd) const;
  /// The sine of the Sun's altitude at the station (on a sphere of 6378.14 km) for the unit Sun
  /// direction `sun` of the same time.
  double SunAltitudeSine(double mjd, const Vector3& sun) const;

  const ForecastTheory& theory() const { return theory_; }

 private:
  /// The station's geocentric latitude (phi) and longitude (lambda) as sines and cosines, the
  /// satellite's offset from the station and its length (km), at one time.
  struct HorizonView {
    double sin_phi = 0.0, cos_phi = 0.0, sin_lambda = 0.0, cos_lambda = 0.0;
    Vector3 d;
    double range = 0.0;
  };
  Vector3 StationAt(double mjd) const;
  HorizonView View(double mjd) const;
  static double ElevationOf(const HorizonView& v);
  ForecastTheory theory_;
  double x_, y_, z_;
};

}  // namespace zelmor::driver
