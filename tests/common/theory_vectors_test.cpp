#include "common/theory_vectors.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

namespace zelmor {
namespace {

template <class Vector, class Index>
concept IndexedBy = requires(Vector v, Index k) {
  v[k];
};

// Each vector takes its own index type and nothing else: neither an integer, which would leave
// open whether it counts from 0 or from 1, nor the index of another vector.
static_assert(IndexedBy<TheoryParameters, ParameterIndex>);
static_assert(IndexedBy<const TheoryParameters, ParameterIndex>);
static_assert(!IndexedBy<TheoryParameters, int>);
static_assert(!IndexedBy<TheoryParameters, std::size_t>);
static_assert(!IndexedBy<TheoryParameters, DerivativeRow>);
static_assert(IndexedBy<DerivativeTable, DerivativeRow>);
static_assert(!IndexedBy<DerivativeTable, int>);
static_assert(!IndexedBy<DerivativeTable, ParameterIndex>);
static_assert(!std::is_convertible_v<int, ParameterIndex>);
static_assert(!std::is_convertible_v<int, DerivativeRow>);

// A number outside the vector is no index.
template <int kNumber>
concept ParameterNumber = requires {
  typename std::integral_constant<int, (ParameterIndex(kNumber), 0)>;
};
static_assert(ParameterNumber<1> && ParameterNumber<50>);
static_assert(!ParameterNumber<0> && !ParameterNumber<51>);

// The numbers count from 1 and run to the end of the storage, in the order the files hold them.
constexpr bool NumbersCountFromOne() {
  TheoryParameters p{};
  p[parameter::kMu] = 1.0;
  p[ParameterIndex(50)] = 2.0;
  DerivativeTable t{};
  t[DerivativeRow(1)][0] = 3.0;
  t[DerivativeRow(30)][2] = 4.0;
  return *p.begin() == 1.0 && *(p.end() - 1) == 2.0 && (*t.begin())[0] == 3.0 &&
         (*(t.end() - 1))[2] == 4.0 && TheoryParameters::kSize == 50 &&
         DerivativeTable::kSize == 30;
}
static_assert(NumbersCountFromOne());

// The formula symbols read the same entries as the names.
constexpr bool SymbolsReadTheNumberedEntries() {
  TheoryParameters p{};
  const FormulaSymbols P(p);
  P(42) = 5.0;
  DerivativeTable t{};
  const FormulaSymbols T(t);
  T(28, 3) = 6.0;
  return p[parameter::kMeanAnomalyRate] == 5.0 && t[derivative::kMeanMotionCorrection][2] == 6.0;
}
static_assert(SymbolsReadTheNumberedEntries());

}  // namespace
}  // namespace zelmor
