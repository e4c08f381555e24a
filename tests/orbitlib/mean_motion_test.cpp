/*
 * Follows the mean motion from its rates to its file. A linear theory and an indexed term table
 * make a MeanMotion, whose Rates are compared with hand-written derivatives; its steps then feed a
 * chain of interpolating pieces that is written out and read back. The column selection and the
 * cubic weights are tested by themselves, as is the reader of the term files. The file tests
 * change the current directory of the process, because the library's file names are relative to
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/errors.h"
#include "common/term_file.h"
#include "common/units.h"
#include "orbit_cases.h"
#include "orbitlib/canonical.h"
#include "orbitlib/least_squares_inverse.h"
#include "orbitlib/motion_file.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;
using orbitlib::Triple;
using orbitlib::operator+;

// The linear theory of the first orbit case, shared by the motion tests. The reference momenta lie
// near that orbit: 42000 / 69990 = 0.600 is the cosine of 53.1 degrees, against an inclination of
// 52.5.
orbitlib::LinearTheory Linear() {
  const TheoryParameters p = testing::ParametersOf(testing::kOrbitCases[0]);
  DerivativeTable t{};
  orbitlib::LinearTheory linear;
  linear.reference = orbitlib::ElementRates(0.0, p, {70000.0, 69990.0, 42000.0});
  linear.angle_rates = orbitlib::AngleRateMatrix(p, t);
  linear.alpha = orbitlib::AlphaMatrix(p, t);
  return linear;
}

orbitlib::TermTable Table(std::initializer_list<TermRecord> records) {
  orbitlib::TermTable t;
  for (const TermRecord& r : records) t.Add(r, 1.0, false);
  // Index() comes after the last Add and before the table goes to a MeanMotion.
  t.Index();
  return t;
}

TEST(MeanMotion, WithoutTermsTheAnglesAdvanceAtTheSecularRates) {
  const orbitlib::LinearTheory linear = Linear();
  const orbitlib::MeanMotion motion(linear, {}, {});
  // With the momenta at their reference values no deviation enters the angle rates, which leaves
  // the constant entry [0][0].
  const orbitlib::MeanState s{{61400.0}, {0.1, 0.2, 0.3}, linear.reference.momenta};
  const orbitlib::MeanState next = motion.Step(s, kSecondsPerDay);
  EXPECT_DOUBLE_EQ(next.time.mjd, 61401.0);
  // The angle is not reduced to one turn: a day adds about 6.47 revolutions, some 40 radians.
  EXPECT_NEAR(next.angles[0], 0.1 + kSecondsPerDay * linear.angle_rates[0][0], 1e-12);
  EXPECT_EQ(next.momenta, s.momenta);
  // The step is in seconds and the time in days, so 43200 s moves the date by 0.5.
  EXPECT_DOUBLE_EQ(motion.Step(s, 43200.0).time.mjd, 61400.5);
}

// Each term's contribution against the derivatives of A cos(phi) and A sin(phi) written out, with
// multipliers beyond 13 (a resonance of the sidereal angle) taken at their full value.
TEST(MeanMotion, TermsEnterWithEveryMultiplier) {
  const orbitlib::LinearTheory linear = Linear();
  // Momenta off the reference by 1, 2 and 3 bring the three slope coefficients into play; at the
  // reference itself only the first coefficient would count.
  const orbitlib::MeanState s{
      {61400.3}, {1.1, 2.2, 0.7}, linear.reference.momenta + Triple{1, 2, 3}};
  const TimeOffsetTable offsets;
  const std::array<double, 6> ext = orbitlib::ExternalArguments(s.time, offsets);
  // The rates without terms, subtracted below so that what remains is the term's own contribution.
  const orbitlib::StateRates base =
      orbitlib::MeanMotion(linear, {}, offsets).Rates(s.time, s.angles, s.momenta);
  struct Case {
    std::array<int, 9> k;
    char kind;
  } cases[] = {{{0, 0, 0, 0, 0, 0, 0, 0, 0}, 'C'},
               {{2, -1, 0, 0, 0, 0, 0, 0, 0}, 'S'},
               {{1, 0, 0, 14, 0, 0, 0, 0, 0}, 'C'},
               {{0, 3, -3, 0, 1, 0, 0, 0, 0}, 'S'},
               {{0, 0, 1, 0, 0, 0, 2, -1, 15}, 'C'}};
  for (const Case& c : cases) {
    const TermRecord term{c.k, {1e-6, 2e-9, -3e-9, 4e-9}, c.kind};
    const orbitlib::StateRates r =
        orbitlib::MeanMotion(linear, Table({term}), offsets).Rates(s.time, s.angles, s.momenta);
    // The multipliers apply to the three angles of the satellite first, then to the six external
    // arguments.
    const double x[9] = {s.angles[0], s.angles[1], s.angles[2], ext[0], ext[1],
                         ext[2],      ext[3],      ext[4],      ext[5]};
    double phi = 0;
    for (int j = 0; j < 9; ++j) phi += c.k[j] * x[j];
    // 1e-6 + 2e-9 - 6e-9 + 12e-9 = 1.008e-6.
    const double amp = 1e-6 + 2e-9 * 1 - 3e-9 * 2 + 4e-9 * 3;
    const double along = c.kind == 'C' ? std::cos(phi) : std::sin(phi);
    const double across = c.kind == 'C' ? -amp * std::sin(phi) : amp * std::cos(phi);
    for (int q = 0; q < 3; ++q) {
      // An angle's rate takes minus the derivative by its momentum, a momentum's rate plus the
      // derivative by its angle. The all-zero 'C' term has phi = 0, so it shifts the angle rates
      // and leaves the momenta alone. The tolerance is close to the resolution of a double at the
      // base rate of about 5e-4 rad/s.
      EXPECT_NEAR(r.angles[q] - base.angles[q], -term.coefficients[q + 1] * along, 1e-18);
      EXPECT_NEAR(r.momenta[q] - base.momenta[q], c.k[q] * across, 1e-17);
    }
  }
}

// Terms sharing their satellite or their other arguments' combination, of both kinds and with
// pressure terms among them, against the derivatives of the series written out term by term.
TEST(MeanMotion, ASeriesIsTheSumOfItsTerms) {
  const orbitlib::LinearTheory linear = Linear();
  const orbitlib::MeanState s{
      {61400.3}, {1.1, 2.2, 0.7}, linear.reference.momenta + Triple{1, 2, 3}};
  const TimeOffsetTable offsets;
  const std::array<double, 6> ext = orbitlib::ExternalArguments(s.time, offsets);
  const double x[9] = {s.angles[0], s.angles[1], s.angles[2], ext[0], ext[1],
                       ext[2],      ext[3],      ext[4],      ext[5]};
  // The first, second and fifth cases share all multipliers but differ in kind or pressure flag,
  // and the last is the third with every sign reversed. Grouping equal combinations must therefore
  // keep kinds and pressure terms apart and respect sin(-phi) = -sin(phi).
  struct Case {
    std::array<int, 9> k;
    char kind;
    bool pressure;
  } cases[] = {
      {{2, -1, 0, 0, 0, 0, 0, 0, 0}, 'S', false}, {{2, -1, 0, 0, 0, 0, 0, 0, 0}, 'C', false},
      {{2, -1, 0, 1, 0, 0, 0, 0, 0}, 'C', false}, {{0, 3, -3, 1, 0, 0, 0, 0, 0}, 'S', false},
      {{2, -1, 0, 0, 0, 0, 0, 0, 0}, 'S', true},  {{0, 0, 1, 0, 0, 0, 2, -1, 1}, 'C', true},
      {{-2, 1, 0, -1, 0, 0, 0, 0, 0}, 'S', false}};
  const double factor = 3.0;
  orbitlib::TermTable table;
  Triple angles{}, momenta{};
  double c1 = 1e-6;
  for (const Case& k : cases) {
    const std::array<double, 4> c = {c1, 2e-9, -3e-9, 4e-9};
    table.Add(TermRecord{k.k, c, k.kind}, 1.0, k.pressure);
    double phi = 0;
    for (int j = 0; j < 9; ++j) phi += k.k[j] * x[j];
    // The factor passed to Rates multiplies the pressure terms alone, slopes as well as amplitude.
    const double f = k.pressure ? factor : 1.0;
    const double amp = f * (c[0] + c[1] * 1 + c[2] * 2 + c[3] * 3);
    const double along = k.kind == 'C' ? std::cos(phi) : std::sin(phi);
    const double across = k.kind == 'C' ? -amp * std::sin(phi) : amp * std::cos(phi);
    for (int q = 0; q < 3; ++q) {
      angles[q] -= f * c[q + 1] * along;
      momenta[q] += k.k[q] * across;
    }
    // Growing amplitudes (1e-6, 1.3e-6, 1.69e-6, ...) make terms that were swapped or mixed up
    // show in the sum.
    c1 *= 1.3;
  }
  table.Index();
  const orbitlib::StateRates base =
      orbitlib::MeanMotion(linear, {}, offsets).Rates(s.time, s.angles, s.momenta);
  const orbitlib::StateRates whole =
      orbitlib::MeanMotion(linear, table, offsets).Rates(s.time, s.angles, s.momenta, factor);
  for (int q = 0; q < 3; ++q) {
    EXPECT_NEAR(whole.angles[q] - base.angles[q], angles[q], 1e-18);
    EXPECT_NEAR(whole.momenta[q] - base.momenta[q], momenta[q], 1e-17);
  }
}

TEST(SelectIndependentColumns, CasesOfRank) {
  // The second column is twice the first, so the rank is 1. The expected entries satisfy the
  // least-squares condition for two equal rows, -1.1 + 2 * 0.8 = 0.5, without being the
  // minimum-norm solution, which would have 0.1 and 0.2. The third row is zero and gets no weight.
  orbitlib::Matrix dependent(3, 2);
  dependent(0, 0) = dependent(1, 0) = 1.0;
  dependent(0, 1) = dependent(1, 1) = 2.0;
  orbitlib::ColumnSelection s = orbitlib::SelectIndependentColumns(dependent, 1e-10);
  EXPECT_EQ(s.rank, 1);
  EXPECT_EQ(s.order, (std::vector<int>{0, 1}));
  EXPECT_NEAR(s.inverse(0, 0), -1.1, 1e-15);
  EXPECT_NEAR(s.inverse(1, 1), 0.8, 1e-15);
  EXPECT_EQ(s.inverse(0, 2), 0.0);

  // The zero column is moved behind the usable one, yet the rows of the inverse keep the original
  // column numbers: row 1 holds 3 / (9 + 16), row 0 stays zero.
  orbitlib::Matrix zero_first(2, 2);
  zero_first(0, 1) = 3.0;
  zero_first(1, 1) = 4.0;
  s = orbitlib::SelectIndependentColumns(zero_first, 1e-10);
  EXPECT_EQ(s.rank, 1);
  EXPECT_EQ(s.order, (std::vector<int>{1, 0}));
  EXPECT_EQ(s.inverse(0, 0), 0.0);
  EXPECT_NEAR(s.inverse(1, 0), 3.0 / 25.0, 1e-16);

  // The squared length 0.5 * 0.5 equals the tolerance exactly, and a column must exceed it to
  // count.
  orbitlib::Matrix at_tolerance(1, 1);
  at_tolerance(0, 0) = 0.5;
  EXPECT_EQ(orbitlib::SelectIndependentColumns(at_tolerance, 0.25).rank, 0);
}

TEST(SelectIndependentColumns, NodeMatrixIsInvertedExactly) {
  for (double h : {1.0, 2.0}) {
    const orbitlib::CubicWeights w = orbitlib::CubicWeightsFor(h);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        double sum = 0;
        // Row i of the node matrix holds the powers 0 to 3 of the time i * h, so its product with
        // the weights must be the unit matrix. For i = 0 this relies on pow(0, 0) being 1.
        for (int p = 0; p < 4; ++p) sum += std::pow(i * h, p) * w[p][j];
        EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-13);
      }
    }
  }
}

TEST(MotionChain, PiecesCoverTheSpanAndPassThroughTheirNodes) {
  const orbitlib::LinearTheory linear = Linear();
  // The term's slopes are zero, so it acts directly on the second momentum only, and on the angles
  // through it.
  const orbitlib::MeanMotion motion(
      linear, Table({TermRecord{{0, 1, 0, 0, 0, 0, 0, 0, 0}, {1e-3, 0, 0, 0}, 'C'}}), {});
  const orbitlib::MeanState start{{52000.3}, {0.1, 0.2, 0.3}, linear.reference.momenta};
  const orbitlib::MotionChain chain =
      orbitlib::IntegrateMotion(motion, start, {51997.0}, {52013.0});
  // The chain begins at the requested 51997 but runs past 52013 to the end of its last piece: six
  // pieces over 18 days.
  ASSERT_EQ(chain.pieces().size(), 6u);
  EXPECT_DOUBLE_EQ(chain.pieces().front().start.mjd, 51997.0);
  EXPECT_DOUBLE_EQ(chain.pieces().back().end.mjd, 52015.0);
  for (std::size_t i = 1; i < chain.pieces().size(); ++i) {
    EXPECT_EQ(chain.pieces()[i].start.mjd, chain.pieces()[i - 1].end.mjd);
  }
  // The state integrated to a node equals the piece's value there.
  const orbitlib::MeanState node = motion.IntegrateTo(motion.IntegrateTo(start, 51997.0), 52002.0);
  const orbitlib::MeanState at = chain.At({52002.0});
  for (int q = 0; q < 3; ++q) {
    // Angles may differ by whole turns, so the difference is taken modulo 2 pi.
    EXPECT_NEAR(std::remainder(at.angles[q] - node.angles[q], kTwoPi), 0.0, 1e-9);
    EXPECT_NEAR(at.momenta[q], node.momenta[q], 1e-9);
  }
  EXPECT_EQ(chain.Find({51996.9}), nullptr);
  EXPECT_THROW(orbitlib::IntegrateMotion(motion, start, {40000.0}, {40001.0}), Stop);

  const fs::path dir = fs::temp_directory_path() / "zelmor_motion_test";
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  orbitlib::WriteMotionFile(chain);
  const orbitlib::MotionChain back = orbitlib::ReadMotionFile();
  fs::current_path(old);
  ASSERT_EQ(back.pieces().size(), chain.pieces().size());
  EXPECT_EQ(back.pieces()[3].angles, chain.pieces()[3].angles);
  EXPECT_EQ(back.pieces()[3].momenta, chain.pieces()[3].momenta);
  // 2 + 6 * 214 = 1286 bytes; a change to the layout of a piece shows here.
  EXPECT_EQ(fs::file_size(dir / "VrkL.TUV"), 2u + 6u * (18u + 98u + 98u));
  fs::remove_all(dir);
}

TEST(TermReader, HoldsEveryTermAndScalesThePressureTerms) {
  const fs::path dir = fs::temp_directory_path() / "zelmor_terms_test";
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  EXPECT_THROW(orbitlib::ReadTheoryTerms("TEST", 1.0), InputError);
  // A thousand identical terms must stay a thousand: duplicates are neither merged nor dropped.
  // Reading them succeeds before any STPr file has been written, so that file is optional.
  std::vector<TermRecord> terms(1000, TermRecord{{1, 0, -5, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4}, 'S'});
  WriteTermFile("SThrTEST.seq", terms);
  orbitlib::TermTable t = orbitlib::ReadTheoryTerms("TEST", 2.0);
  EXPECT_EQ(t.terms.size(), 1000u);
  // The largest multiplier is kept by absolute value, here from -5.
  EXPECT_EQ(t.largest[2], 5);
  WriteTermFile("STPrTEST.seq", {TermRecord{{0, 0, 0, 0, 0, 0, 0, 0, 20}, {1, 2, 3, 4}, 'C'}});
  t = orbitlib::ReadTheoryTerms("TEST", 2.0);
  ASSERT_EQ(t.terms.size(), 1001u);
  EXPECT_TRUE(t.terms.back().pressure);
  EXPECT_EQ(t.terms.back().coefficients, (std::array<double, 4>{2, 4, 6, 8}));
  EXPECT_EQ(t.terms.front().coefficients, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(t.largest[8], 20);
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zelmor
