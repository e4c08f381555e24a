#pragma once
// The momenta of the theory and the harmonic coefficients of the intermediate orbit's radial and
// latitude motions, from its three constants of motion.

#include <array>

#include "orbitlib/intermediate_orbit.h"
#include "orbitlib/vector.h"

namespace zelmor::orbitlib {

/// The series vector S(1..90), held from index 0: the intermediate orbit's elements (S(8) axis
/// in km, S(9) e, S(10) sin i, S(11) cos i with the sign of alpha3), the bounds and moduli of its
/// motions, the rates S(24)-S(27) of l, g, h and the Keplerian mean motion (rad/s), and the
/// harmonic coefficients S(41)-S(90).
using SeriesVector = std::array<double, 90>;

inline double Entry(const SeriesVector& s, int k) {
  return s[static_cast<std::size_t>(k - 1)];
}

struct EccentricitySeries {
  SeriesVector s{};
  Triple momenta{};  ///< Y1, Y2, Y3, conjugate to l, g, h
};

/// The series of the intermediate orbit of `alpha`, with the Earth model mu = P(1), c = P(3),
/// sigma = P(4) of `p`. Truncated power series in the eccentricity-type quantities (to the tenth
/// power), so the coefficients hold to about e^10 and (c/a)^8; valid for bound orbits away from
/// the equator (circular and equatorial orbits make divisors vanish).
EccentricitySeries BuildEccentricitySeries(const TheoryParameters& p,
                                           const ConstantsOfMotion& alpha);

}  // namespace zelmor::orbitlib
