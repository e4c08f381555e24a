// The second-order coefficients are written in the symbols P(k) of their published derivation;
// elsewhere the entries go by their names.

#include "orbitlib/intermediate_orbit.h"

#include <cmath>

#include "common/time.h"
#include "common/units.h"

namespace zelmor::orbitlib {

using namespace parameter;

namespace {

// Bundles the constants with the axis, bounds and angles that MeanMotionToAxisExtended stores as
// well.
struct AxisSolution {
  ConstantsOfMotion alpha;
  double axis, s1, s2, si, ci;
};

// The latitude bounds s1, s2 and the axis A follow from the mean motion by a fixed-point
// iteration around the Keplerian values s1 = sin i, s2 = -sin i, A = a0. It is the way back of
// MeanElementIteration and looks like it. The two stay apart: the programs' files are kept bit
// for bit, and each one's rounding follows its own order of the arithmetic.
AxisSolution SolveAxis(double mu, double c, double sigma, double n, double e,
                       double inclination_degrees) {
  const double ir = inclination_degrees * kRadiansPerDegree;
  const double si = std::sin(ir), ci = std::cos(ir);
  double s1 = si, s2 = -si;
  // Two thirds as the published relation writes it, to 15 digits, not the exact 2.0 / 3.0.
  const double w = std::pow(n * mu, 0.666666666666667);
  // Kepler's law n^2 a0^3 = mu makes (n mu)^(2/3) equal to mu / a0, so alpha1 is -mu / a0.
  const double alpha1 = -w;
  const double a0 = mu / w;
  double A = a0;
  const double ca0 = c / a0;
  const double E = 1.0 - e * e, Ep = 2.0 - E, E4 = E * E;
  double q2 = 0.0, q4 = 0.0, R1 = 0.0, oms1 = 0.0;
  for (int pass = 0; pass < 7; ++pass) {
    const double q = c / (A * E);
    q2 = q * q;
    q4 = q2 * q2;
    const double t = sigma * q;
    // X and Y are the N1 and T1 of MeanElementIteration, written in the bound s itself; there x1
    // stands for s^2.
    auto X = [&](double s) { return 1.0 - 2.0 * t * s - E * q2 * s * s; };
    auto Y = [&](double s) { return 1.0 + 2.0 * Ep * q2 * s * s + E4 * q4 * s * s * s * s; };
    const double s1sq = s1 * s1;
    oms1 = 1.0 - s1sq;
    R1 = X(s1) / Y(s1);
    const double Z1 = 1.0 - R1 * oms1;
    A = a0 * (1.0 - q2 * E * oms1 * R1);
    const double s2sq = s2 * s2;
    const double R2 = X(s2) / Y(s2);
    const double Z2 = 1.0 - R2 * (1.0 - s2sq);
    const double W1 = Z1 + s2 * s1sq * (2.0 * t + q * ca0 * (2.0 * s1 + s2));
    const double W2 = Z2 + s1 * s2sq * (2.0 * t + q * ca0 * (2.0 * s2 + s1));
    const double g = std::sqrt((W1 / W2) * (Z2 / Z1));
    const double h = R1 / R2;
    // With sigma = 0 the starting values are already the solution: g = h = 1 and D = 4 si, so s2 =
    // -4 si^2 / (4 si) = -si and s1 = 2 si - si = si. D has the factor si, so an inclination of 0
    // would divide by zero.
    const double D = 2.0 * g * (g + 1.0) * h * si;
    s2 = (h - h * (g + 1.0) * (g + 1.0) * si * si + (1.0 - g * g * h) * s2sq - 1.0) / D;
    // s1 follows from the new s2, so that si stays the weighted mean (s1 - g s2) / (1 + g).
    s1 = (g + 1.0) * si + g * s2;
  }
  const double V = 1.0 + 2.0 * Ep * q2 + E4 * q4;
  // The root gives only the magnitude; the sign comes from cos i, negative for retrograde orbits.
  // q2, R1 and oms1 still belong to the bounds with which the last pass began, so the passes must
  // have settled.
  double alpha3 = std::sqrt(mu * V * A * E * oms1 * R1);
  if (ci < 0.0) alpha3 = -alpha3;
  const double alpha2 = -mu * A * E * (1.0 + R1 * oms1 * (2.0 * Ep * q2 + E4 * q4));
  return {{alpha1, alpha2, alpha3}, A, s1, s2, si, ci};
}

}  // namespace

ConstantsOfMotion MeanMotionToAxis(double mu, double c, double sigma, double n, double e,
                                   double inclination_degrees) {
  return SolveAxis(mu, c, sigma, n, e, inclination_degrees).alpha;
}

TheoryParameters MeanMotionToAxisExtended(TheoryParameters p, double mu, double c, double sigma,
                                          double n, double e, double inclination_degrees) {
  const AxisSolution s = SolveAxis(mu, c, sigma, n, e, inclination_degrees);
  p[kMu] = mu;
  p[kDistance] = c;
  p[kAsymmetry] = sigma;
  p[kAlpha1] = s.alpha.alpha1;
  p[kAlpha2] = s.alpha.alpha2;
  p[kAlpha3] = s.alpha.alpha3;
  p[kAxis] = s.axis;
  p[kEccentricity] = e;
  p[kSinInclination] = s.si;
  p[kCosInclination] = s.ci;
  p[kUpperLatitudeBound] = s.s1;
  p[kLowerLatitudeBound] = s.s2;
  p[kMeanMotion] = n;
  return p;
}

// The eccentricity series run this inversion too, in seven passes, forming q^2 first and taking
// w2 ahead of w1, a and E. The two stay apart: the programs' files are kept bit for bit, and
// rounding follows the order of the arithmetic.
TheoryParameters MeanElementIteration(TheoryParameters p) {
  const double mu = p[kMu], c = p[kDistance], sigma = p[kAsymmetry];
  const double a1 = p[kAlpha1], a2 = p[kAlpha2], a3 = p[kAlpha3];
  const double a0 = -mu / a1;
  double a = a0;
  const double pp = -a2 / mu;
  double E = pp / a0;
  // For c = 0 this ratio is cos^2 i. It is the common start for w1 = 1 - s1^2 and w2 = 1 - s2^2.
  const double w0 = -a3 * a3 / a2;
  double w1 = w0, w2 = w0;
  const double k = a3 * a3 / mu;
  double q = 0.0, t = 0.0;
  for (int pass = 0; pass < 5; ++pass) {
    q = c / (a * E);
    t = q * sigma;
    const double B = 2.0 * (2.0 - E) * q * q;
    const double QE = E * q * q;
    const double QE2 = QE * QE;
    const double x1 = 1.0 - w1;
    const double r1 = std::sqrt(std::fabs(x1));
    const double T1 = 1.0 + B * x1 + QE2 * x1 * x1;
    const double N1 = 1.0 - 2.0 * t * r1 - QE * x1;
    const double R = N1 / T1;
    const double U = 1.0 + B + QE2;
    const double UR = U * R;
    const double Z = 1.0 + w1 * (UR - R);
    // The order counts: a still uses the w1 of the pass before, E needs the new a, and w2 below
    // needs both.
    a = a0 * (1.0 - QE * w1 * R);
    E = pp / (a * Z);
    w1 = w0 * Z / UR;
    const double x2 = 1.0 - w2;
    const double r2 = -std::sqrt(std::fabs(x2));
    const double T2 = 1.0 + B * x2 + QE2 * x2 * x2;
    const double N2 = 1.0 - 2.0 * t * r2 - QE * x2;
    w2 = k * T2 / (U * a * E * N2);
  }
  const double e2 = 1.0 - E;
  p[kAxis] = a;
  p[kEccentricity] = std::sqrt(std::fabs(e2));
  const double x1 = 1.0 - w1;
  const double s1 = std::sqrt(std::fabs(x1));
  p[kUpperLatitudeBound] = s1;
  p[kLowerLatitudeBound] = -std::sqrt(std::fabs(1.0 - w2));
  // Turns the upper latitude bound into sin i. The whole correction has the factor t, so with
  // sigma = 0 sin i is s1 itself.
  p[kSinInclination] = s1 + t * w1 * (1.0 - 3.0 * t * s1 - (3.0 - 4.0 * x1 + e2) * q * q);
  double ci = std::sqrt(std::fabs(1.0 - p[kSinInclination] * p[kSinInclination]));
  if (a3 < 0.0) ci = -ci;
  p[kCosInclination] = ci;
  // The inverse of alpha1 = -(n mu)^(2/3) in SolveAxis, so the mean motion given there comes back
  // to rounding.
  p[kMeanMotion] = std::sqrt(-a1 * a1 * a1) / mu;
  // Since -mu / a1 is a0, this is e a / a0.
  p[kKeplerEccentricity] = -p[kAxis] * p[kEccentricity] * a1 / mu;
  return p;
}

TheoryParameters SecondOrderCoefficients(TheoryParameters p) {
  // P writes through to p. Entries are used soon after they are set, such as P(14) in F and P(26)
  // in P(35), so the order of the lines matters.
  const FormulaSymbols P(p);
  const double mu = P(1), c = P(3), sigma = P(4), a = P(8), eps = P(9), s = P(10);
  const double S = s * s, S4 = S * S, K = 1.0 - S;
  const double e2 = eps * eps, E = 1.0 - e2, e4 = e2 * e2;
  const double q = c / (a * E), Q = q * q, t = q * sigma, sigma2 = sigma * sigma;
  // cos i is formed anew from P(10) and the sign of P(7); P(11) is not read.
  double ci = std::sqrt(std::fabs(1.0 - s * s));
  if (P(7) < 0.0) ci = -ci;

  P(14) =
      eps * (1.0 + E * Q * (1.0 - 2.0 * S + Q * (3.0 - 2.0 * K * K * e2 - 16.0 * S + 14.0 * S4)));
  P(15) = -t * (1.0 - 2.0 * S - Q * (3.0 + e2 * (1.0 - 2.0 * S4) - 12.0 * S + 10.0 * S4));
  P(16) = t * s * (1.0 - Q * (5.0 - 6.0 * S - (1.0 - 2.0 * S) * e2));
  P(26) = 0.125 * Q * S * (E - 4.0 * Q * E * K + sigma2);
  P(27) = 0.125 * e2 * Q * (S - Q * (1.0 + e2 * S4 - 10.0 * S + 11.0 * S4));
  const double G = std::sqrt(mu * a * E);
  P(17) = G * (1.0 + (Q / 2.0) * ((3.0 + e2) * K + (6.0 - 7.0 * S) * sigma2) -
               (Q * Q / 8.0) * K * (9.0 + 11.0 * S + (6.0 + 34.0 * S) * e2 + (1.0 + 3.0 * S) * e4));
  P(18) =
      G *
      (1.0 - (Q * Q / 8.0) * (9.0 - 72.0 * S + 64.0 * S4 + (2.0 - 40.0 * S + 48.0 * S4) * e2 + e4) -
       (Q / 2.0) * (3.0 - 4.0 * S - e2));
  // With m = 8 P(26), the bracket 1 + 2 P(26) + 9 P(26)^2 is 1 + m / 4 + 9 m^2 / 64, the first
  // terms of the mean of 1 / sqrt(1 - m x^2), which the eccentricity series call Kzm. P(27) does
  // the same for the radial motion.
  P(19) =
      ((9.0 * P(27) + 2.0) * P(27) + 1.0) * P(17) / (((9.0 * P(26) + 2.0) * P(26) + 1.0) * P(18));
  const double tp = t * s * ci;
  P(20) = 2.0 * tp * (1.0 - Q * (4.0 - 5.0 * S + e2 * S));
  const double Qc = Q * ci;
  P(21) =
      -Qc * (1.0 + e2 / 2.0 +
             (Q / 16.0) * (24.0 - 56.0 * S - (2.0 + 3.0 * S) * e4 - 4.0 * (1.0 + 16.0 * S) * e2));
  P(22) = -2.0 * Qc * eps * (1.0 + (Q / 8.0) * (4.0 - 28.0 * S - (6.0 + 7.0 * S) * e2));
  P(23) = -0.25 * Qc * e2 * (1.0 - (Q / 2.0) * (11.0 + (1.0 + S) * e2));
  const double Qx = Q * Q * ci / 64.0;
  P(24) = 16.0 * Qx * eps * e2 * (2.0 - S);
  P(25) = Qx * e4 * (2.0 + S);
  P(28) = -0.5 * Qc * (E + 3.0 * sigma2 - (Q / 8.0) * E * (30.0 - 35.0 * S + (2.0 + 3.0 * S) * e2));
  P(29) = Q * tp * E;
  P(30) = 6.0 * E * E * Qx * S;
  const double K1 =
      1.0 -
      (Q * Q / 8.0) * E * (20.0 - 136.0 * S + 113.0 * S4 - (8.0 + 24.0 * S - 47.0 * S4) * e2) -
      (Q / 2.0) * E * (4.0 - 7.0 * S);
  const double K2 =
      Q * E *
      (2.0 - 3.0 * S + (Q / 2.0) * (2.0 - 22.0 * S + 19.0 * S4 - (10.0 - 13.0 * S) * e2 * S));
  // P(14) must lie below 1 in magnitude for the root to exist and not vanish.
  const double F = E * E / ((K1 + K2) * std::sqrt(1.0 - P(14) * P(14)));
  const double L1 = (Q / 2.0) * ((Q / 2.0) * (6.0 - 20.0 * S + 15.0 * S4 - e2 * S4) - S);
  const double L2 = -(2.0 - S) * Q * (Q / 2.0) * S;
  const double L3 = 3.0 * Q * (Q / 8.0) * S4;
  P(32) = F * ((1.0 + P(14) * P(14) / 2.0) * L3 + L1 + L2);
  P(33) = F * P(14) * (2.0 * L3 + L2);
  P(34) = F * (e2 / 4.0) * L3;
  const double Fp = Q * F * P(18) / P(17);
  P(35) = 0.5 * Fp * S * (3.0 * P(26) + 1.0);
  P(36) = -Fp * s * (2.0 * P(15) - 1.5 * s * P(16));
  P(38) = -P(16) * Fp * S / 6.0;
  P(37) = -Fp * S * (0.25 + P(26));
  P(39) = 0.125 * P(26) * Fp * S;
  P(40) = -P(32) - P(19) * P(35);
  P(45) = P(19) - 1.0;
  // P(40) = 0.001 would make the rate P(41) / 0.999. The rates of g and h are multiples of P(42),
  // so it comes first.
  P(42) = P(41) / (1.0 - P(40));
  P(43) = P(42) * P(45);
  P(46) = P(19) * P(28) + P(21);
  P(44) = P(46) * P(42);
  P(47) = P(26) * (4.0 * P(26) + 1.0);
  P(48) = -0.75 * P(26) * P(26);
  P(49) = -P(19) * P(27) * (4.0 * P(27) + 1.0);
  P(50) = 0.75 * P(19) * P(27) * P(27);
  // The coupling terms go in last, when P(28), P(35), P(47) and P(49) are known. The four entries
  // were assigned afresh above, so a second call on the function's own result does not add the
  // terms twice.
  P(23) += P(49) * P(28);
  P(30) += P(47) * P(28);
  P(34) += P(49) * P(35);
  P(37) += P(47) * P(35);
  return p;
}

TheoryParameters ParametersForElements(TheoryParameters p, double mean_motion, double eccentricity,
                                       double inclination) {
  // The first pass takes the mean motion uncorrected, whatever correction p brought along.
  p[kMeanMotionCorrection] = 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    // Revolutions a day become radians a second: 14 a day give about 0.001018 rad/s. The second
    // pass lowers this by the factor 1 - P(40), which the division in P(42) takes out again as
    // closely as the corrections of the two passes agree.
    const double n = (1.0 - p[kMeanMotionCorrection]) * kTwoPi * mean_motion / kSecondsPerDay;
    p = orbitlib::MeanMotionToAxisExtended(p, p[kMu], p[kDistance], p[kAsymmetry], n, eccentricity,
                                           inclination);
    // The iteration replaces the shape, inclination and bounds just stored with those that follow
    // from the constants of motion, and the second-order relations then build on these.
    p = orbitlib::MeanElementIteration(p);
    p = orbitlib::SecondOrderCoefficients(p);
  }
  return p;
}

TheoryParameters WithConstants(TheoryParameters p, const ConstantsOfMotion& alpha) {
  p[kAlpha1] = alpha.alpha1;
  p[kAlpha2] = alpha.alpha2;
  p[kAlpha3] = alpha.alpha3;
  // The second-order coefficients read the axis, eccentricity and sin i that the iteration writes,
  // so the iteration has to run first.
  return SecondOrderCoefficients(MeanElementIteration(p));
}

ShapeElements LimitedShape(double eccentricity, double inclination_degrees) {
  constexpr double kLeastEccentricity = 1e-5, kLeastInclination = 0.1;
  double e = std::fabs(eccentricity);
  if (e < kLeastEccentricity) e = kLeastEccentricity;
  double i = inclination_degrees;
  // An inclination of -0.05 becomes +0.1 and one of 179.95 becomes 179.9, while -5 passes
  // unchanged.
  if (std::fabs(i) < kLeastInclination) i = kLeastInclination;
  if (std::fabs(i - 180.0) < kLeastInclination) i = 180.0 - kLeastInclination;
  return {e, i};
}

}  // namespace zelmor::orbitlib
