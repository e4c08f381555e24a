/*
 * Multiplies truncated trigonometric series whose coefficients carry derivatives, and divides the
 * resulting terms by frequencies that are themselves series. BuildHarmonicTerms and
 * ScaleSeriesTerms gather products in accumulators, which CopySymmetric spreads over a grid with
 * both signs of q. CombineTerms walks that grid, moves each term it divides into the result, and
 * subtracts from neighbouring entries what the varying part of the frequency leaves over. A term
 * whose frequency is too small goes to CombineLongPeriodic, which changes the same grid.
 */
#include "theory/term_combination.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelmor::theory {
namespace {

// A two-dimensional series of the long-periodic treatment: first multiplier a = 0..4, second
// multiplier b = -5..5.
struct Series2 {
  std::array<Jet, 55> e{};
  Jet& operator()(int a, int b) { return e[static_cast<std::size_t>(11 * a + b + 5)]; }
  const Jet& operator()(int a, int b) const { return e[static_cast<std::size_t>(11 * a + b + 5)]; }
};

// A long-periodic row: its frequency cannot be divided by, so the term is carried with the
// cosine and sine of the frequency's variation expanded in powers.
void CombineLongPeriodic(int p, int q, int k3, TermGrid& x, const SeriesTables& s, LongRow& z) {
  const auto& D = s.correction;
  Series2 V, M, U, Kc, Ks;
  const double pq = p + q;
  for (int b = -5; b <= 5; ++b) {
    V(0, b) = -pq * D[6 + b] - p * D[17 + b] - k3 * D[28 + b];
    M(0, b) = Kc(0, b) = D[39 + b];
  }
  for (int a = 1; a <= 4; ++a) {
    V(a, 0) = -pq * D[44 + a] - p * D[48 + a] - k3 * D[52 + a];
    M(a, 0) = Kc(a, 0) = D[56 + a];
  }
  const double l1 = 1e-16, l2 = 1e-16 * D[39].v;
  if (!(p == 0 && q == 0 && k3 == 0)) {
    const int iterations = (p + q == 0) ? 2 : 5;
    bool cosine = true;
    double sign = 1.0;
    // Pass n multiplies M by V / n, so M becomes D V^n / n!, where D is the series it starts from,
    // and turns from cosine to sine series and back. With the signs +, -, -, +, + the passes add
    // up D sin V in Ks and D cos V in Kc.
    for (int n = 1; n <= iterations; ++n) {
      const double g = 0.5 / n;
      for (int a1 = 0; a1 <= 4; ++a1) {
        for (int b1 = -5; b1 <= 5; ++b1) {
          const Jet& v1 = V(a1, b1);
          if (std::fabs(v1.v) < l1) continue;
          for (int a2 = 0; a2 <= 4 - a1; ++a2) {
            for (int b2 = -5; b2 <= 5; ++b2) {
              const Jet& m2 = M(a2, b2);
              if (std::fabs(m2.v) < l2 || std::abs(b1) + std::abs(b2) > 5) continue;
              const Jet v = g * (v1 * m2);
              Jet& sum = U(a1 + a2, b1 + b2);
              // The first index cannot be negative, so a difference with a1 < a2 is stored with
              // both indices reversed. That changes the sign of a sine but not of a cosine.
              Jet& diff = a1 >= a2 ? U(a1 - a2, b1 - b2) : U(a2 - a1, b2 - b1);
              const double turn = a1 >= a2 ? 1.0 : -1.0;
              if (cosine) {
                sum += v;
                diff += turn * v;
              } else {
                sum -= v;
                diff += v;
              }
            }
          }
        }
      }
      if (cosine) {
        U(0, 0) = Jet();
        for (std::size_t i = 0; i < U.e.size(); ++i) Ks.e[i] += sign * U.e[i];
        sign = -sign;
      } else {
        for (std::size_t i = 0; i < U.e.size(); ++i) Kc.e[i] += sign * U.e[i];
      }
      M = U;
      U = Series2();
      cosine = !cosine;
    }
  }
  const int r = GridEntry(p, q);
  // The divisor is the constant part of Kc, which must not be zero, instead of the frequency. The
  // loop below takes what the other coefficients contribute out of the grid.
  const Jet w = x[r] / Kc(0, 0);
  z[p + 5] += w;
  x[r] = Jet();
  for (int a = 0; a <= 4; ++a) {
    for (int b = -5; b <= 5; ++b) {
      if ((a == 0 && b == 0) || std::abs(b) + std::abs(q) > 5 || p - a < -4 || p + a > 15) {
        continue;
      }
      const Jet kc = 0.5 * (Kc(a, b) - Ks(a, b));
      const Jet ks = 0.5 * (Kc(a, b) + Ks(a, b));
      x[GridEntry(p - a, q - b)] -= kc * w;
      x[GridEntry(p + a, q + b)] -= ks * w;
    }
  }
}

}  // namespace

void BuildHarmonicTerms(int u, int v, double value, const PowerTable<kSecondAngleTerms>& second,
                        const PowerTable<kFirstAngleTerms>& first, Accumulator& w) {
  const int reach = std::min(v + 3, kFirstAngleTerms);
  if (v <= 0) {
    // Entries with |q| > 0 get half the value because CopySymmetric writes them at both +q and -q.
    for (int s = 1; s <= 6; ++s) w[s] += (value * (s == 1 ? 1.0 : 0.5)) * second[u][s];
  } else if (u <= 0) {
    for (int i = 1; i <= reach; ++i) w[6 * (i - 1) + 1] += value * first[v][i];
  } else {
    for (int i = 1; i <= reach; ++i) {
      for (int s = 1; s <= 6; ++s) {
        if (std::fabs(second[u][s].v) < kSeriesCutoff) break;
        w[6 * (i - 1) + s] += (value * (s == 1 ? 1.0 : 0.5)) * (first[v][i] * second[u][s]);
      }
    }
  }
}

