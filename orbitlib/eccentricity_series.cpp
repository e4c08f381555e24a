// The series follow their published derivation step by step, in its symbols S(k).

#include "orbitlib/eccentricity_series.h"

#include <cmath>

namespace zelmor::orbitlib {
namespace {

// A power series b[1] + b[2] x + ... + b[11] x^10 in the cosine x of an orbit angle; index 0 is
// unused so that the entries read as the series' own numbering.
using Series = std::array<double, 12>;

// The first `nc` entries of the product of the series a (na entries) and b (nb entries).
Series Multiply(const Series& a, const Series& b, int na, int nb, int nc) {
  // Entry i stands for x^(i-1), so r[3] = a[1] b[3] + a[2] b[2] + a[3] b[1]. Powers from x^nc on
  // are cut off, and nc may be 11 at most.
  Series r{};
  for (int i = 1; i <= nc; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= std::min(i, na); ++j) {
      if (i - j + 1 <= nb) sum += a[j] * b[i - j + 1];
    }
    r[i] = sum;
  }
  return r;
}

Series Scaled(double f, const Series& a) {
  Series r{};
  for (int i = 1; i <= 11; ++i) r[i] = f * a[i];
  return r;
}

Series Plus(const Series& a, const Series& b) {
  Series r{};
  for (int i = 1; i <= 11; ++i) r[i] = a[i] + b[i];
  return r;
}

// The mean values of cos^(2j-2) over a period.
constexpr std::array<double, 7> kBc = {0.0, 1.0, 0.5, 0.375, 0.3125, 0.2734375, 0.24609375};

// F(n, m): the coefficient of cos(m phi) in cos^n phi, for n, m = 1..10 (symmetric).
struct CosinePowerTable {
  std::array<std::array<double, 11>, 11> f{};
  CosinePowerTable() {
    for (int n = 1; n <= 10; ++n) {
      for (int m = 1; m <= n; ++m) {
        if ((n - m) % 2 != 0) continue;
        double binom = 1.0;
        const int k = (n - m) / 2;
        // After step i binom is C(n - k + i, i), a whole number, so the divisions are exact. For n
        // = 4, m = 2 it ends at 4, and 4 / 2^3 = 0.5 is the cos 2phi coefficient of cos^4 phi.
        for (int i = 1; i <= k; ++i) binom = binom * (n - k + i) / i;
        f[n][m] = f[m][n] = std::ldexp(binom, 1 - n);
      }
    }
  }
};
const CosinePowerTable kCosinePowers;

// The constant Fourier term of b(cos phi), from the first `terms` even powers.
double Mean(const Series& b, int terms = 6) {
  double sum = 0.0;
  for (int j = 1; j <= terms; ++j) sum += kBc[j] * b[2 * j - 1];
  return sum;
}

// The k-th harmonic of b(cos phi) from the powers k, k + 2, ..., `degree`.
double Harmonic(const Series& b, int k, int degree = 10) {
  double sum = 0.0;
  for (int n = k; n <= degree; n += 2) sum += kCosinePowers.f[k][n] * b[n + 1];
  return sum;
}

}  // namespace

