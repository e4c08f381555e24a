#pragma once
// The reference orbits of the simulated cases: Earth-fixed states every five minutes, read from
// the project's data and interpolated through their positions and velocities.
#include <optional>
#include <string>
#include <vector>

#include "common/time.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/astronomy.h"

namespace zelmor::ephem::testing {

/// The folder of a simulated case, or nothing when the reference data is absent.
std::optional<std::string> SimulatedCase(const std::string& name);

class TrueOrbit {
 public:
  explicit TrueOrbit(const std::string& folder);
  /// Earth-fixed position (km) at the universal time t.
  ephemlib::Vec3 EarthFixed(double mjd) const;
  double first() const { return times_.front(); }
  double last() const { return times_.back(); }

 private:
  std::vector<double> times_;
  std::vector<ephemlib::Vec3> positions_, velocities_;  ///< km and km/day
};

/// The Greenwich mean sidereal angle at the universal time `mjd`, by the 1982 definition that the
/// ephemeris tables use (with UT1 = UTC, as in the simulation), written out here from its
/// published coefficients so that the tests turn the orbit without the programs' own routine.
ephemlib::SiderealAngle TableSiderealAngle(double mjd);

/// A station from geodetic latitude and east longitude (degrees) and height (m) on the
/// reference ellipsoid.
struct GeodeticStation {
  double latitude, longitude, height;
  ephemlib::Vec3 Cartesian() const;  ///< metres
};

/// Topocentric direction from Earth-fixed vectors alone: geometric altitude and azimuth
/// (degrees) and range (km).
struct Direction {
  double altitude, azimuth, range;
};
Direction LookAngles(const ephemlib::Vec3& satellite_km, const GeodeticStation& station);

/// The flight time (s) of a light pulse fired from the station at `mjd` (universal time) to the
/// satellite and back, solved on the orbit's Earth-fixed states with the Earth's rotation.
double TrueRoundTrip(const TrueOrbit& orbit, const GeodeticStation& station, double mjd);

/// An approximation file of the true orbit: one block (fitted at the Chebyshev nodes) per span,
/// on the theory's time scale of `offsets`.
ephemlib::ApproximationFile TrueApproximation(
    const TrueOrbit& orbit, const TimeOffsetTable& offsets,
    const std::vector<std::pair<double, double>>& spans_ut, const GeodeticStation& station);

/// The spans (universal time) in which the geometric altitude is at least `limit` degrees, by a
/// plain scan every `step` seconds with the crossings bisected to 1 ms.
std::vector<std::pair<double, double>> BruteForcePasses(
    const std::function<double(double)>& altitude, double from, double to, double limit,
    double step);

}  // namespace zelmor::ephem::testing