void ScaleSeriesTerms(int m, const Accumulator& w, const SeriesTables& s, Accumulator& w3,
                      Accumulator& w4) {
  const int reach = std::min(m + 3, kFirstAngleTerms);
  for (int i = 1; i <= 16; ++i) {
    for (int q = 1; q <= 6; ++q) {
      const Jet& x = w[6 * (i - 1) + q];
      if (std::fabs(x.v) < kSeriesCutoff) continue;
      for (int t = 1; t <= reach; ++t) {
        const Jet h = 0.5 * (s.order_cos[m][t] * x);
        const Jet l = 0.5 * (s.order_sin[m][t] * x);
        const int sum = i + t - 1, diff = std::abs(i - t) + 1;
        // For i = 2, t = 3 the product cos x sin 2x is (sin 3x + sin x) / 2: entry 4 gets +l, and
        // entry 2 gets -sign * l, which is +l too.
        const double sign = i >= t ? 1.0 : -1.0;
        if (sum <= 16) {
          w3[6 * (sum - 1) + q] += h;
          w4[6 * (sum - 1) + q] += l;
        }
        w3[6 * (diff - 1) + q] += h;
        if (diff != 1) w4[6 * (diff - 1) + q] -= sign * l;
      }
    }
  }
}

// Writes p = 0..15 only. The rows p = -4..-1 keep what they held, so the caller must hand in a
// grid cleared there.
void CopySymmetric(const Accumulator& w, double factor, TermGrid& x) {
  for (int b = 1; b <= 16; ++b) {
    for (int s = 1; s <= 6; ++s) {
      const Jet value = factor * w[6 * (b - 1) + s];
      x[GridEntry(b - 1, s - 1)] = value;
      if (s > 1) x[GridEntry(b - 1, -(s - 1))] = value;
    }
  }
}

Combination CombineTerms(int k3, double rate, TermGrid& x, const SeriesTables& s,
                         double threshold) {
  Combination out;
  const auto& E = s.rates;
  const auto& D = s.correction;
  // The first pass goes outward from q = 0 to |q| = 3. What it pushes back into rows already done
  // waits for the second pass, which repeats |q| <= 1.
  for (int pass = 1; pass <= 2; ++pass) {
    const int last_m = pass == 1 ? 3 : 1;
    for (int m = 0; m <= last_m; ++m) {
      const int reach = pass == 1 ? m : m + 2;
      // The rows of -m and +m; for m = 0 the one row of q = 0.
      for (int side = m == 0 ? 1 : 0; side < 2; ++side) {
        const int q = side == 0 ? -m : m;
        for (int p = -4; p <= 15; ++p) {
          const int r = GridEntry(p, q);
          if (std::fabs(x[r].v) < 1e-8) continue;
          std::array<Jet, 11> nu;
          for (int j = 1; j <= 10; ++j) {
            // nu[1] is the constant part of the frequency, nu[2..5] belong to the first-angle
            // harmonics 1..4 and nu[6..10] to the second-angle harmonics 1..5. The factor 2 below
            // undoes the halving of D[40..44].
            Jet f =
                j <= 8 ? double(p) * E[j] + double(q) * E[j + 8] + double(k3) * E[j + 16] : Jet();
            if (j == 1) {
              f += rate * D[39];
            } else if (j <= 5) {
              f += rate * D[55 + j];
            } else {
              f += 2.0 * rate * D[34 + j];
            }
            nu[j] = f;
          }
          if (std::fabs(nu[1].v) <= threshold) {
            // The long-periodic terms are stored by p alone, so q follows only as this sum less p.
            // Each further long-periodic row overwrites the sum.
            out.long_first_multiplier = p + q;
            CombineLongPeriodic(p, q, k3, x, s, out.long_terms);
            continue;
          }
          const Jet A = x[r];
          const Jet s1 = A / nu[1];
          // Cleared so that a second visit finds only what was pushed here since; `short_terms` is
          // added to for the same reason.
          x[r] = Jet();
          out.short_terms[r] += s1;
          for (int t = 1; t <= 4; ++t) {
            // A step of 11 entries changes p by one: from p = 2, q = 1 (entry 73), t = 1 pushes to
            // entries 62 and 84, p = 1 and p = 3.
            const Jet push = 0.5 * (A * (nu[1 + t] / nu[1]));
            if (r - 11 * t >= 1) x[r - 11 * t] -= push;
            if (r + 11 * t <= 220) x[r + 11 * t] -= push;
          }
          for (int j = 6; j <= 10; ++j) {
            const int t = j - 5;
            // Keeps q - t and q + t within -5..5; beyond that the index would run into the row of
            // a neighbouring p. The larger `reach` of the second pass ends its pushes sooner.
            if (reach + t > 5) break;
            const Jet push = 0.5 * (A * (nu[j] / nu[1]));
            x[r - t] -= push;
            x[r + t] -= push;
          }
        }
      }
    }
  }
  return out;
}

}  // namespace zelmor::theory
