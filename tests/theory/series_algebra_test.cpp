// The series tables as the trigonometric series they stand for: the power tables are powers of
// their base series, the order tables the powers of the complex order series, with derivatives.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "theory/series_tables.h"
#include "theory/term_combination.h"
#include "theory_fixture.h"

namespace zelmor::theory {
namespace {

// Value and derivatives of sum over i of x[i] cos((i - 1) angle) (or sin).
template <std::size_t N>
Jet Evaluate(const std::array<Jet, N>& x, int terms, double angle, bool sine = false) {
  Jet sum;
  for (int i = 1; i <= terms; ++i) {
    sum += (sine ? std::sin((i - 1) * angle) : std::cos((i - 1) * angle)) * x[i];
  }
  return sum;
}

void ExpectJetNear(const Jet& a, const Jet& b, double tol) {
  EXPECT_NEAR(a.v, b.v, tol * std::max(1.0, std::fabs(b.v)));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.d[k], b.d[k], tol * std::max(1e-3, std::fabs(b.d[k])));
}

TEST(SeriesTables, PowerTablesArePowersOfTheirBase) {
  for (const auto& c : testing::kOrbits) {
    SCOPED_TRACE(c.name);
    const TheoryParameters p = testing::ParametersOf(c);
    const SeriesTables s = BuildSeriesTables(p, BuildDerivativeTable(p));
    for (double angle : {0.0, 0.7, 2.9}) {
      // The first-angle base reaches the third harmonic: powers to 5 fit in 16 entries. The
      // second-angle bases reach the fifth entry at once, so only their square is compared, on
      // the terms the recurrence keeps (index sums within the block).
      for (int b = 1; b <= 5; ++b) {
        ExpectJetNear(Evaluate(s.first[b], 16, angle), pow(Evaluate(s.first[1], 16, angle), b),
                      1e-12);
      }
    }
    const auto& g = s.second;
    const Jet expected = g[1][1] * g[1][1] + 0.5 * (g[1][2] * g[1][2] + g[1][3] * g[1][3]);
    ExpectJetNear(g[2][1], expected, 1e-14);
    for (int b = 1; b <= 15; ++b) EXPECT_EQ(s.order_sin[b][1].v, 0.0);
  }
}

TEST(SeriesTables, OrderTablesArePowersOfTheComplexSeries) {
  const TheoryParameters p = testing::ParametersOf(testing::kOrbits[0]);
  const SeriesTables s = BuildSeriesTables(p, BuildDerivativeTable(p));
  for (double x : {0.3, 1.9}) {
    const std::complex<double> base(Evaluate(s.order_cos[1], 16, x).v,
                                    Evaluate(s.order_sin[1], 16, x, true).v);
    const std::complex<double> square = base * base;
    EXPECT_NEAR(Evaluate(s.order_cos[2], 16, x).v, square.real(), 1e-14);
    EXPECT_NEAR(Evaluate(s.order_sin[2], 16, x, true).v, square.imag(), 1e-14);
    // Higher orders drop the small far harmonics of the previous power only.
    const std::complex<double> fifth = std::pow(base, 5);
    EXPECT_NEAR(Evaluate(s.order_cos[5], 16, x).v, fifth.real(), 1e-9);
    EXPECT_NEAR(Evaluate(s.order_sin[5], 16, x, true).v, fifth.imag(), 1e-9);
  }
}

TEST(SeriesTables, CorrectionTableLeavesItsUnusedEntriesZero) {
  for (const auto& c : testing::kOrbits) {
    const TheoryParameters p = testing::ParametersOf(c);
    const SeriesTables s = BuildSeriesTables(p, BuildDerivativeTable(p));
    for (int i : {45, 47, 48, 49, 51, 52, 53, 54, 55, 56}) EXPECT_EQ(s.correction[i].v, 0.0) << i;
    EXPECT_GT(s.correction[39].v, 0.0);
  }
}

TEST(Jet, QuotientAndRootFollowTheChainRule) {
  const Jet a(2.0, {1.0, 0.0, 3.0}), b(4.0, {0.0, 2.0, 1.0});
  const Jet q = a / b;
  EXPECT_DOUBLE_EQ(q.v, 0.5);
  EXPECT_DOUBLE_EQ(q.d[0], 0.25);
  EXPECT_DOUBLE_EQ(q.d[1], -2.0 * 2.0 / 16.0);
  EXPECT_DOUBLE_EQ(q.d[2], (3.0 * 4.0 - 2.0 * 1.0) / 16.0);
  const Jet r = sqrt(b);
  EXPECT_DOUBLE_EQ(r.v, 2.0);
  EXPECT_DOUBLE_EQ(r.d[1], 0.5);
}

// Synthetic tables: a frequency p E1 + q E9 + rate D39 without variations.
SeriesTables PlainRates(double e1, double e9) {
  SeriesTables s{};
  s.rates[1] = Jet(e1, {1.0, 0.0, 0.0});
  s.rates[9] = Jet(e9, {0.0, 1.0, 0.0});
  s.correction[39] = Jet(1.0);
  return s;
}

TEST(CombineTerms, DividesEachTermByItsFrequency) {
  const SeriesTables s = PlainRates(3.0, 0.5);
  TermGrid x{};
  x[GridEntry(2, 1)] = Jet(1.0, {0.0, 0.0, 1.0});
  x[GridEntry(1, 0)] = Jet(0.5e-8);  // below the row limit: left alone, no term
  const Combination c = CombineTerms(0, 0.25, x, s, 1e-3);
  const double nu = 2 * 3.0 + 1 * 0.5 + 0.25;
  const Jet y = c.short_terms[GridEntry(2, 1)];
  EXPECT_DOUBLE_EQ(y.v, 1.0 / nu);
  EXPECT_DOUBLE_EQ(y.d[0], -2.0 / (nu * nu));  // d nu / d momentum 1 = 2
  EXPECT_DOUBLE_EQ(y.d[2], 1.0 / nu);
  EXPECT_EQ(x[GridEntry(1, 0)].v, 0.5e-8);
  EXPECT_EQ(c.short_terms[GridEntry(1, 0)].v, 0.0);
}

TEST(CombineTerms, ASecularRowGoesToTheLongPeriodicTerms) {
  const SeriesTables s = PlainRates(3.0, 0.5);
  TermGrid x{};
  x[GridEntry(0, 0)] = Jet(2.0, {1.0, 0.0, 0.0});
  const Combination c = CombineTerms(0, 0.0, x, s, 1e-3);
  EXPECT_EQ(c.long_first_multiplier, 0);
  EXPECT_DOUBLE_EQ(c.long_terms[5].v, 2.0);  // divided by D(39) = 1
  EXPECT_DOUBLE_EQ(c.long_terms[5].d[0], 1.0);
  EXPECT_EQ(c.short_terms[GridEntry(0, 0)].v, 0.0);
}

// The rows of q = 0 are swept once in each of the two passes. With one term A = 1 at p = 0 and a
// frequency of 1 whose variation pushes eps / 2 of each divided term to the rows p -+ 1: the
// first pass leaves -eps / 2 in row -1 and eps^2 / 4 in row 0 behind its sweep, the second
// divides those once. Rows passed again would collect the later residues as well.
TEST(CombineTerms, EachPassSweepsTheRowsOfQZeroOnce) {
  const double eps = 0.1;
  SeriesTables s{};
  s.rates[17] = Jet(1.0);
  s.rates[18] = Jet(eps);
  TermGrid x{};
  x[GridEntry(0, 0)] = Jet(1.0);
  const Combination c = CombineTerms(1, 0.0, x, s, 1e-12);
  const struct {
    int p;
    double term;
  } rows[] = {
      {-2, 0.0}, {-1, -eps / 2}, {0, 1 + eps * eps / 2}, {1, -eps / 2 - 3 * eps * eps * eps / 8}};
  for (const auto& row : rows) {
    EXPECT_NEAR(c.short_terms[GridEntry(row.p, 0)].v, row.term, 1e-15) << row.p;
  }
}

}  // namespace
}  // namespace zelmor::theory
