#pragma once
// The arithmetic of the perturbation sections: products of the series tables gathered into an
// accumulator, and the division of every term by its frequency, which sorts the terms into
// short-periodic and long-periodic ones.

#include <array>

#include "common/jet.h"
#include "theory/series_tables.h"

namespace zelmor::theory {

/// Coefficients by first multiplier p = 0..15 and second multiplier |q| = 0..5: entry
/// 6 p + |q| + 1 (from index 1).
using Accumulator = std::array<Jet, 97>;
/// Terms by p = -4..15 and q = -5..5: entry 11 (p + 5) - 5 + q (from index 1).
using TermGrid = std::array<Jet, 221>;
/// Long-periodic terms by p = -4..15: entry p + 5.
using LongRow = std::array<Jet, 21>;

inline constexpr int GridEntry(int p, int q) {
  return 11 * (p + 5) - 5 + q;
}
inline constexpr int GridP(int r) {
  return -4 + (r - 1) / 11;
}
inline constexpr int GridQ(int r) {
  return -5 + (r - 1) % 11;
}

/// Adds `value` times the product of power u of the second-angle table `second` (the ordinary or
/// the alternate one) and power v of the first-angle table into `w`; u or v of 0 stands for 1.
void BuildHarmonicTerms(int u, int v, double value, const PowerTable<kSecondAngleTerms>& second,
                        const PowerTable<kFirstAngleTerms>& first, Accumulator& w);

/// Adds `w` times the cosine and the sine series of tesseral order m (1..15) into `w3`, `w4`.
void ScaleSeriesTerms(int m, const Accumulator& w, const SeriesTables& s, Accumulator& w3,
                      Accumulator& w4);

/// Fills the grid from an accumulator: p from the block, q = +-|q|, times `factor`.
void CopySymmetric(const Accumulator& w, double factor, TermGrid& x);

struct Combination {
  TermGrid short_terms{};
  LongRow long_terms{};
  int long_first_multiplier = 0;  ///< the p + q of the long-periodic rows
};

/// Divides every term of `x` (node multiplier k3; `rate` the rad/s rate of the argument outside
/// the satellite angles) by its frequency, carrying the second-order parts of the frequency's
/// variation back into the grid. Rows whose frequency is within `threshold` are long-periodic.
/// `x` is used up. Rows below 1e-8 are dropped.
Combination CombineTerms(int k3, double rate, TermGrid& x, const SeriesTables& s, double threshold);

}  // namespace zelmor::theory
