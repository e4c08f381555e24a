// The table follows its published derivation step by step, in its symbols P(k) and T(j).

#include "theory/derivative_table.h"

#include <array>
#include <cmath>

namespace zelmor::theory {
namespace {

using Triple = std::array<double, 3>;

}  // namespace

// Differentiates in two stages. Rows 1 and 2 come straight from the parameters and, with 2 *
// alpha3, make up the matrix M. The radial and latitude parts then differentiate the roots of
// their polynomials, and quantities built on them, by (alpha1/2, -alpha2, alpha3^2), and chain()
// turns those triples into momentum derivatives. The last loop combines finished rows by product
// and quotient rules. Because later rows read earlier ones through T, the order of the blocks
// matters.
DerivativeTable BuildDerivativeTable(const TheoryParameters& p) {
  const FormulaSymbols P(p);
  DerivativeTable table{};
  const FormulaSymbols T(table);

  const double mu = P(1), c = P(3), sigma = P(4);
  const double alpha1 = P(5), alpha2 = P(6), alpha3 = P(7);
  const double a = P(8), e = P(9), sin_i = P(10), cos_i = P(11), s1 = P(12), s2 = P(13);
  const double c2 = c * c;

  // Rows 1 and 2: the derivatives of alpha1/2 and -alpha2, which are the secular rates.
  const double f = 1.0 / (1.0 + P(19) * P(35) + P(32));
  T(1) = {f * P(41), (P(19) - 1.0) * f * P(41), (P(19) * P(28) + P(21)) * f * P(41)};
  const double m = 8.0 * P(26);
  double series = 1.0, term = 1.0;
  // Sums the power series of the complete elliptic integral of the first kind, divided by pi/2, up
  // to m^5. For m = 0.04 the first terms are 1 + 0.01 + 0.000225.
  for (int k = 1; k <= 5; ++k) {
    const double ratio = (2.0 * k - 1.0) / (2.0 * k);
    term *= ratio * ratio * m;
    series += term;
  }
  const double F2 = 2.0 * P(17) * f / series;
  T(2) = {-F2 * P(35), (P(32) + P(35) + 1.0) * F2, (P(32) * P(28) - P(35) * P(21) + P(28)) * F2};

  // Chain multipliers: derivatives of (alpha1/2, -alpha2, alpha3^2) by the momenta.
  std::array<Triple, 3> M{T(1), T(2), Triple{0.0, 0.0, 2.0 * alpha3}};
  // Multiplies a row vector by M. The input must be ordered as derivatives by alpha1/2, -alpha2
  // and alpha3^2, and M needs T(1) and T(2) already filled.
  auto chain = [&](const Triple& d) {
    Triple out{};
    for (int k = 0; k < 3; ++k) out[k] = d[0] * M[0][k] + d[1] * M[1][k] + d[2] * M[2][k];
    return out;
  };
  // Marks the component taken by alpha1/2. Since alpha1 is twice that variable, its derivative is
  // 2 * delta, which is where the extra factors of two beside delta come from.
  const Triple delta{1.0, 0.0, 0.0};

  // The radial motion: roots r_p and r_a of the radial polynomial.
  const double rp = (1.0 - e) * a, ra = (1.0 + e) * a;
  const double Dq = 2.0 * (mu / alpha1 + a);
  const double Eq = (alpha3 * alpha3 + alpha2) * c2 / (alpha1 * rp * ra);
  struct Root {
    double rad;
    Triple d;
  };
  // Differentiates a root implicitly: minus the partial derivative of the quartic by each
  // variable, over its slope den at the root. A double root would make den zero. The member rad is
  // the square root of the remaining quadratic factor at rho, and later steps divide by it.
  auto radial_root = [&](double rho) {
    double den = 4.0 * alpha1 * rho * rho * rho + 6.0 * mu * rho * rho +
                 2.0 * (alpha1 * c2 + alpha2) * rho + 2.0 * mu * c2;
    return Root{std::sqrt(rho * rho + Dq * rho + Eq),
                {-2.0 * rho * rho * (rho * rho + c2) / den, (rho * rho + c2) / den, -c2 / den}};
  };
  const Root Rp = radial_root(rp), Ra = radial_root(ra);
  Triple da{}, de{}, H{}, drad_p{}, drad_a{}, G{}, B{}, C{};
  for (int k = 0; k < 3; ++k) {
    da[k] = (Rp.d[k] + Ra.d[k]) / 2.0;
    // Follows from r_p = a(1 - e) and r_a = a(1 + e). If both roots only scale, say a = 1, e = 0.1
    // with derivatives 0.9 and 1.1, the two products are both 0.99 and de is 0, while da is 1.
    de[k] = (Ra.d[k] * (1.0 - e) - Rp.d[k] * (1.0 + e)) / (2.0 * a);
  }
  const double prpa = rp * ra;
  // H is the derivative of Eq: the explicit change of alpha1, alpha2 or alpha3^2 in each
  // component, plus the change of the product r_p * r_a in its denominator.
  H[0] = -2.0 * Eq / alpha1 - (rp * Ra.d[0] + ra * Rp.d[0]) * Eq / prpa;
  H[1] = -c2 / (alpha1 * prpa) - (rp * Ra.d[1] + ra * Rp.d[1]) * Eq / prpa;
  H[2] = c2 / (alpha1 * prpa) - (rp * Ra.d[2] + ra * Rp.d[2]) * Eq / prpa;
  for (int k = 0; k < 3; ++k) {
    auto drad = [&](double rho, const Root& r) {
      return ((2.0 * rho + Dq) * r.d[k] + 2.0 * rho * da[k] -
              delta[k] * 4.0 * rho * mu / (alpha1 * alpha1) + H[k]) /
             (2.0 * r.rad);
    };
    drad_p[k] = drad(rp, Rp);
    drad_a[k] = drad(ra, Ra);
  }
  for (int k = 0; k < 3; ++k) {
    const double sc = drad_p[k] * Ra.rad + drad_a[k] * Rp.rad;
    // The product rule for the square root of -alpha1 * Rp.rad * Ra.rad, with P(18) standing for
    // that root; sc is the derivative of the product of the two radicals.
    G[k] = (-2.0 * delta[k] * Rp.rad * Ra.rad - alpha1 * sc) / (2.0 * P(18));
    B[k] = ((Ra.d[k] - Rp.d[k]) * a * e - (drad_a[k] - drad_p[k]) * (Ra.rad - Rp.rad) / 2.0 -
            8.0 * P(27) * sc) /
           (Rp.rad * Ra.rad);
    // The quotient rule for (Ra.rad - Rp.rad) / (Ra.rad + Rp.rad), with P(14) as the value of that
    // quotient.
    C[k] = (drad_a[k] * (1.0 - P(14)) - drad_p[k] * (1.0 + P(14))) / (Rp.rad + Ra.rad);
  }
  T(13) = chain(Rp.d);
  T(14) = chain(Ra.d);
  T(3) = chain(da);
  T(4) = chain(de);
  T(7) = chain(G);
  T(8) = chain(C);
  T(10) = chain(B);
  const double omega = 1.0 / (1.0 - e * P(14));
  for (int k = 0; k < 3; ++k) {
    const double t4 = T(4)[k], t8 = T(8)[k];
    T(17)
    [k] = ((P(14) * t4 + e * t8) * (1.0 - P(14)) * e * omega + (1.0 - P(14)) * t4 - e * t8) * omega;
    // Differentiates (P(14) - e) / (1 - e * P(14)); it reads rows 4 and 8, so both must be chained
    // first.
    T(18)[k] = ((e * t8 + P(14) * t4) * (P(14) - e) * omega + t8 - t4) * omega;
  }

  // The latitude motion: roots s2 and s1 of the latitude polynomial.
  const double b = 2.0 * mu * sigma / (alpha1 * c);
  const double gamma = (alpha3 * alpha3 + alpha2) / (alpha1 * c2 * s1 * s2);
  // The same implicit differentiation as for the radial roots, now on the latitude quartic. The
  // order of the triple must stay the same, because the results go through the same chain().
  auto latitude_root = [&](double z) {
    double den = -4.0 * alpha1 * c2 * z * z * z + 6.0 * mu * sigma * c * z * z +
                 2.0 * (alpha1 * c2 + alpha2) * z - 2.0 * mu * sigma * c;
    double d2 = -(1.0 - z * z) / den;
    return Root{std::sqrt(b * z - 2.0 * z * z - gamma - s1 * s2),
                {2.0 * c2 * z * z * d2, d2, 1.0 / den}};
  };
  const Root Z2 = latitude_root(s2), Z1 = latitude_root(s1);
  const double Gam = -gamma / (s1 * s2);
  const double inv = 1.0 / (alpha1 * c2 * s1 * s2);
  Triple Hz{}, drad2{}, drad1{}, kappa_d{}, K{}, J{}, L{}, N{}, O{};
  for (int k = 0; k < 3; ++k) {
    const double sum = s2 * Z1.d[k] + s1 * Z2.d[k];
    // Hz is the derivative of gamma + s1 * s2, the constant part under the root in latitude_root.
    // The two terms here carry the change of s1 * s2; the lines after the loop add the explicit
    // changes of alpha1, alpha2 and alpha3^2.
    Hz[k] = Gam * sum + sum;
  }
  Hz[0] += -2.0 * gamma / alpha1;
  Hz[1] -= inv;
  Hz[2] += inv;
  for (int k = 0; k < 3; ++k) {
    auto drad = [&](double z, const Root& r) {
      return ((b - 4.0 * z) * r.d[k] - delta[k] * 2.0 * z * b / alpha1 - Hz[k]) / (2.0 * r.rad);
    };
    drad2[k] = drad(s2, Z2);
    drad1[k] = drad(s1, Z1);
  }
  const double R1 = Z1.rad, R2 = Z2.rad;
  const double kappa = ((s1 - s2) * (s1 - s2) + (R1 - R2) * (R1 - R2)) / (4.0 * R1 * R2);
  for (int k = 0; k < 3; ++k) {
    kappa_d[k] =
        ((Z1.d[k] - Z2.d[k]) * (s1 - s2) + (drad1[k] - drad2[k]) * (R1 - R2)) / (2.0 * R1 * R2) -
        (drad2[k] * R1 + drad1[k] * R2) * kappa / (R1 * R2);
    // The derivative of kappa / (1 + kappa), not of kappa itself.
    K[k] = kappa_d[k] / ((1.0 + kappa) * (1.0 + kappa));
    J[k] = (drad2[k] * (1.0 + kappa) * R1 + drad1[k] * R2 * (1.0 + kappa) + R1 * R2 * kappa_d[k]) *
           (-alpha1 * c2 / (2.0 * P(17)));
    // Completes the derivative of the square root of -alpha1 * c2 * R1 * R2 * (1 + kappa), taken
    // as P(17). Only the first component has an explicit change of alpha1, and it reduces to P(17)
    // / alpha1.
    if (k == 0) J[k] += P(17) / alpha1;
    // The quotient rule for sin_i = (s1 * R2 - s2 * R1) / (R1 + R2). O below does the same for
    // P(15), with a plus sign in the numerator.
    L[k] = ((s1 - sin_i) * drad2[k] - (s2 + sin_i) * drad1[k] + Z1.d[k] * R2 - Z2.d[k] * R1) /
           (R1 + R2);
    N[k] = (drad2[k] * (1.0 - P(16)) - drad1[k] * (1.0 + P(16))) / (R1 + R2);
    O[k] = ((s1 - P(15)) * drad2[k] + (s2 - P(15)) * drad1[k] + Z2.d[k] * R1 + Z1.d[k] * R2) /
           (R1 + R2);
  }
  T(15) = chain(Z2.d);
  T(16) = chain(Z1.d);
  T(5) = chain(L);
  T(6) = chain(J);
  T(9) = chain(K);
  T(11) = chain(N);
  T(12) = chain(O);
  // Row 19 is the derivative of (s1 - s2) R2 / (R1 + R2). The factor of the derivative of
  // R2 / (R1 + R2) is s1 - s2; written as R1 - R2 the row missed its quantity by up to 1 %.
  const Triple rho2 = chain(drad2), rho1 = chain(drad1);
  for (int k = 0; k < 3; ++k) {
    T(19)
    [k] = ((rho2[k] - (rho1[k] + rho2[k]) * R2 / (R1 + R2)) * (s1 - s2) +
           (T(16)[k] - T(15)[k]) * R2) /
          (R1 + R2);
  }

  // Rows derived from both motions.
  const double one_e2 = 1.0 - e * e;
  const double q = c / (a * one_e2);
  const double S = sin_i * sin_i;
  const double eta = std::sqrt(one_e2);
  const double eps3 = one_e2 * eta;
  const double Psi = 6.0 - 17.0 * S - 24.0 * e * e * S;
  const double Lam = 8.0 - 32.0 * S + 25.0 * S * S;
  const double q2 = q * q, q4 = q2 * q2;
  const double u1 = -1.5 * (q4 * Psi / 8.0 + q2 * (sigma * sigma + 1.0));
  const double u2 = -1.5 * (q2 * Psi / 4.0 + sigma * sigma + 1.0) * cos_i;
  const double u3 = 0.375 * q4 * cos_i * sin_i;
  // The factors w1, w2 and w3 are the partial derivatives of -0.1875 * q4 * eps3 * Lam by q2, e
  // and sin_i, so row 28 is their sum with rows 20, 4 and 5.
  const double w1 = -0.375 * q2 * eps3 * Lam;
  const double w2 = 0.5625 * q4 * e * eta * Lam;
  const double w3 = 0.75 * (16.0 - 25.0 * S) * q4 * eps3 * sin_i;
  const double f23a = P(19) / P(17);
  const double f23b = P(19) / P(18);
  // Twice the logarithmic derivative of 1 + 2x + 9x^2 at x = P(27), scaled by P(19) / 16 because
  // row 10 carries eight times the change of x. That polynomial is the elliptic series above cut
  // after m^2, with m = 8x.
  const double f23c = (9.0 * P(27) + 1.0) * P(19) / 4.0 / ((9.0 * P(27) + 2.0) * P(27) + 1.0);
  const double f23d = (9.0 * P(26) + 1.0) * P(19) / 4.0 / ((9.0 * P(26) + 2.0) * P(26) + 1.0);
  for (int k = 0; k < 3; ++k) {
    const double x1 = T(1)[k], x3 = T(3)[k], x4 = T(4)[k], x5 = T(5)[k];
    // The derivative of q = c / (a * (1 - e^2)); row 20 is therefore that of q^2, and the rows
    // below that use T(20) must follow it.
    const double y = q * (-x3 / a + 2.0 * e * x4 / one_e2);
    // The derivative of cos i; the caller keeps the orbit off the exact pole, where this
    // quotient of two vanishing values is undefined.
    const double z = -(sin_i / cos_i) * x5;
    T(20)[k] = 2.0 * q * y;
    // A logarithmic derivative: P(31) varies in proportion to a, e and alpha1, and x1 is doubled
    // because row 1 belongs to alpha1/2. The division by e is why a circular orbit is excluded.
    T(21)[k] = (P(31) / a) * x3 + (P(31) / e) * x4 + 2.0 * (P(31) / alpha1) * x1;
    // The factor 3 is the exponent 3/2 of alpha1 times the 2 that turns the derivative of alpha1/2
    // into that of alpha1.
    T(22)[k] = 3.0 * (P(41) / alpha1) * x1;
    T(23)[k] = T(6)[k] * f23a - T(7)[k] * f23b + T(10)[k] * f23c - T(9)[k] * f23d;
    T(24)[k] = (24.0 * e * sin_i * x4 + (17.0 - 24.0 * e * e) * x5) * u3 + u1 * z + u2 * T(20)[k];
    T(25)[k] = z;
    T(26)[k] = ((cos_i * y + q * z) * sin_i + q * cos_i * x5) * 2.0 * sigma;
    T(27)
    [k] = (0.75 * S * e * eta * x4 - 0.5 * sin_i * eps3 * x5) * q2 - 0.25 * S * eps3 * T(20)[k];
    T(28)[k] = w1 * T(20)[k] + w2 * x4 + w3 * x5;
    T(29)[k] = T(9)[k] / 8.0;
    T(30)[k] = -T(10)[k] / 8.0;
  }
  return table;
}

}  // namespace zelmor::theory
