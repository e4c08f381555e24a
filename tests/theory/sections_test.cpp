// The sections on small lists: the sub-passes and kinds of a series list, the precession records
// and the two records of each nutation line split by the rate of the argument.

#include "theory/sections.h"

#include <gtest/gtest.h>

#include <set>

#include "common/time.h"
#include "common/units.h"
#include "theory_fixture.h"

namespace zelmor::theory {
namespace {

struct SectionRun {
  TermSink sink;
  std::string print;
};

// Runs one section for the medium orbit with the amplitude limit eps0.
template <class Section>
SectionRun RunSection(double eps0, const Section& section) {
  const TheoryParameters p = testing::ParametersOf(testing::kOrbits[0]);
  const DerivativeTable t = BuildDerivativeTable(p);
  const SeriesTables tables = BuildSeriesTables(p, t);
  TextWriter print;
  const SectionContext ctx{p, t, tables, eps0, print};
  SectionRun run;
  section(ctx, run.sink);
  run.print = print.Bytes();
  return run;
}

SectionRun RunInertial(double epoch_mjd, const std::optional<std::string>& nutation) {
  std::optional<TextFile> list;
  if (nutation) list = TextFile::FromBytes("NUT.PGM", *nutation);
  return RunSection(1e-8, [&](const SectionContext& ctx, TermSink& sink) {
    InertialForceTerms(ctx, epoch_mjd, list, sink);
  });
}

// Every record that is not zero is kept.
SectionRun RunList(const std::string& list, double scale) {
  return RunSection(0.0, [&](const SectionContext& ctx, TermSink& sink) {
    ListSeriesTerms(ctx, TextFile::FromBytes("LUS.PGM", list), scale, false, sink);
  });
}

// A block without rate of node multiplier 0, one of 2 with the same label twice (the second
// empty), and one without term lines.
const char* const kList =
    "Moon and Sun\n"
    "  1  0  2  0 S\n"
    " -1  1    1.000000E+00\n"
    "  0  2  0  0 S\n"
    "  0  0  1  0  0   1.000000E+10   0.000000E+00   0.000000E+00\n"
    "  1  0  0  0  0   1.000000E+10   5.000000E+09   2.661699E-06\n"
    "  1  0  2  2 C\n"
    "  0  1    1.000000E+00\n"
    "  0  1  0  0 C\n"
    "  0  0  1  0  0   1.000000E+10   5.000000E+09   0.000000E+00\n"
    "  0  0  2  2 C\n"
    "  0  1  0  0 C\n"
    "  0  1  0  0  0   1.000000E+10   0.000000E+00   0.000000E+00\n"
    "  0  0  3  1 C\n"
    "  0  0  0  0 C\n";

TEST(ListSeriesTerms, SubPassesFollowTheNodeMultiplierAndTheRate) {
  const SectionRun run = RunList(kList, 1.0);
  std::set<std::pair<int, std::array<int, 5>>> seen;  // (k3, k5..k9)
  for (const auto* terms : {&run.sink.short_terms, &run.sink.long_terms}) {
    for (const TermRecord& t : *terms) {
      seen.insert({t.multipliers[2],
                   {t.multipliers[4], t.multipliers[5], t.multipliers[6], t.multipliers[7],
                    t.multipliers[8]}});
      EXPECT_EQ(t.multipliers[3], 0);
    }
  }
  // The first block: one sub-pass for the term without rate, two of opposite sign for the other;
  // the second: node multipliers 2 and -2 for its term without rate; the empty block none.
  const std::set<std::pair<int, std::array<int, 5>>> expected = {{0, {0, 0, 1, 0, 0}},
                                                                 {0, {1, 0, 0, 0, 0}},
                                                                 {0, {-1, 0, 0, 0, 0}},
                                                                 {2, {0, 0, 1, 0, 0}},
                                                                 {-2, {0, 0, 1, 0, 0}}};
  EXPECT_EQ(seen, expected);
  for (const TermRecord& t : run.sink.short_terms) {
    EXPECT_EQ(t.kind, t.multipliers[2] == 0 ? 'C' : 'S');  // the kind opposite the block's letter
  }
  for (const TermRecord& t : run.sink.long_terms)
    EXPECT_EQ(t.kind, t.multipliers[2] == 0 ? 'S' : 'C');
  for (const char* label : {" Now N= 2 M= 0\r\n", " Now N= 2 M= 2\r\n", " Now N= 3 M= 1\r\n"}) {
    const std::size_t at = run.print.find(label);
    EXPECT_NE(at, std::string::npos) << label << run.print;
    EXPECT_EQ(run.print.find(label, at + 1), std::string::npos) << label;
  }
  EXPECT_NE(run.print.find(" for N= 2 and M= 2 are    0 short,   0 sec. terms\r\n"),
            std::string::npos);
}

TEST(ListSeriesTerms, ScaleMultipliesTheTwoAmplitudesOfEveryTermLine) {
  std::string doubled = kList;
  for (auto [from, to] :
       {std::pair{"1.000000E+10", "2.000000E+10"}, std::pair{"5.000000E+09", "1.000000E+10"}}) {
    for (std::size_t at = 0; (at = doubled.find(from, at)) != std::string::npos; at += 12) {
      doubled.replace(at, 12, to);
    }
  }
  const SectionRun scaled = RunList(kList, 2.0), written = RunList(doubled, 1.0);
  EXPECT_EQ(scaled.sink.short_terms, written.sink.short_terms);
  EXPECT_EQ(scaled.sink.long_terms, written.sink.long_terms);
  EXPECT_FALSE(scaled.sink.short_terms.empty());
}

TEST(InertialForceTerms, PrecessionAloneWithATitleOnlyList) {
  const SectionRun run = RunInertial(51544.5, "nutation\n");
  ASSERT_TRUE(run.sink.short_terms.empty());
  ASSERT_EQ(run.sink.long_terms.size(), 2u);
  const TermRecord& secular = run.sink.long_terms[0];
  const TermRecord& node = run.sink.long_terms[1];
  const TheoryParameters p = testing::ParametersOf(testing::kOrbits[0]);
  // At J2000 the general precession is 2 x 2306.2181 arcseconds a Julian century.
  const double w = -4612.4362 * kRadiansPerArcsecond / (kDaysPerCentury * kSecondsPerDay);
  EXPECT_EQ(secular.multipliers, (std::array<int, 9>{}));
  EXPECT_EQ(secular.kind, 'C');
  EXPECT_DOUBLE_EQ(secular.coefficients[0], p[parameter::kAlpha3] * w);
  EXPECT_EQ(secular.coefficients[1], 0.0);
  EXPECT_DOUBLE_EQ(secular.coefficients[3], w);
  EXPECT_EQ(node.multipliers, (std::array<int, 9>{0, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(node.kind, 'S');
  EXPECT_NE(run.print.find(" in File Vrk.DAT are added    0 short terms\r\n"), std::string::npos)
      << run.print;
  EXPECT_NE(run.print.find(" in File Vrk.SEQ are added    2  long terms\r\n"), std::string::npos);
}

TEST(InertialForceTerms, NutationLinesGiveTwoRecordsSplitByTheirRate) {
  // The 18.6-year term of the Moon's node, then a fortnightly term in 2F.
  const SectionRun run =
      RunInertial(61400.0,
                  "nutation\n  1  0  0  0  0  -17.2064  -0.0174    9.2052   0.0009\n"
                  "  0  0  0  2  0   -0.2062   0.0002    0.0895   0.0000\n");
  ASSERT_EQ(run.sink.long_terms.size(), 4u);
  ASSERT_EQ(run.sink.short_terms.size(), 2u);
  // The node of the Moon is L - F.
  EXPECT_EQ(run.sink.long_terms[2].multipliers, (std::array<int, 9>{0, 0, 1, 0, 1, 0, 0, -1, 0}));
  EXPECT_EQ(run.sink.long_terms[3].multipliers, (std::array<int, 9>{0, 0, 1, 0, -1, 0, 0, 1, 0}));
  for (int i : {2, 3}) EXPECT_EQ(run.sink.long_terms[i].kind, 'S');
  EXPECT_EQ(run.sink.short_terms[0].multipliers, (std::array<int, 9>{0, 0, 1, 0, 0, 0, 0, 2, 0}));
  EXPECT_EQ(run.sink.short_terms[1].multipliers, (std::array<int, 9>{0, 0, 1, 0, 0, 0, 0, -2, 0}));
  for (const TermRecord& t : run.sink.short_terms) EXPECT_EQ(t.kind, 'C');
}

TEST(InertialForceTerms, WithoutTheListNoTermAndANote) {
  const SectionRun run = RunInertial(61400.0, std::nullopt);
  EXPECT_TRUE(run.sink.short_terms.empty());
  EXPECT_TRUE(run.sink.long_terms.empty());
  EXPECT_EQ(run.print, " no File NUT.PGM, the Solve without inercial Forces\r\n");
}

}  // namespace
}  // namespace zelmor::theory
