#pragma once
// Osculating Keplerian elements and state vectors turned into the SAO mean elements the theory
// starts from, through the relations of the theory's own intermediate orbit.

#include <string>

#include "common/mean_element_file.h"
#include "common/theory_data_file.h"

namespace zelmor::driver {

/// Position (km) and velocity (km/s) in the frame in which node and inclination are measured.
struct StateVector {
  double x = 0, y = 0, z = 0;
  double vx = 0, vy = 0, vz = 0;
};

/// The state on the Keplerian ellipse (mu = 398600.47 km^3/s^2) of axis a (km), eccentricity e
/// and i, omega, node, M in degrees. Kepler's equation is solved to rounding.
StateVector KeplerToStateVector(double a, double e, double i, double omega, double node,
                                double mean_anomaly);

/// The mean anomaly (degrees, 0-360) of the true anomaly v (degrees) for eccentricity e.
double TrueToMeanAnomaly(double e, double v);

/// The intermediate orbit through a state, and its mean elements.
struct MeanOrbit {
  TheoryParameters p{};
  double perigee = 0, node = 0, inclination = 0;  ///< degrees, 0-360 (inclination 0-180)
  double eccentricity = 0;
  double mean_anomaly = 0;     ///< revolutions, 0-1
  double mean_motion = 0;      ///< revolutions a day
  double g = 0, h = 0, l = 0;  ///< the theory's angles, radians
};
/// Solves the angle relations of the intermediate orbit backwards for l, g, h. The true anomaly
/// is kept on the turn of the eccentric anomaly and the cosines within [-1, 1]; a circular orbit
/// puts the perigee at the state's position.
MeanOrbit OsculatingToMean(const StateVector& state);
/// The angles and the mean motion of the orbit as SAO mean elements; name, magnitude, epoch and
/// drift are left at their defaults.
MeanElements ElementsOf(const MeanOrbit& orbit);

/// An osculating set at a passage of the ascending node, its time three hours ahead of UTC.
struct OsculatingSet {
  std::string name;
  int day = 0, month = 0, year = 0, hour = 0, minute = 0;
  double seconds = 0;
  double period_change = 0;  ///< minutes per revolution
  double axis = 0;           ///< km
  double eccentricity = 0;
  double inclination = 0, node = 0, perigee = 0;  ///< degrees
};
/// The SAO mean elements of an osculating set (epoch in UTC).
MeanElements ConvertOsculatingSet(const OsculatingSet& set);

}  // namespace zelmor::driver
