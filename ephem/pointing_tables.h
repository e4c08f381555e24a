#pragma once
// The pointing tables of the LD-2 and AFU-75 instruments: each passage of the approximation file
// sampled at a search step, fitted by a great circle, its culmination refined, and written with
// its rows at the output step.
#include <vector>

#include "common/time.h"
#include "ephem/run_inputs.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/astronomy.h"
#include "ephemlib/table_headers.h"

namespace zelmor::ephem {

/// The search step (seconds) for a mean motion (revolutions a day): about 1 % of the period, from
/// the table of steps, or 15 s above 14.1 revolutions a day.
int SearchStepSeconds(double mean_motion);

/// One accepted sample of a passage.
struct PassPoint {
  UniversalTime time;
  double altitude;    ///< apparent, degrees
  double azimuth;     ///< degrees
  double range;       ///< km, at the sample time
  double round_trip;  ///< flight time of a pulse fired at the sample time, ms
  char letter;        ///< visibility letter
  double phase_cosine;
};

/// The great circle fitted through the directions of a passage (all angles in degrees).
struct PassPlane {
  /// H0, the altitude of the circle's pole, and A0, the azimuth of its highest point (opposite
  /// the pole's).
  double pole_altitude = 0, pole_azimuth = 0;
  double mean_distance = 0;         ///< B0
  std::vector<double> beta, gamma;  ///< distance from and place along the circle
  double speeds[3] = {0, 0, 0};     ///< degrees a second along the circle at gamma -45, 0, +45
};

/// The fit through four or more points; fewer give an empty plane. The speeds come from central
/// differences of gamma over the points' own times, fitted by a quadratic in gamma.
PassPlane FitPassPlane(const std::vector<PassPoint>& points);

/// The culmination: the time of the highest apparent altitude and the direction there.
struct Culmination {
  UniversalTime time;
  double altitude, azimuth;  ///< degrees
  double range;              ///< km
};

/// Everything the walk over the passages needs.
struct PointingRun : BlockRun {
  double mean_motion;
  int step_seconds;   ///< output step
  double magnitude;   ///< standard magnitude, above 50 when none is known
  bool hour_earlier;  ///< the build switch: write the one-hour-earlier table too
};

/// The flight time (s) of a light pulse fired from the station at `t`: up to the satellite where
/// the pulse meets it, and back to where the Earth's rotation has carried the station meanwhile.
double RoundTripSeconds(const ephemlib::ChebyshevBlock& block, const PointingRun& run,
                        UniversalTime t);

/// The per-passage lines of the four tables.
struct PointingTables {
  ephemlib::TableLines pointing, topocentric, geocentric, hour_earlier;
  int passes = 0;
};

/// Walks the blocks that meet the requested interval and writes every pass that rises above the
/// minimum altitude, once, however many blocks it runs across. A pass is written with nine or
/// more accepted points: one with fewer is sampled again at the finer steps of whole seconds until
/// it has them, and one that is up for less than eight seconds with the four or more it has a
/// second apart. Its culmination is the highest point between its first and its last row.
PointingTables PointingEphemerisLoop(const PointingRun& run);

}  // namespace zelmor::ephem
