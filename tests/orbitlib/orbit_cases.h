#pragma once
// Parameter vectors of a few orbits, built the way the theory construction builds them.

#include "common/theory_data_file.h"
#include "orbitlib/intermediate_orbit.h"

namespace zelmor::testing {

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

inline constexpr double kMu = 398600.448, kC = 209.728850857, kSigma = -0.0355889244242;

/// The parameter vector of the intermediate orbit of mean elements, by the two passes in which
/// the mean-motion correction P(40) of the first refines the second.
inline TheoryParameters ParametersOf(const OrbitCase& c) {
  TheoryParameters p{};
  p[0] = kMu;
  p[1] = 6378.137;
  p[2] = kC;
  p[3] = kSigma;
  for (int pass = 0; pass < 2; ++pass) {
    const double n = (1.0 - p[39]) * 6.283185307179586 * c.revolutions_per_day / 86400.0;
    p = orbit::MeanMotionToAxisExtended(p, kMu, kC, kSigma, n, c.eccentricity, c.inclination);
    p = orbit::SecondOrderCoefficients(orbit::MeanElementIteration(p));
  }
  return p;
}

}  // namespace zelmor::testing
