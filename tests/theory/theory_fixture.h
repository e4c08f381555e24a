/*
 * Gives the theory tests a shared set of named orbits and turns one into a parameter vector: the
 * Earth constants are filled in first, then the orbit library adds what follows from the elements.
 */
#pragma once
// Parameter vectors of a few orbits of the simulated cases, for the tests of the theory
// construction.

#include "orbitlib/intermediate_orbit.h"
#include "theory/derivative_table.h"
#include "theory/theory_data.h"

namespace zelmor::theory::testing {

struct OrbitCase {
  const char* name;
  double mean_motion, eccentricity, inclination;
};

// Revolutions a day, eccentricity, degrees. Tests take entry 0 as the medium orbit, so its place
// must not change.
inline constexpr OrbitCase kOrbits[] = {
    {"medium", 6.46952408, 0.013551544, 52.547981},
    {"low", 13.807188, 0.020322996, 49.745601},
    {"eccentric", 9.38145643, 0.199988737, 33.888383},
    {"elongated", 2.00619059, 0.720263108, 63.283383},
    {"retrograde", 14.2, 0.001, 98.0},
    {"synchronous", 1.00277971, 0.002002864, 7.851257},
};

inline TheoryParameters EarthOnly() {
  TheoryParameters p{};
  p[parameter::kMu] = 398600.448;
  p[parameter::kEarthRadius] = 6378.137;
  p[parameter::kDistance] = 209.728850857;
  p[parameter::kAsymmetry] = -0.0355889244242;
  return p;
}

inline TheoryParameters ParametersOf(const OrbitCase& c) {
  return orbitlib::ParametersForElements(EarthOnly(), c.mean_motion, c.eccentricity, c.inclination);
}

}  // namespace zelmor::theory::testing
