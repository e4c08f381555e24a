#pragma once
// The tables of the topocentric ephemeris program: the ephemeris of the satellite's direction,
// the sky path one hour earlier and the protocol of the local pole of the passage.
#include "common/time.h"
#include "ephem/run_inputs.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/astronomy.h"
#include "ephemlib/table_headers.h"

namespace zelmor::ephem {

/// What the three loops share.
struct TopocentricRun : BlockRun {
  int step_seconds;
};

/// The satellite's direction in the equatorial system of date, refraction included.
struct EquatorialDirection {
  double right_ascension;       ///< degrees, 0..360
  double declination;           ///< degrees
  double hour_angle;            ///< degrees, 0..360
  ephemlib::Vec3 unit;          ///< unit vector of the direction
  double sin_local, cos_local;  ///< of the local sidereal angle
};

/// The apparent direction of the satellite at `position` (km) from the station at sidereal angle
/// `s`, turned from the horizon into the equatorial system of date.
EquatorialDirection TopocentricEquatorial(ephemlib::SiderealAngle s, const ephemlib::Vec3& position,
                                          const ephemlib::Station& station,
                                          const ephemlib::Refraction& refraction);

/// Right ascension and declination (degrees) of the direction at altitude and azimuth (degrees)
/// for the sidereal angle `s` at the station.
struct RightAscensionDeclination {
  double right_ascension, declination;
};
RightAscensionDeclination SkyPathPoint(ephemlib::SiderealAngle s, const ephemlib::Station& station,
                                       double altitude, double azimuth);

/// The great circle through the directions half an output step before and after the row.
struct PassPoleResult {
  double hour_angle;   ///< of the pole, degrees 0..360
  double declination;  ///< of the pole on the northern side, degrees 0..90
  double gamma;        ///< the row's place along the circle, degrees
  double rate;         ///< of gamma, degrees a second
};
/// Nothing when the two directions are the same or opposite.
std::optional<PassPoleResult> PassPole(double half_step_days, const EquatorialDirection& before,
                                       const EquatorialDirection& after,
                                       const EquatorialDirection& now);

/// The rows (after their headers) of the ephemeris table, of the sky-path table when asked for,
/// and of the protocol table, from one walk over the blocks.
struct TopocentricTables {
  ephemlib::TableLines ephemeris, sky_path, protocol;
};
TopocentricTables MakeTopocentricTables(const TopocentricRun& run, bool sky_path);

/// The floor of the output step for the mean motion (revolutions a day).
int FlooredStep(int step_seconds, double mean_motion);

}  // namespace zelmor::ephem