EccentricitySeries BuildEccentricitySeries(const TheoryParameters& p,
                                           const ConstantsOfMotion& alpha) {
  EccentricitySeries out;
  // S writes through to out.s. Later lines read back entries set earlier, so the order of the
  // assignments matters.
  const FormulaSymbols S(out.s);
  const double mu = p[parameter::kMu], c = p[parameter::kDistance],
               sigma = p[parameter::kAsymmetry];
  S(1) = mu;
  S(2) = p[parameter::kEarthRadius];
  S(3) = c;
  S(4) = sigma;
  const double a1 = alpha.alpha1, a2 = alpha.alpha2, a3 = alpha.alpha3;

  // Elements from the constants.
  const double a0 = -mu / a1;
  double a = a0;
  const double nK = -std::sqrt(-a1) * a1 / mu;
  // pp is the first value of a E, with E = 1 - e^2; each pass then divides it by Z. w1 and w2 are
  // 1 - s1^2 and 1 - s2^2 for the latitude bounds s1, s2.
  const double pp = -a2 / mu;
  double E = pp / a0;
  const double w0 = -a3 * a3 / a2;
  double w1 = w0, w2 = w0;
  const double k = a3 * a3 / mu;
  // The inversion of MeanElementIteration, in seven passes and with w2 taken first. The two stay
  // apart: the programs' files are kept bit for bit, and rounding follows the order of the
  // arithmetic.
  for (int pass = 0; pass < 7; ++pass) {
    const double q = c / (a * E);
    const double Q = q * q;
    const double t = q * sigma;
    const double B = 2.0 * (2.0 - E) * Q;
    const double QE = Q * E;
    const double QE2 = QE * QE;
    const double x1 = 1.0 - w1;
    const double r1 = std::sqrt(std::fabs(x1));
    const double T1 = 1.0 + B * x1 + QE2 * x1 * x1;
    const double N1 = 1.0 - 2.0 * t * r1 - QE * x1;
    const double Rw = N1 / T1;
    const double UR = (1.0 + B + QE2) * Rw;
    const double Z = 1.0 + w1 * (UR - Rw);
    const double x2 = 1.0 - w2;
    const double r2 = -std::sqrt(std::fabs(x2));
    const double T2 = 1.0 + B * x2 + QE2 * x2 * x2;
    const double N2 = 1.0 - 2.0 * t * r2 - QE * x2;
    w2 = k * T2 / ((1.0 + B + QE2) * a * E * N2);
    w1 = w0 * Z / UR;
    a = a0 * (1.0 - QE * w1 * Rw);
    E = pp / (a * Z);
  }
  // Rounding can carry these differences just below zero for nearly circular or equatorial orbits;
  // fabs keeps the roots real.
  const double e = std::sqrt(std::fabs(1.0 - E));
  const double s1 = std::sqrt(std::fabs(1.0 - w1));
  const double s2 = -std::sqrt(std::fabs(1.0 - w2));

  // Radial motion.
  const double rp = (1.0 - e) * a, ra = (1.0 + e) * a;
  const double Eq = (a2 + a3 * a3) * c * c / (a1 * rp * ra);
  const double delta = a0 - a;
  // The radicand is r^2 - 2 delta r + Eq, taken at r = ra and then at r = rp. Where delta and Eq
  // vanish, RA = ra and RP = rp, so epsp = e and kr = 0.
  const double RA = std::sqrt((ra - delta) * (ra - delta) + Eq - delta * delta);
  const double RP = std::sqrt((rp - delta) * (rp - delta) + Eq - delta * delta);
  const double Gr = std::sqrt(-a1 * RA * RP);
  const double epsp = (RA - RP) / (RA + RP);
  const double kr = ((ra - rp) * (ra - rp) - (RA - RP) * (RA - RP)) / (4.0 * RA * RP);

  // Latitude motion.
  const double zc = -a0 * sigma / c - (s1 + s2) / 2.0;
  const double gamma = (a2 + a3 * a3) / (a1 * c * c * s1 * s2);
  const double R1 = std::sqrt(zc * zc - gamma - (s1 - zc) * (s1 - zc));
  const double R2 = std::sqrt(zc * zc - gamma - (s2 - zc) * (s2 - zc));
  const double kappa = ((s1 - s2) * (s1 - s2) + (R1 - R2) * (R1 - R2)) / (4.0 * R1 * R2);
  const double mz = kappa / (1.0 + kappa);
  const double Gz = std::sqrt(-a1 * c * c * R1 * R2 * (1.0 + kappa));
  const double sI = (s1 * R2 - s2 * R1) / (R1 + R2);
  const double lambda = (R2 - R1) / (R1 + R2);
  const double xi = (s1 * R2 + s2 * R1) / (R1 + R2);

  // Elliptic series and their harmonics.
  const double mr = -kr / (1.0 - kr);
  Series Kz{}, Kr{};
  for (int j = 1; j <= 6; ++j) {
    // Both series are 1 / sqrt(1 - m x^2) through x^10. The binomial coefficients 1, 1/2, 3/8,
    // 5/16, ... are the same numbers as the means in kBc, hence the shared table.
    Kz[2 * j - 1] = kBc[j] * std::pow(mz, j - 1);
    Kr[2 * j - 1] = kBc[j] * std::pow(mr, j - 1);
  }
  const double Kzm = Mean(Kz), Krm = Mean(Kr);
  const double f1 = std::sqrt(1.0 / (1.0 - kr)) * Gz / (Kzm * Gr);
  S(21) = f1 * Krm;
  S(28) = S(21) - 1.0;
  for (int h = 1; h <= 5; ++h) {
    S(40 + h) = -(1.0 / (2 * h)) * (1.0 / Kzm) * Harmonic(Kz, 2 * h);
    S(45 + h) = (1.0 / (2 * h)) * f1 * Harmonic(Kr, 2 * h);
  }

  // Latitude quotient.
  const Series N = {0.0, 1.0, -2.0 * lambda, lambda * lambda};
  const Series D = {0.0, 1.0 - xi * xi, 2.0 * sI * xi - 2.0 * lambda, lambda * lambda - sI * sI};
  const Series U = {0.0, xi * xi, -2.0 * sI * xi, sI * sI};
  const Series L = {0.0, xi, -sI};
  Series G1{}, G2{};
  for (int j = 1; j <= 6; ++j) {
    G1[j] = std::pow(lambda, j - 1);
    G2[j] = j * std::pow(lambda, j - 1);
  }
  Series NK = Multiply(N, Kz, 3, 11, 11);
  Series Qz{};
  // Long division of N Kz by D, from the highest power down. Qz ends at x^8, and the remainder
  // stays in NK[1] and NK[2]. D[3] must not vanish, so sI and lambda may not be equal in
  // magnitude.
  for (int j = 9; j >= 1; --j) {
    Qz[j] = NK[j + 2] / D[3];
    NK[j + 2] -= D[3] * Qz[j];
    NK[j + 1] -= D[2] * Qz[j];
    NK[j] -= D[1] * Qz[j];
  }
  const double f2 = a3 / Gz;
  S(29) = f2 * Mean(Qz, 5);
  for (int h = 1; h <= 8; ++h) S(50 + h) = (1.0 / h) * f2 * Harmonic(Qz, h, 8);
  S(59) = S(60) = 0.0;

  // Inclination-type quantities.
  const double dp = std::sqrt(D[1] + D[2] + D[3]), dm = std::sqrt(D[1] - D[2] + D[3]);
  const double sd = dp + dm, dd = dm - dp;
  const double gd = std::sqrt(4.0 / (sd * sd - 4.0 * D[3]));
  const double hs = a3 >= 0.0 ? 0.5 : -0.5;
  S(11) = hs * gd * sd;
  S(15) = hs * gd * dd;
  S(35) = 1.0 / gd;
  S(36) = hs * sd;
  S(37) = hs * dd;

  // Radial series.
  const double d = 1.0 / (1.0 - e * epsp);
  const double beta = (e - epsp) * d;
  Series Pb{};
  for (int j = 1; j <= 6; ++j) Pb[j] = std::pow(beta, j - 1);
  // Yr is a / r: its closed form d (1 + epsp x) / (1 - beta x) gives 1 / (1 - e) at x = 1, the
  // perigee, and 1 / (1 + e) at x = -1.
  const Series Yr = Multiply(Series{0.0, d, epsp * d}, Pb, 2, 6, 7);
  const Series Y2r = Multiply(Yr, Yr, 7, 7, 8);
  // A sums the geometric series of Yr^2 / (1 + (c/a)^2 Yr^2), that is a^2 / (r^2 + c^2), up to the
  // factor (c/a)^8.
  Series R = Y2r, A = Y2r;
  for (int j = 1; j <= 4; ++j) {
    R = Multiply(Y2r, R, 8, 11, 11);
    A = Plus(A, Scaled(std::pow(-c * c / (a * a), j), R));
  }
  const double f3 = -a3 * c * c * std::sqrt(1.0 / (1.0 - kr)) / (a * a * Gr);
  const Series RK = Multiply(Scaled(f3, A), Kr, 11, 11, 11);
  S(31) = Mean(RK);
  for (int h = 1; h <= 10; ++h) S(60 + h) = (1.0 / h) * Harmonic(RK, h);

  // Second-order radial and latitude sums.
  Series X{};
  // Yr X is 2 delta / r - Eq / r^2, so 1 - Yr X is the quadratic under RA and RP divided by r^2.
  X[1] = 2.0 * (a0 - a) / a - Yr[1] * Eq / (a * a);
  for (int j = 2; j <= 11; ++j) X[j] = -Yr[j] * Eq / (a * a);
  const Series X2 = Multiply(X, X, 7, 7, 8);
  const Series YX = Multiply(Yr, X, 7, 7, 11);
  const Series X3 = Multiply(X, X2, 7, 8, 9);
  const Series YX3 = Multiply(Yr, X3, 7, 9, 11);
  // V collects the terms of 1 / sqrt(1 - Yr X) from the second to the fifth order, divided by
  // Yr^2. Of the first-order term, X / (2 Yr), only the constant part -Eq / (2 a^2) is added,
  // after the loop.
  Series V = Plus(Scaled(0.375, X2), Scaled(0.3125, YX3));
  Series T = YX3;
  for (const double coef : {0.2734375, 0.24609375}) {
    T = Multiply(YX, T, 11, 11, 11);
    V = Plus(V, Scaled(coef, T));
  }
  V[1] -= 0.5 * Eq / (a * a);
  const double epss = std::sqrt(1.0 - epsp * epsp);
  S(34) = epsp / (1.0 + epss);
  S(38) = 1.0 - S(34) * S(34);
  S(39) = S(38) * (-a1 * a * e / mu);
  const double f4 = -(a1 / mu) * a * epss * d;
  const Series RA8 = Scaled(f4, Multiply(Pb, V, 6, 11, 11));
  const double f5 = c * c * nK / Gz;
  const Series LA8 = Scaled(f5, Multiply(Multiply(U, G2, 3, 6, 8), Kz, 8, 11, 11));
  S(32) = Mean(RA8);
  S(30) = Mean(LA8);
  for (int h = 1; h <= 10; ++h) {
    S(80 + h) = (1.0 / h) * Harmonic(RA8, h);
    S(70 + h) = (1.0 / h) * Harmonic(LA8, h);
  }
  // The means S(29) and S(30), times the harmonics of the latitude and radial angles, join the
  // entries of the same harmonic, so both means must be complete by now. The tenth harmonics S(45)
  // and S(50) are not carried over.
  for (int h = 1; h <= 4; ++h) {
    S(50 + 2 * h) += S(40 + h) * S(29);
    S(60 + 2 * h) += S(45 + h) * S(29);
    S(70 + 2 * h) += S(40 + h) * S(30);
    S(80 + 2 * h) += S(45 + h) * S(30);
  }
  // Vp is (1 / sqrt(1 - Yr X) - 1) / Yr through the fifth order.
  Series Vp = Scaled(0.5, X);
  T = X;
  for (const double coef : {0.375, 0.3125, 0.2734375, 0.24609375}) {
    T = Multiply(YX, T, 11, 11, 11);
    Vp = Plus(Vp, Scaled(coef, T));
  }
  const double f6 = epss * d / std::sqrt(-a1);
  const Series RB = Scaled(f6, Multiply(Pb, Vp, 6, 11, 11));
  const Series LB = Scaled(1.0 / Gz, Multiply(Multiply(L, G1, 2, 6, 8), Kz, 8, 11, 11));
  const double Wm = Mean(LB);
  const double Vm = 1.0 / std::sqrt(-a1) + Mean(RB);

  // Rates and momenta.
  S(22) = S(21) * S(29) + S(31);
  S(23) = -S(32) - S(21) * S(30);
  S(33) = 1.0 / (1.0 - S(23));
  S(24) = S(33) * nK;
  const double Y3 = a3;
  // Y1 below needs Y2. As c goes to zero, Y1 tends to a1 / nK + 2 mu / sqrt(-a1) = sqrt(mu a0),
  // the Keplerian value.
  const double Y2 = -(a2 / Gz) * Kzm + (a1 / nK) * S(30) - 2.0 * mu * sigma * c * Wm - a3 * S(29);
  const double Y1 =
      a1 / S(24) - 2.0 * mu * sigma * c * S(21) * Wm - Y2 * S(28) - a3 * S(22) + 2.0 * mu * Vm;
  S(5) = a1;
  S(6) = a2;
  S(7) = a3;
  S(8) = a;
  S(9) = e;
  S(10) = sI;
  S(12) = epsp;
  S(13) = xi;
  S(14) = lambda;
  S(16) = Gz;
  S(17) = Gr;
  S(18) = mz;
  S(19) = kr;
  S(20) = -a1 * a * e / mu;
  S(25) = S(24) * S(28);
  S(26) = S(24) * S(22);
  S(27) = nK;
  out.momenta = {Y1, Y2, Y3};
  return out;
}

}  // namespace zelmor::orbitlib
