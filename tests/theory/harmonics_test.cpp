// The harmonic sections on lists cut from the project's coefficient lists: the tesseral terms
// are built one order at a time, and above five Earth radii the high orders and degrees are left
// out; the zonal list ends at its first row of an order. Then, through the first theory program,
// the accuracy limits it hands on and the limits within which an old theory is kept.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "tests/support/scratch_directory.h"
#include "theory/sections.h"
#include "theory/work_files.h"
#include "theory_fixture.h"

namespace zelmor::theory {
namespace {

namespace fs = std::filesystem;

// The rows of a coefficient list of the project's data, its title line apart.
std::vector<std::string> ListRows(const char* name) {
  std::ifstream in(fs::path(ZELMOR_SOURCE_DIR) / "data" / name);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(line);
  }
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

int Field(const std::string& row, int k) {
  return std::stoi(row.substr(3 * static_cast<std::size_t>(k), 3));
}

std::string List(const std::vector<std::string>& rows) {
  std::string text = "title\n";
  for (const std::string& r : rows) text += r + "\n";
  return text;
}

// The rows of the tesseral list that `keep` (order, degree index, second index) accepts.
template <class Keep>
std::vector<std::string> TesseralRows(const Keep& keep) {
  std::vector<std::string> out;
  for (const std::string& r : ListRows("TES.PGM")) {
    if (keep(Field(r, 0), Field(r, 1), Field(r, 2))) out.push_back(r);
  }
  return out;
}

// The terms of the rows for the orbit, all that are not zero: the high orders far out are small.
TermSink Tesseral(const testing::OrbitCase& orbit, const std::vector<std::string>& rows) {
  const TheoryParameters p = testing::ParametersOf(orbit);
  const DerivativeTable t = BuildDerivativeTable(p);
  const SeriesTables tables = BuildSeriesTables(p, t);
  TextWriter print;
  const SectionContext ctx{p, t, tables, 0.0, print};
  TermSink sink;
  TesseralHarmonicTerms(ctx, TextFile::FromBytes("TES.PGM", List(rows)), sink);
  return sink;
}

TermSink Zonal(const std::vector<std::string>& rows) {
  const TheoryParameters p = testing::ParametersOf(testing::kOrbits[0]);
  const DerivativeTable t = BuildDerivativeTable(p);
  const SeriesTables tables = BuildSeriesTables(p, t);
  TextWriter print;
  const SectionContext ctx{p, t, tables, 1e-12, print};
  TermSink sink;
  ZonalHarmonicTerms(ctx, TextFile::FromBytes("ZON.PGM", List(rows)), sink);
  return sink;
}

std::vector<TermRecord> Joined(const std::vector<TermRecord>& a, const std::vector<TermRecord>& b) {
  std::vector<TermRecord> out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

const testing::OrbitCase& Medium() {
  return testing::kOrbits[0];  // a/R = 1.9
}
const testing::OrbitCase& Synchronous() {
  return testing::kOrbits[5];  // a/R = 6.6
}

TEST(TesseralSection, EachOrderIsAGroupOfItsOwn) {
  ASSERT_FALSE(ListRows("TES.PGM").empty()) << "coefficient lists absent";
  const auto order = [](int m) { return TesseralRows([m](int o, int, int) { return o == m; }); };
  const TermSink one = Tesseral(Medium(), order(1)), two = Tesseral(Medium(), order(2)),
                 three = Tesseral(Medium(), order(3));
  ASSERT_FALSE(one.short_terms.empty());
  ASSERT_FALSE(two.short_terms.empty());
  // The terms of a list of three orders are those of each order alone, in the list's order.
  const TermSink all = Tesseral(Medium(), TesseralRows([](int o, int, int) { return o <= 3; }));
  EXPECT_EQ(all.short_terms, Joined(Joined(one.short_terms, two.short_terms), three.short_terms));
  EXPECT_EQ(all.long_terms, Joined(Joined(one.long_terms, two.long_terms), three.long_terms));
  // Every term of an order's group turns with that multiple of the Earth's rotation.
  for (const TermRecord& t : two.short_terms) EXPECT_EQ(std::abs(t.multipliers[3]), 2);
}

// Above five Earth radii the orders above 10 and the degree indices above 9 are left out; below,
// up to 15 and 14.
TEST(TesseralSection, HighOrdersAndDegreesAreLeftOutAboveFiveEarthRadii) {
  ASSERT_FALSE(ListRows("TES.PGM").empty()) << "coefficient lists absent";
  const auto low = TesseralRows([](int o, int u, int) { return o == 1 && u <= 9; });
  const auto one = TesseralRows([](int o, int, int) { return o == 1; });
  const auto with_order_11 =
      TesseralRows([](int o, int u, int) { return o == 11 || (o == 1 && u <= 9); });
  ASSERT_GT(one.size(), low.size());
  for (const testing::OrbitCase* orbit : {&Medium(), &Synchronous()}) {
    SCOPED_TRACE(orbit->name);
    const bool far = orbit == &Synchronous();
    const TermSink base = Tesseral(*orbit, low);
    ASSERT_FALSE(base.short_terms.empty());
    EXPECT_EQ(Tesseral(*orbit, one).short_terms == base.short_terms, far);
    EXPECT_EQ(Tesseral(*orbit, with_order_11).short_terms == base.short_terms, far);
  }
  // Order 10 still counts far out (its rows of order 11 begin at the degree index 10).
  const auto with_order_10 =
      TesseralRows([](int o, int u, int) { return (o == 10 && u <= 9) || (o == 1 && u <= 9); });
  EXPECT_NE(Tesseral(Synchronous(), with_order_10).short_terms,
            Tesseral(Synchronous(), low).short_terms);
  // Degree indices above 14 never count.
  std::vector<std::string> beyond = one;
  beyond.push_back(one.back());
  beyond.back().replace(3, 3, " 15");
  EXPECT_EQ(Tesseral(Medium(), beyond).short_terms, Tesseral(Medium(), one).short_terms);
}

TEST(ZonalSection, TheListEndsAtItsFirstRowOfAnOrder) {
  const std::vector<std::string> zonal = ListRows("ZON.PGM");
  ASSERT_FALSE(zonal.empty()) << "coefficient lists absent";
  const TermSink all = Zonal(zonal);
  ASSERT_FALSE(all.short_terms.empty());
  std::vector<std::string> cut = zonal;
  cut.insert(cut.begin() + 3, TesseralRows([](int o, int, int) { return o == 2; }).front());
  const TermSink first = Zonal({zonal.begin(), zonal.begin() + 3});
  EXPECT_EQ(Zonal(cut).short_terms, first.short_terms);
  EXPECT_NE(first.short_terms, all.short_terms);
  // Zonal terms do not turn with the Earth.
  for (const TermRecord& t : all.short_terms) EXPECT_EQ(t.multipliers[3], 0);
}

class TheoryProgram : public zelmor::testing::ScratchFixture {
 protected:
  TheoryProgram() : ScratchFixture("zelmor-harmonics-") {}
  void SetUp() override {
    ScratchFixture::SetUp();
    Write("SatNumF.in", "   1\r\nTEST\r\n");
  }
  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Elements(double epoch, double i, double e, double n, int flag) {
    std::ostringstream s;
    s.precision(12);
    s << "                TEST 99.0\n"
      << epoch << "\n10.0\n20.0\n"
      << i << "\n"
      << e << "\n0.1\n"
      << n << "\n0.0\n"
      << flag << "\n";
    Write("ElmSao.Tmp", s.str());
  }
  static int Run(const char* program) {
    const std::string command =
        std::string("'") + ZELMOR_BINARY_DIR + "/bin/" + program + "' > out.txt 2> err.txt";
    return WEXITSTATUS(std::system(command.c_str()));
  }

  fs::path dir_, old_;
};

// The fine limits ask for a negative flag and an orbit below five Earth radii.
TEST_F(TheoryProgram, FineAccuracyLimitsBelowFiveEarthRadiiWithANegativeFlag) {
  struct Case {
    double n;  // revolutions a day
    int flag;
    bool fine;
  };
  // 1.55 revolutions a day is 4.95 Earth radii, 1.50 is 5.05.
  for (const Case& c : {Case{6.47, -1, true}, Case{6.47, 0, false}, Case{1.55, -1, true},
                        Case{1.50, -1, false}, Case{1.0027, -1, false}}) {
    SCOPED_TRACE(c.n);
    Elements(61400, 52.5, 0.0135, c.n, c.flag);
    ASSERT_EQ(Run("Zelmor02"), 0) << Read("err.txt");
    const AccuracyLimits limits = ReadAccuracyLimits();
    const double f = c.fine ? 1.0 : 100.0;
    EXPECT_EQ(limits.eps0, c.fine ? 1e-11 : 1e-8);
    const double term[5] = {1e-7, 1e-10, 1e-10, 1e-12, 1e-13};
    for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(limits.term[k], f * term[k]) << k;
    EXPECT_EQ(limits.eps6, c.fine ? 1e-20 : 1e-16);
  }
}

// An initial-vector start keeps the old theory while the new elements stay within 0.001
// revolutions a day, 0.02 in eccentricity and 2 degrees in inclination of it.
TEST_F(TheoryProgram, AnOldTheoryIsKeptWithinItsLimits) {
  struct Case {
    double dn, de, di;
    bool kept;
  };
  for (const Case& c :
       {Case{0.00099, 0, 0, true}, Case{-0.00099, 0, 0, true}, Case{0.0011, 0, 0, false},
        Case{-0.0011, 0, 0, false}, Case{0, 0.0199, 0, true}, Case{0, -0.0134, 0, true},
        Case{0, 0.0201, 0, false}, Case{0, 0, 1.99, true}, Case{0, 0, -1.99, true},
        Case{0, 0, 2.01, false}, Case{0, 0, -2.01, false}}) {
    SCOPED_TRACE(::testing::Message() << c.dn << " " << c.de << " " << c.di);
    Write("SatNumF.in", "   1\r\nTEST\r\n");
    Elements(61400, 52.5, 0.0135, 6.47, 0);
    ASSERT_EQ(Run("Zelmor02"), 0) << Read("err.txt");
    const std::string old = Read("ZlmrTEST.sao");
    const TheoryDataFile theory = ParseTheoryDataFile(TextFile::FromBytes("Zlmr", old));
    // The limits hold around the old theory's own mean motion, eccentricity and inclination.
    const double n = theory.elements.mean_motion, e = theory.parameters[parameter::kEccentricity];
    const double i = theory.Inclination() * kDegreesPerRadian;
    Write("SatNumF.in", "  -1\r\nTEST\r\n");
    Elements(61401, i + c.di, e + c.de, n + c.dn, 0);
    ASSERT_EQ(Run("Zelmor02"), 0) << Read("err.txt");
    EXPECT_EQ(Read("ZlmrTEST.sao") == old, c.kept);
  }
}

}  // namespace
}  // namespace zelmor::theory
