#pragma once
// The trigonometric series of the intermediate orbit from which the perturbation sections build
// the disturbing function: powers of a base series in the first satellite angle and of two base
// series in the second, powers of the complex order series, and the tables of the angle rates
// and of their corrections. Every entry is a value with its three momentum derivatives.
//
// The tables are held from index 1, block by block, as the list files address them: entry i of
// block b is table[b][i].

#include <array>

#include "common/jet.h"
#include "common/theory_data_file.h"
#include "common/units.h"

namespace zelmor::theory {

inline constexpr int kPowerBlocks = 15;
inline constexpr int kFirstAngleTerms = 16;  ///< cos(0 x1) .. cos(15 x1)
inline constexpr int kSecondAngleTerms = 6;  ///< cos(0 x2) .. cos(5 x2)

template <int N>
using PowerTable = std::array<std::array<Jet, N + 1>, kPowerBlocks + 1>;

struct SeriesTables {
  PowerTable<kFirstAngleTerms> first;       ///< powers of the first-angle series
  PowerTable<kSecondAngleTerms> second;     ///< powers of the second-angle series
  PowerTable<kSecondAngleTerms> alternate;  ///< powers of the alternate second-angle series
  PowerTable<kFirstAngleTerms> order_cos;   ///< real parts of the powers of the order series
  PowerTable<kFirstAngleTerms> order_sin;   ///< imaginary parts
  std::array<Jet, 61> correction{};         ///< rate corrections and variations, 1..60
  std::array<Jet, 25> rates{};              ///< rate coefficients of p (1-8), q (9-16), k3 (17-24)
};

/// The cut-off below which products of the power recurrences are not carried.
inline constexpr double kSeriesCutoff = Single(1e-16f);
static_assert(Bits(kSeriesCutoff) == 0x3c9cd2b2a0000000);

/// All six tables for a theory parameter vector and its derivative table. The series are
/// truncated at the sizes above and by the cut-off; otherwise exact.
SeriesTables BuildSeriesTables(const TheoryParameters& p, const DerivativeTable& t);

}  // namespace zelmor::theory
