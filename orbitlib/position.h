#pragma once
// From the theory's angles to the satellite's position and velocity on the intermediate orbit.

#include "orbitlib/intermediate_orbit.h"
#include "orbitlib/vector.h"

namespace zelmor::orbitlib {

/// The solution of the Kepler-type equation of the intermediate orbit for the mean anomaly l
/// and the argument of perigee g (radians), with the angle coefficients of the parameter vector:
/// the eccentric-anomaly-type angle E, the true anomaly v and the argument of latitude u at the
/// end of the last pass, and the multiple angles formed at its start (which the node relation
/// and the short-periodic derivatives take). Passes end when E changes by less than 1e-10 rad
/// (the error of the last pass is about e times that), at most 200, enough for e up to 0.88.
struct AnomalySolution {
  double E, sinE, cosE;
  double v, sinv, cosv;
  double u, sinu, cosu;
  double dv;  ///< v - l
  double s2v, c2v, s4v, s2u, c2u, s4u;
};

AnomalySolution SolveAnomaly(const TheoryParameters& p, double l, double g);

/// Position (km) for the angles l, g = argument of perigee + pi/2, h = node - pi/2 (radians), in
/// the theory's frame (true equator and mean equinox of date for the observation programs; the
/// third axis along the axis of the intermediate orbit). `p` must have its dependent entries
/// refreshed for the constants of motion in force (`WithConstants`).
Vector3 ElementsToPosition(const TheoryParameters& p, const Triple& angles);

struct PositionVelocity {
  Vector3 position;  ///< km
  Vector3 velocity;  ///< km/s, of the intermediate orbit at fixed constants of motion
};

/// Position and velocity on the intermediate orbit, in the frame of `ElementsToPosition`.
PositionVelocity ComputePositionVelocity(const TheoryParameters& p, const Triple& angles);

}  // namespace zelmor::orbitlib
