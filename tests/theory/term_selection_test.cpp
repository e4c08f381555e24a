// Merging, selection, grouping and ordering of the theory's terms.

#include "theory/term_selection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmor::theory {
namespace {

// Checks how SelectTerms merges, drops and groups terms and how SortTermsByAmplitude orders them,
// on small records built by hand. Term fills a record from multipliers, coefficients and a kind,
// sine unless told otherwise; short initialiser lists leave the remaining entries zero.
// SelectTerms also takes a print writer, whose text is not examined here.
TermRecord Term(std::array<int, 9> k, std::array<double, 4> c, char kind = 'S') {
  TermRecord t;
  t.multipliers = k;
  t.coefficients = c;
  t.kind = kind;
  return t;
}

// The last three limits bear on c3, c4 and the sum c2 + c3, as the second test shows.
constexpr TermLimits kLimits = {1e-7, 1e-10, 1e-10, 1e-12, 1e-13};

TEST(SelectTerms, MergesTermsEqualUpToSignAndKeepsKindsApart) {
  TextWriter print;
  const auto out =
      SelectTerms({Term({0, -2, 1}, {1.0, 1.0, 0.0, 0.0}), Term({0, 2, -1}, {2.0, 2.0, 0.0, 0.0}),
                   Term({0, 2, -1}, {1.0, 1.0, 0.0, 0.0}, 'C')},
                  Grouping::kAll, kLimits, print);
  ASSERT_EQ(out.size(), 2u);
  // The first is brought to (0, 2, -1): a sine term changes sign with its argument.
  EXPECT_EQ(out[0].multipliers[1], 2);
  EXPECT_EQ(out[0].multipliers[2], -1);
  // Turning the argument makes the first term's 1.0 into -1.0, and -1.0 + 2.0 = 1.0. The cosine
  // term has the same multipliers but stays a record of its own.
  EXPECT_DOUBLE_EQ(out[0].coefficients[0], 1.0);
  EXPECT_EQ(out[1].kind, 'C');
}

TEST(SelectTerms, KeepsATermWhenAnyLimitIsExceeded) {
  TextWriter print;
  // 6e-14 is below the limit for c2 or c3 alone, but the sum 1.2e-13 exceeds 1e-13. In the third
  // term 8e-11 is below 1e-10 and the sum is zero. 2e-12 exceeds the 1e-12 for c4.
  const auto out = SelectTerms({Term({1}, {0, 0, 0, 0}),           // dropped
                                Term({2}, {0, 6e-14, 6e-14, 0}),   // c2 + c3 passes
                                Term({3}, {0, 8e-11, -8e-11, 0}),  // c2 + c3 cancel: dropped
                                Term({4}, {0, 0, 0, 2e-12})},      // c4 passes
                               Grouping::kAll, kLimits, print);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].multipliers[0], 2);
  EXPECT_EQ(out[1].multipliers[0], 4);
}

TEST(SelectTerms, GroupsByNodeAndLunarMultipliers) {
  TextWriter print;
  std::vector<TermRecord> in = {
      Term({1, 0, 6}, {1, 0, 0, 0}),       Term({1, 0, 1, 0, 2}, {1, 0, 0, 0}),
      Term({1, 0, 0, 0, 1}, {1, 0, 0, 0}), Term({1, 0, 3}, {1, 0, 0, 0}),
      Term({1, 0, 1}, {1, 0, 0, 0}),       Term({1, 0, 0, 0, 5}, {1, 0, 0, 0}),
      Term({2, 0, 0}, {1, 0, 0, 0})};
  const auto out = SelectTerms(in, Grouping::kByNode, kLimits, print);
  std::vector<std::pair<int, int>> order;
  // Pairs of third and fifth multiplier: output rises by the third, then by the fifth, though the
  // input is mixed.
  for (const auto& t : out) order.emplace_back(t.multipliers[2], t.multipliers[4]);
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {0, 5}, {1, 0},
                                                     {1, 2}, {3, 0}, {6, 0}};
  EXPECT_EQ(order, expected);
}

TEST(SelectTerms, LosesNoTermOfALargeGroup) {
  // More distinct terms than the old fixed table held; each must come out once, in order.
  TextWriter print;
  std::vector<TermRecord> in;
  // i % 100 and i / 100 together give back i, so the 5000 terms differ. The third multiplier is
  // zero throughout, which puts them in one group.
  for (int i = 1; i <= 5000; ++i) in.push_back(Term({i % 100, i / 100, 0}, {1.0, 0, 0, 0}));
  // The same terms again: each must be found and added to 2.0, with the order of first appearance
  // kept.
  for (int i = 1; i <= 5000; ++i) in.push_back(Term({i % 100, i / 100, 0}, {1.0, 0, 0, 0}));
  const auto out = SelectTerms(in, Grouping::kByNode, kLimits, print);
  ASSERT_EQ(out.size(), 5000u);
  for (int i = 1; i <= 5000; ++i) {
    EXPECT_EQ(out[i - 1].multipliers[0], i % 100);
    EXPECT_DOUBLE_EQ(out[i - 1].coefficients[0], 2.0);
  }
}

TEST(SortTermsByAmplitude, OrdersByDecreasingAmplitude) {
  std::vector<TermRecord> few = {Term({1}, {1, 0, 0, 0}), Term({2}, {-3, 0, 0, 0}),
                                 Term({3}, {1, 0, 0, 0}), Term({4}, {2, 0, 0, 0})};
  auto sorted = SortTermsByAmplitude(few);
  std::vector<int> first;
  for (const auto& t : sorted) first.push_back(t.multipliers[0]);
  EXPECT_EQ(first, (std::vector<int>{2, 4, 1, 3}));  // equal amplitudes keep their order
  std::vector<TermRecord> many;
  // A longer input with mixed signs, compared by absolute value.
  for (int i = 0; i < 500; ++i) many.push_back(Term({i}, {std::sin(i * 1.7), 0, 0, 0}));
  sorted = SortTermsByAmplitude(many);
  ASSERT_EQ(sorted.size(), 500u);
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    EXPECT_GE(std::fabs(sorted[i - 1].coefficients[0]), std::fabs(sorted[i].coefficients[0]));
  }
}

}  // namespace
}  // namespace zelmor::theory
