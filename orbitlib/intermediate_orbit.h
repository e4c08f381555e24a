#pragma once
// The intermediate orbit of the theory: the relations between the satellite's mean elements, the
// three constants of motion and the dependent entries of the theory parameter vector P(1..50).
// Lengths in km, times in s, angles in radians unless said otherwise. The routines are pure and
// serve the theory construction as well as the orbit programs.

#include "common/theory_data_file.h"

namespace zelmor::orbitlib {

/// The three constants of the intermediate orbit's motion: alpha1 (km^2/s^2, minus mu over the
/// mean-motion axis), alpha2 (km^4/s^2, negative) and alpha3 (km^2/s, with the sign of cos i).
struct ConstantsOfMotion {
  double alpha1 = 0.0, alpha2 = 0.0, alpha3 = 0.0;
};

/// The constants of motion P(5)-P(7) of a parameter vector.
inline ConstantsOfMotion ConstantsOf(const TheoryParameters& p) {
  return {p[parameter::kAlpha1], p[parameter::kAlpha2], p[parameter::kAlpha3]};
}

/// The constants of motion for the mean motion n (rad/s), eccentricity e and inclination i
/// (degrees), with mu = P(1), c = P(3), sigma = P(4) of the Earth model. Seven passes of the axis
/// and latitude-bound iteration; they settle to rounding for e < 0.3 and i away from 0 and 180.
ConstantsOfMotion MeanMotionToAxis(double mu, double c, double sigma, double n, double e,
                                   double inclination_degrees);

/// The same with the Earth model of the parameter vector `earth`.
inline ConstantsOfMotion MeanMotionToAxis(const TheoryParameters& earth, double n, double e,
                                          double inclination_degrees) {
  return MeanMotionToAxis(earth[parameter::kMu], earth[parameter::kDistance],
                          earth[parameter::kAsymmetry], n, e, inclination_degrees);
}

/// The same, also storing what the iteration finds: P(1), P(3)-P(13) and P(41) of `p` are set
/// (P(9)-P(11) to the given e and i, P(41) to n); the other entries are kept.
TheoryParameters MeanMotionToAxisExtended(TheoryParameters p, double mu, double c, double sigma,
                                          double n, double e, double inclination_degrees);

/// From the constants of motion P(5)-P(7) and the Earth model P(1), P(3), P(4): the axis P(8),
/// eccentricity P(9), sin i and cos i P(10), P(11), the latitude bounds P(12), P(13), P(31) and
/// the mean motion P(41). Five passes; they reproduce the eccentricity given to
/// `MeanMotionToAxis` to about 1e-10 and the inclination to about 3e-9 rad.
TheoryParameters MeanElementIteration(TheoryParameters p);

/// The second-order coefficients P(14)-P(30) and P(32)-P(50) (angle relations and the secular
/// rates P(42)-P(44) of l, g, h in rad/s) from P(1), P(3), P(4), the sign of P(7), P(8)-P(10)
/// and P(41). Closed expressions of second order in the small parameter c/a.
TheoryParameters SecondOrderCoefficients(TheoryParameters p);

/// The theory parameter vector for mean elements: the mean motion (revolutions a day), the
/// eccentricity and the inclination (degrees), with the Earth model P(1)-P(4) of `earth`. Two
/// passes of the axis, element and second-order relations, the second with the mean-motion
/// correction of the first, so that P(42) returns the given mean motion.
TheoryParameters ParametersForElements(TheoryParameters earth, double mean_motion,
                                       double eccentricity, double inclination);

/// `p` with P(5)-P(7) set to `alpha` and the dependent entries refreshed (the iteration, then the
/// second-order coefficients): the parameter vector of the intermediate orbit of `alpha`.
TheoryParameters WithConstants(TheoryParameters p, const ConstantsOfMotion& alpha);

/// Eccentricity and inclination (degrees) held away from where the intermediate orbit loses its
/// meaning: an eccentricity below 1e-5 is taken as 1e-5 (a negative one as its magnitude), an
/// inclination within 0.1 degree of 0 or 180 as 0.1 degree from it.
struct ShapeElements {
  double eccentricity, inclination_degrees;
};
ShapeElements LimitedShape(double eccentricity, double inclination_degrees);

}  // namespace zelmor::orbitlib
