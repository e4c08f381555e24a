// The inertial-force section on small nutation lists: the precession records, the two records of
// each nutation line and their split by the rate of the argument.

#include "theory/sections.h"

#include <gtest/gtest.h>

#include "theory_fixture.h"

namespace zelmor {
namespace {

struct InertialRun {
  TermSink sink;
  std::string print;
};

InertialRun RunInertial(double epoch_mjd, const std::optional<std::string>& nutation) {
  const TheoryParameters p = testing::ParametersOf(testing::kOrbits[0]);
  const DerivativeTable t = BuildDerivativeTable(p);
  const SeriesTables tables = BuildSeriesTables(p, t);
  TextWriter print;
  const SectionContext ctx{p, t, tables, 1e-8, print};
  InertialRun run;
  std::optional<TextFile> list;
  if (nutation) list = TextFile::FromBytes("NUT.PGM", *nutation);
  InertialForceTerms(ctx, epoch_mjd, list, run.sink);
  run.print = print.Bytes();
  return run;
}

TEST(InertialForceTerms, PrecessionAloneWithATitleOnlyList) {
  const InertialRun run = RunInertial(51544.5, "nutation\n");
  ASSERT_TRUE(run.sink.short_terms.empty());
  ASSERT_EQ(run.sink.long_terms.size(), 2u);
  const TermRecord& secular = run.sink.long_terms[0];
  const TermRecord& node = run.sink.long_terms[1];
  const TheoryParameters p = testing::ParametersOf(testing::kOrbits[0]);
  // At J2000 the general precession is 2 x 2306.2181 arcseconds a Julian century.
  const double w = -4612.4362 * 4.84813681109536e-06 / 3155760000.0;
  EXPECT_EQ(secular.multipliers, (std::array<int, 9>{}));
  EXPECT_EQ(secular.kind, 'C');
  EXPECT_DOUBLE_EQ(secular.coefficients[0], p[6] * w);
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
  const InertialRun run =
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
  const InertialRun run = RunInertial(61400.0, std::nullopt);
  EXPECT_TRUE(run.sink.short_terms.empty());
  EXPECT_TRUE(run.sink.long_terms.empty());
  EXPECT_EQ(run.print, " no File NUT.PGM, the Solve without inercial Forces\r\n");
}

}  // namespace
}  // namespace zelmor
