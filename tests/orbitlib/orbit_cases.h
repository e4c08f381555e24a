#pragma once
// Parameter vectors of a few orbits, built the way the theory construction builds them, for the
// tests of the orbit library and of the theory.

#include "common/earth_model.h"
#include "common/theory_data_file.h"
#include "orbitlib/intermediate_orbit.h"

namespace zelmor::testing {

/// Mean elements of an orbit: revolutions a day, eccentricity and inclination in degrees.
struct OrbitCase {
  const char* name;
  double revolutions_per_day, eccentricity, inclination;
};

inline constexpr OrbitCase kOrbitCases[] = {
    {"medium", 6.46952408, 0.013551544, 52.547981},
    {"low", 13.807188, 0.020322996, 49.745601},
    {"eccentric", 9.38145643, 0.199988737, 33.888383},
    {"critical", 11.0, 0.066, 63.4},
    {"retrograde", 14.2, 0.001, 98.0},
    {"synchronous", 1.00277971, 0.002002864, 7.851257},
};

/// The Earth model, mu, c and sigma, in the short names of the formulas.
inline constexpr double kMu = kEarthMu, kC = kEarthCentresDistance, kSigma = kEarthCentresShift;

/// The parameter vector of the intermediate orbit of the case's mean elements.
inline TheoryParameters ParametersOf(const OrbitCase& c) {
  TheoryParameters earth{};
  earth[parameter::kMu] = kMu;
  earth[parameter::kEarthRadius] = kEarthRadius;
  earth[parameter::kDistance] = kC;
  earth[parameter::kAsymmetry] = kSigma;
  return orbitlib::ParametersForElements(earth, c.revolutions_per_day, c.eccentricity,
                                         c.inclination);
}

}  // namespace zelmor::testing
