// The series tables are written in the symbols P(k) and T(j) of their published derivation.

#include "theory/series_tables.h"

#include <cmath>
#include <cstdlib>

namespace zelmor::theory {
namespace {

// Pairs a value with the derivative row the caller names. Nothing checks that the row belongs to
// the value, so the two indices of J must be changed together.
struct Inputs {
  const TheoryParameters& p;
  const DerivativeTable& t;
  double P(int i) const { return FormulaSymbols(p)(i); }
  /// P(i) carrying the derivatives of row j of the table.
  Jet J(int i, int j) const {
    const auto& row = FormulaSymbols(t)(j);
    return Jet(P(i), {row[0], row[1], row[2]});
  }
  Jet Row(int j, double value, double scale = 1.0) const {
    const auto& row = FormulaSymbols(t)(j);
    return Jet(value, {row[0] * scale, row[1] * scale, row[2] * scale});
  }
};

// Blocks 2..15 as the powers of block 1, read as cosine series.
template <int N>
void RaisePowers(PowerTable<N>& x, int base_terms) {
  // Entry i stands for cos((i-1)x), so a product gives one half to the sum angle and one half to
  // the difference: i = 2, j = 3 is cos x cos 2x and adds to entries 4 and 2. With i = 1 both
  // halves fall on entry j. Blocks from 2 up are added to, so they must be zero on entry.
  for (int b = 2; b <= kPowerBlocks; ++b) {
    for (int i = 1; i <= base_terms; ++i) {
      if (std::fabs(x[1][i].v) < kSeriesCutoff) continue;
      for (int j = 1;; ++j) {
        const int s = i + j - 1;
        // A product whose sum entry passes N is left out whole, its difference half included.
        if (s > N) break;
        const int d = std::abs(i - j) + 1;
        if (std::fabs(0.5 * x[1][i].v * x[b - 1][j].v) < kSeriesCutoff) continue;
        const Jet t = 0.5 * (x[1][i] * x[b - 1][j]);
        x[b][s] += t;
        x[b][d] += t;
      }
    }
  }
}

void FillSecondAngle(const Inputs& in, SeriesTables& s) {
  const Jet x = in.J(9, 4), y = in.J(14, 8);
  const Jet r = in.Row(3, in.P(8) / in.P(2), 1.0 / in.P(2));
  const Jet D1 = 1.0 - x * y;
  const Jet q = (y - x) / D1;
  const Jet w = 1.0 / (r * D1);
  auto& g = s.second[1];
  g[1] = ((q - y) * q * 0.5 + 1.0) * w;
  g[2] = ((0.75 * q * q + 1.0) * y - q) * w;
  g[3] = ((q - y) * q * 0.5) * w;
  g[4] = (y * q * q * 0.25) * w;
  RaisePowers<kSecondAngleTerms>(s.second, kSecondAngleTerms);
}

void FillAlternateSecondAngle(const Inputs& in, SeriesTables& s) {
  const Jet y = in.J(14, 8), x = in.J(9, 4);
  const Jet z = sqrt(1.0 - y * y);
  // This form stays finite at y = 0, where the equal (1 - z) / y would not. For y = 0.6, z is 0.8
  // and u is 1/3.
  const Jet u = y / (z + 1.0);
  const Jet r = in.Row(3, in.P(8) / in.P(2), 1.0 / in.P(2));
  const Jet beta = -(r * (1.0 - u * u) * x);
  auto& b = s.alternate[1];
  b[1] = r * (1.0 - x * u);
  b[2] = beta;
  Jet power(1.0);
  for (int i = 3; i <= kSecondAngleTerms; ++i) {
    // Each harmonic is the one before times -u: with u = 1/3, entries 3 and 4 are -beta/3 and
    // beta/9.
    power = power * (-u);
    b[i] = beta * power;
  }
  RaisePowers<kSecondAngleTerms>(s.alternate, kSecondAngleTerms);
}

void FillFirstAngle(const Inputs& in, SeriesTables& s) {
  const Jet d = in.J(10, 5), c = in.J(15, 12), sg = in.J(16, 11);
  const Jet e = c * sg - d;
  auto& a = s.first[1];
  a[1] = c + 0.5 * e * sg;
  a[2] = e - 0.75 * d * sg * sg;
  a[3] = 0.5 * e * sg;
  a[4] = -0.25 * d * sg * sg;
  // Only the four entries set above are non-zero. Power b reaches entry 3b + 1, so power 5 ends
  // exactly at entry 16 and the higher powers are truncated.
  RaisePowers<kFirstAngleTerms>(s.first, 4);
}

void FillOrderTables(const Inputs& in, SeriesTables& s) {
  const Jet sg = in.J(16, 11), ci = in.J(11, 25), om = in.J(20, 26);
  const double e = in.P(9);
  const double tau = in.P(3) * in.P(4) / ((1.0 - e * e) * in.P(8));
  const Jet half_tau2 = in.Row(20, 0.5 * tau * tau, 0.5 * in.P(4) * in.P(4));
  const Jet alpha = 0.5 * ci * sg;
  const Jet alpha2 = 0.5 * alpha * sg;
  auto& cc = s.order_cos;
  auto& ss = s.order_sin;
  cc[1][1] = alpha - om;
  cc[1][2] = ci - om * sg + 3.0 * alpha2 - half_tau2;
  cc[1][3] = alpha;
  cc[1][4] = alpha2;
  ss[1][2] = 0.25 * sg * sg - half_tau2 + 1.0;
  ss[1][3] = 0.5 * sg;
  ss[1][4] = 0.25 * sg * sg;
  // Multiplies complex series C + iS, C in cosines and S in sines: the real part is CC' - SS', the
  // imaginary part SC' + CS'. Block m is built from block m - 1, so the order matters.
  for (int m = 2; m <= kPowerBlocks; ++m) {
    for (int o = 1; o <= 4; ++o) {
      const int reach = std::min(m + 3, kFirstAngleTerms);
      for (int v = 1; v <= reach; ++v) {
        const Jet& cv = cc[m - 1][v];
        const Jet& sv = ss[m - 1][v];
        const Jet& co = cc[1][o];
        const Jet& so = ss[1][o];
        const int sum = v + o - 1, diff = std::abs(v - o) + 1;
        const double sign = v >= o ? 1.0 : -1.0;
        if (sum <= kFirstAngleTerms) {
          cc[m][sum] += 0.5 * (cv * co + sv * so);
          if (sum != 1) ss[m][sum] += 0.5 * (co * sv + cv * so);
        }
        cc[m][diff] += 0.5 * (cv * co - sv * so);
        // For v < o the entry stands for the sine of the reversed difference angle, hence `sign`;
        // entry 1 is the angle zero, whose sine vanishes.
        if (diff != 1) ss[m][diff] += sign * 0.5 * (co * sv - cv * so);
      }
    }
  }
}

void FillCorrection(const Inputs& in, SeriesTables& s) {
  auto& D = s.correction;
  const Jet y = in.J(14, 8);
  const Jet z = sqrt(1.0 - y * y);
  const Jet v = 1.0 / (z + 1.0);
  const Jet u = -(v * y);
  const Jet Q = (1.0 - u * u) * in.J(31, 21);
  const Jet p45 = in.J(45, 23), p46 = in.J(46, 24);
  // Entries 6, 17 and 28 are the centres of three odd series over the second multiplier -5..5:
  // mirrored entries have opposite signs and the centres stay zero.
  for (int j = 1; j <= 5; ++j) {
    const Jet R = pow(u, j - 1) * Q - (2.0 / j) * pow(u, j);
    const Jet h = 0.5 * R;
    D[6 - j] = -h;
    D[6 + j] = h;
    D[17 - j] = -(p45 * h);
    D[17 + j] = p45 * h;
    D[28 - j] = -(p46 * h);
    D[28 + j] = p46 * h;
  }
  D[46] = in.J(37, 27);
  D[50] = in.J(47, 29);
  const double r2 = in.P(2) * in.P(2), c2 = in.P(3) * in.P(3);
  D[39] = r2 * s.alternate[2][1] + c2 * s.first[2][1];
  // Halved because the coefficient is stored for both +t and -t. The first-angle entries from 57
  // on are stored once, at full value.
  for (int t = 1; t <= 5; ++t) D[39 + t] = D[39 - t] = 0.5 * r2 * s.alternate[2][1 + t];
  for (int t = 1; t <= 4; ++t) D[56 + t] = c2 * s.first[2][1 + t];
}

void FillRates(const Inputs& in, SeriesTables& s) {
  auto& E = s.rates;
  const Jet a = in.Row(9, 2.0 * in.P(26), 0.25);
  const Jet b = in.Row(10, 2.0 * in.P(27), 0.25);
  const Jet e = in.J(9, 4), rho = in.J(46, 24);
  const Jet l1 = in.J(17, 6), l2 = in.J(18, 7);
  // Each group of eight has the same slots: 1 is the constant part, 2-5 the first-angle harmonics
  // 1-4, 6-8 the second-angle harmonics 1-3. E[15] is slot 7 of q, the second harmonic of the
  // second angle.
  E[1] = (1.0 - a - 0.75 * a * a) * l1;
  E[3] = -((a + a * a) * l1);
  E[5] = -0.25 * a * a * l1;
  E[9] = (1.0 - b - 0.75 * b * b) * l2;
  E[15] = (b + b * b) * l2;
  E[17] = l2 * rho;
  E[22] = (4.0 / 3.0) * l2 * rho * e;
  E[23] = (1.0 / 3.0) * l2 * rho * e * e;
}

}  // namespace

SeriesTables BuildSeriesTables(const TheoryParameters& p, const DerivativeTable& t) {
  Inputs in{p, t};
  // Must start at zero, since the fills leave some entries unset and add into others.
  SeriesTables s{};
  FillSecondAngle(in, s);
  FillAlternateSecondAngle(in, s);
  FillFirstAngle(in, s);
  FillOrderTables(in, s);
  // Reads block 2 of `alternate` and `first`, so it must come after the fills of both.
  FillCorrection(in, s);
  FillRates(in, s);
  return s;
}

}  // namespace zelmor::theory
