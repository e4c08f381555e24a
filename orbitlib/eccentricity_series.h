#pragma once
// The momenta of the theory and the harmonic coefficients of the intermediate orbit's radial and
// latitude motions, from its three constants of motion.

#include <array>

#include "orbitlib/intermediate_orbit.h"
#include "orbitlib/vector.h"

namespace zelmor::orbitlib {

struct SeriesVectorTag;
/// The series vector S(1..90): the intermediate orbit's elements, the bounds and moduli of its
/// motions, the secular rates and the harmonic coefficients S(41)-S(90).
using SeriesVector = IndexedVector<SeriesVectorTag, 90>;
using SeriesIndex = SeriesVector::Index;

/// The entries of the series vector that code outside the series' derivation reads. Lengths in
/// km, rates in rad/s.
namespace series {
inline constexpr SeriesIndex kEccentricity{9};     ///< eccentricity
inline constexpr SeriesIndex kSinInclination{10};  ///< sine of the inclination
inline constexpr SeriesIndex kCosInclination{11};  ///< cosine of the inclination, sign of alpha3
inline constexpr SeriesIndex kAnomalyEccentricity{12};  ///< eccentricity of the radial anomaly
inline constexpr SeriesIndex kLatitudeXi{13};           ///< xi of the latitude quotient
inline constexpr SeriesIndex kLatitudeLambda{14};       ///< lambda of the latitude quotient
inline constexpr SeriesIndex kLatitudeMomentum{16};     ///< G of the latitude motion, km^2/s
inline constexpr SeriesIndex kRadialMomentum{17};       ///< G of the radial motion, km^2/s
inline constexpr SeriesIndex kLatitudeModulus{18};      ///< modulus of the latitude motion
inline constexpr SeriesIndex kRadialModulus{19};        ///< modulus of the radial motion
inline constexpr SeriesIndex kMeanAnomalyRate{24};      ///< secular rate of l, rad/s
inline constexpr SeriesIndex kPerigeeRate{25};          ///< secular rate of g, rad/s
inline constexpr SeriesIndex kNodeRate{26};             ///< secular rate of h, rad/s
inline constexpr SeriesIndex kKeplerMeanMotion{27};  ///< Keplerian mean motion of the axis, rad/s
}  // namespace series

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
