// Zelmor02 and Zelmor03 run as the driver runs them, in a working directory of their own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/term_file.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/units.h"

namespace zelmor::theory {
namespace {

namespace fs = std::filesystem;

// Runs the two built programs as child processes in a private temporary directory and checks the
// files and exit codes they leave. SetUp makes the directory and the satellite list, a test adds
// an element file and, where it wants them, the coefficient lists, then Build runs Zelmor02 before
// Zelmor03. Results come back through Read, Terms and Data, which look at the same directory. A
// test that never calls CopyLists runs without lists, and loops that start afresh must empty the
// directory first.
class TheoryRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests apart when several test processes run at once.
    dir_ = fs::temp_directory_path() /
           ("zelmor-theory-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted process with the same id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("SatNumF.in", "   1\r\nTEST\r\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // program starts. Binary mode keeps CR LF as given.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Has(const std::string& name) { return fs::exists(dir_ / name); }
  void CopyLists() {
    const fs::path data = fs::path(ZELMOR_SOURCE_DIR) / "data";
    if (!fs::exists(data)) return;
    for (const auto& entry : fs::directory_iterator(data)) {
      // copy_file without options throws when the target exists, so a second call in one test
      // needs the directory emptied first.
      if (entry.path().extension() == ".PGM")
        fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
  }
  bool HaveLists() { return fs::exists(fs::path(ZELMOR_SOURCE_DIR) / "data" / "ZON.PGM"); }
  void Elements(double i, double e, double n, int flag) {
    std::ostringstream s;
    s << "                TEST 99.0\n61400.0\n10.0\n20.0\n"
      << i << "\n"
      << e << "\n0.1\n"
      << n << "\n0.0\n"
      << flag << "\n";
    Write("ElmSao.Tmp", s.str());
  }
  int Run(const char* program) {
    // The programs use relative file names, hence the cd. Both output files are overwritten by the
    // next run, so read them before calling Run again.
    const std::string command = "cd '" + dir_.string() + "' && '" + ZELMOR_BINARY_DIR + "/bin/" +
                                program + "' > out.txt 2> err.txt";
    return WEXITSTATUS(std::system(command.c_str()));
  }
  // A failed ASSERT leaves this function, not the calling test: Zelmor03 is not run after a failed
  // Zelmor02, but the test goes on.
  void Build() {
    ASSERT_EQ(Run("Zelmor02"), 0) << Read("err.txt");
    ASSERT_EQ(Run("Zelmor03"), 0) << Read("err.txt");
  }
  std::vector<TermRecord> Terms(const std::string& name) {
    return ReadTermFile((dir_ / name).string());
  }
  TheoryDataFile Data() {
    return ParseTheoryDataFile(TextFile::FromBytes("Zlmr", Read("ZlmrTEST.sao")));
  }
  void ExpectSoundTheory() {
    const std::string bytes = Read("ZlmrTEST.sao");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 89);
    // The first LF must directly follow the first CR. With "AB\r\n" both sides are 3; a bare LF at
    // 2 before a later CR LF would differ.
    EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n", 0) + 1);
    const TheoryDataFile data = Data();
    for (double p : data.parameters) EXPECT_TRUE(std::isfinite(p));
    for (const auto& row : data.derivatives) {
      for (double t : row) EXPECT_TRUE(std::isfinite(t));
    }
    for (const char* name : {"SThrTEST.Sat", "SThrTEST.Seq"}) {
      for (const TermRecord& t : Terms(name)) {
        for (double c : t.coefficients) ASSERT_TRUE(std::isfinite(c)) << name;
      }
    }
    // A completed build must leave none of the work files behind.
    for (const char* work :
         {"VrkDAT.Tmp", "VrkSEQ.Tmp", "VrkPRD.TMP", "VrkPRS.TMP", "vrkacc.tmp"}) {
      EXPECT_FALSE(Has(work)) << work;
    }
  }
  fs::path dir_;
};

TEST_F(TheoryRun, BuildsEverySimulatedCase) {
  const fs::path cases = fs::path(ZELMOR_REFERENCE_DATA) / "simulated";
  if (!fs::exists(cases)) FAIL() << "reference data absent";
  for (const auto& c : fs::directory_iterator(cases)) {
    SCOPED_TRACE(c.path().filename().string());
    // Results of the previous case would hide a build that wrote nothing. This also removes the
    // satellite list from SetUp, so it is written again below.
    for (const auto& f : fs::directory_iterator(dir_)) fs::remove(f.path());
    Write("SatNumF.in", "   1\r\nTEST\r\n");
    CopyLists();
    std::string elements;
    {
      std::ifstream in(c.path() / "ElmSao.Tmp", std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      elements = s.str();
    }
    Write("ElmSao.Tmp", elements);
    Build();
    ExpectSoundTheory();
    const auto short_terms = Terms("SThrTEST.Sat"), long_terms = Terms("SThrTEST.Seq");
    if (HaveLists()) {
      EXPECT_GT(short_terms.size(), 1000u);
      EXPECT_GT(long_terms.size(), 200u);
      EXPECT_TRUE(Has("StPrTEST.Sat"));
      // Long periodic terms must come out by decreasing size of the first coefficient, whatever
      // its sign.
      for (std::size_t i = 1; i < long_terms.size(); ++i) {
        EXPECT_GE(std::fabs(long_terms[i - 1].coefficients[0]),
                  std::fabs(long_terms[i].coefficients[0]));
      }
    }
  }
}

// The print files keep the first column that the console spends on its carriage control.
TEST_F(TheoryRun, PrintAndConsoleLinesKeepTheirColumns) {
  CopyLists();
  Elements(52.5, 0.0135, 6.47, 0);
  ASSERT_EQ(Run("Zelmor02"), 0) << Read("err.txt");
  // Saved now because Zelmor03 writes its own out.txt over this one.
  const std::string console02 = Read("out.txt");
  ASSERT_EQ(Run("Zelmor03"), 0) << Read("err.txt");
  const std::string console03 = Read("out.txt");
  const std::string print = Read("vrkth.prt"), order = Read("vrkthor.prt");
  // rfind with position 0 can match at the start alone, so this is a test for a prefix.
  EXPECT_EQ(print.rfind(" programm  VrkTh  -> to construct a Theory\r\n", 0), 0u) << print;
  EXPECT_NE(print.find("\r\n     You deal with the Satellite  "), std::string::npos);
  EXPECT_NE(print.find("\r\n      Middle Elements of Orbit :\r\n         Epoch          "),
            std::string::npos);
  EXPECT_NE(print.find("\r\n Perturbations due to zonal Harmonics\r\n"), std::string::npos);
  EXPECT_NE(order.find("\r\n     now are "), std::string::npos) << order;
  EXPECT_NE(order.find("   long periodic terms   limitation is   1.00E-16\r\n\r\n"),
            std::string::npos);
  if (HaveLists()) {
    EXPECT_NE(console02.find("\n    Zonal  Harmonics    :"), std::string::npos) << console02;
  }
  // Four blanks here against five in the print file: the console line has lost its first column.
  EXPECT_EQ(console03.rfind("    now are ", 0), 0u) << console03;
  EXPECT_NE(console03.find("\n\n    now are "), std::string::npos) << console03;
}

TEST_F(TheoryRun, EarthModelReflectionAndFlagReachTheTheoryDataFile) {
  auto elements = [&](double epoch, int flag) {
    // No magnitude follows the name, which is why 99.0 is expected below. The ninth line is the
    // drift, 0.001, which the three builds keep or drop.
    Write("ElmSao.Tmp", "                TEST     \r\n" + std::to_string(epoch) +
                            "\r\n10.0\r\n20.0\r\n52.5\r\n0.0135\r\n0.1\r\n5.0\r\n0.001\r\n" +
                            std::to_string(flag) + "\r\n");
  };
  elements(61400.0, 0);
  Build();
  TheoryDataFile data = Data();
  EXPECT_EQ(data.parameters[parameter::kMu], 398600.448);
  EXPECT_EQ(data.parameters[parameter::kEarthRadius], 6378.137);
  EXPECT_EQ(data.parameters[parameter::kDistance], 209.728850857);
  EXPECT_EQ(data.parameters[parameter::kAsymmetry], -0.0355889244242);
  EXPECT_EQ(data.reflectance, 1.0);
  EXPECT_EQ(data.magnitude, 99.0);
  EXPECT_EQ(data.elements.drift, 0.0);  // a slow satellite's full theory has no drift

  elements(61400.0, 1);
  Build();
  // With flag 1 the drift survives, turned from revolutions to radians.
  EXPECT_NEAR(Data().elements.drift, 0.001 * kTwoPi, 1e-15);

  // The list is in metres and the theory in kilometres: 3.986004418E+14 becomes 398600.4418 and
  // 6.378137E+06 becomes 6378.137.
  Write(
      "CONST.PGM",
      "Earth\r\n  3.98600441800D+14  6.37813700000D+06  2.09728850857D+05 -3.55889244242D-02\r\n");
  // The last line is the flag of the reflection data, set to 1 while the elements keep 0, so the
  // effects of the two flags can be told apart.
  Write("CRefl.Tmp", "500\r\n2\r\n1.5\r\n1\r\n");
  elements(61400.0, 0);
  Build();
  data = Data();
  EXPECT_NEAR(data.parameters[parameter::kMu], 398600.4418, 1e-9);
  EXPECT_NEAR(data.parameters[parameter::kEarthRadius], 6378.137, 1e-9);
  EXPECT_EQ(data.reflectance, 6.0);
  // The flag of the reflection data makes a gravity-only theory, but the drift rule follows the
  // flag of the elements.
  EXPECT_EQ(data.elements.drift, 0.0);
  EXPECT_FALSE(Has("StPrTEST.Sat"));
}

// The designator of a two-line set goes from the element file to the theory data file, where the
// driver finds the satellite's laser target; elements without one write line 1 as before.
TEST_F(TheoryRun, TheDesignatorReachesTheTheoryDataFile) {
  Write("ElmSao.Tmp",
        "                TEST 99.0 92070B\r\n61400.0\r\n10.0\r\n20.0\r\n52.5\r\n"
        "0.0135\r\n0.1\r\n6.47\r\n0.0\r\n1\r\n");
  Build();
  EXPECT_EQ(Data().designator, "92070B");
  // 16 blanks, the name, a blank and the magnitude make 25 characters; a blank, the designator and
  // CR LF bring them to 34. Without a designator the line is 25 + 2 = 27.
  EXPECT_EQ(Read("ZlmrTEST.sao").substr(0, 34), "                TEST 99.0 92070B\r\n");
  Elements(52.5, 0.0135, 6.47, 1);
  Build();
  EXPECT_EQ(Data().designator, "");
  EXPECT_EQ(Read("ZlmrTEST.sao").substr(0, 27), "                TEST 99.0\r\n");
}

TEST_F(TheoryRun, InitialVectorStartKeepsACloseOldTheory) {
  Elements(52.5, 0.0135, 6.47, 0);
  Build();
  const std::string old = Read("ZlmrTEST.sao");
  // The negative number selects the start in which an existing theory of close epoch is kept.
  Write("SatNumF.in", "  -1\r\nTEST\r\n");
  const std::string elements = Read("ElmSao.Tmp");
  auto shifted = [&](const char* epoch) {
    std::string text = elements;
    // Works on the text saved before the first shift. After a shift 61400.0 is no longer in the
    // file, and replace would throw on the failed search.
    text.replace(text.find("61400.0"), 7, epoch);
    Write("ElmSao.Tmp", text);
    Build();
  };
  shifted("61435.0");  // 35 days is still close
  EXPECT_EQ(Read("ZlmrTEST.sao"), old);
  // The first shift left the old theory in place, so the distance is still counted from 61400.0:
  // 35.5 days, past the limit.
  shifted("61435.5");
  EXPECT_NE(Read("ZlmrTEST.sao"), old);
  EXPECT_EQ(Data().elements.epoch_mjd, 61435.5);
}

TEST_F(TheoryRun, GravityOnlyBuildRemovesThePressureTermsOfTheLastTheory) {
  if (!HaveLists()) FAIL() << "coefficient lists absent";
  CopyLists();
  Elements(52.5, 0.0135, 6.47, 0);
  Build();
  // Shows that the files existed, so that their absence later means they were removed.
  ASSERT_TRUE(Has("StPrTEST.Seq"));
  // A run that stopped half-way left pressure work files behind.
  Write("VrkPRD.TMP", "K\x82");
  Write("VrkPRS.TMP", "K\x82");
  Elements(52.5, 0.0135, 6.47, 1);
  Build();
  EXPECT_FALSE(Has("StPrTEST.Sat"));
  EXPECT_FALSE(Has("StPrTEST.Seq"));
  for (const TermRecord& t : Terms("SThrTEST.Sat")) EXPECT_EQ(t.multipliers[3], 0);  // no tesseral
}

TEST_F(TheoryRun, SecondProgramTakesUpNoUnfinishedRun) {
  Elements(52.5, 0.0135, 6.47, 0);
  Build();
  const std::string before = Read("SThrTEST.Sat");
  Write("VrkDAT.Tmp", "K\x82");
  Write("VrkSEQ.Tmp", "K\x82");  // but no limits: Zelmor02 did not finish
  // Exit code 1 and unchanged terms: the work files alone must not be taken for a finished first
  // program.
  EXPECT_EQ(Run("Zelmor03"), 1);
  EXPECT_EQ(Read("SThrTEST.Sat"), before);
}

TEST_F(TheoryRun, RefusedElementsLeaveTheSatelliteFilesAsTheyWere) {
  Elements(52.5, 0.0135, 6.47, 0);
  Build();
  const std::string data = Read("ZlmrTEST.sao"), terms = Read("SThrTEST.Seq");
  struct Bad {
    double i, e, n;
    const char* word;
  };
  // The third case passes the single checks but not the combination: 14 revolutions a day give a
  // semi-major axis near 7270 km, and half of that lies inside the Earth's radius of 6378 km.
  for (const Bad& bad : {Bad{50, 1.0, 5, "eccentricity"}, Bad{50, 0.1, 0, "mean motion"},
                         Bad{50, 0.5, 14, "perigee"}}) {
    Elements(bad.i, bad.e, bad.n, 0);
    EXPECT_EQ(Run("Zelmor02"), 1);
    EXPECT_NE(Read("out.txt").find(bad.word), std::string::npos) << Read("out.txt");
    // After a refusal there is nothing for the second program to take up, so it must fail too and
    // leave the old theory alone.
    EXPECT_EQ(Run("Zelmor03"), 1);
    EXPECT_EQ(Read("ZlmrTEST.sao"), data);
    EXPECT_EQ(Read("SThrTEST.Seq"), terms);
  }
}

TEST_F(TheoryRun, DegenerateElementsAreMovedAndNoted) {
  CopyLists();
  struct Case {
    double i, e, n;
  };
  for (const Case& c : {Case{0.02, 0.0003, 1.0027}, Case{90.0, 0.01, 14.2}, Case{179.99, 0.0, 13.0},
                        Case{98.0, 0.0, 14.2}}) {
    SCOPED_TRACE(c.i);
    Elements(c.i, c.e, c.n, 0);
    Build();
    ExpectSoundTheory();
    EXPECT_NE(Read("vrkth.prt").find("is taken as"), std::string::npos);
    const double i = Data().Inclination() * kDegreesPerRadian;
    // The inclination is held between 0.1 and 179.9 degrees: 0.02 becomes 0.1 and 179.99 becomes
    // 179.9. 90 and 98 may move by less than 0.001.
    EXPECT_NEAR(i, std::min(179.9, std::max(0.1, c.i)), 1e-3);
  }
}

TEST_F(TheoryRun, SlowEccentricOrbitsLeaveOutTheTesseralTerms) {
  if (!HaveLists()) FAIL() << "coefficient lists absent";
  CopyLists();
  auto tesseral = [&] {
    int n = 0;
    // A nonzero fourth multiplier marks a tesseral term; the comparison adds 1 for each.
    for (const TermRecord& t : Terms("SThrTEST.Sat")) n += t.multipliers[3] != 0;
    return n;
  };
  Elements(63.4, 0.72, 2.006, 0);
  Build();
  EXPECT_NE(Read("vrkth.prt").find("left out"), std::string::npos);
  EXPECT_EQ(tesseral(), 0);
  // The counterpart: a faster, less eccentric orbit must keep its tesseral terms, so leaving them
  // out cannot be the general behaviour.
  Elements(33.9, 0.2, 9.38, 0);
  Build();
  EXPECT_GT(tesseral(), 0);
}

// A list cut off inside its last line (a copy broken off, a full disk) must not give a weaker
// theory without a word: the program stops and names the list and the line.
TEST_F(TheoryRun, AListCutInsideItsLastLineStopsTheBuild) {
  for (const char* list : {"ZON.PGM", "TES.PGM", "PRES.PGM", "NUT.PGM", "LUS.PGM"}) {
    SCOPED_TRACE(list);
    for (const auto& f : fs::directory_iterator(dir_)) fs::remove(f.path());
    Write("SatNumF.in", "   1\r\nTEST\r\n");
    CopyLists();
    Elements(53.0, 0.014, 7.0, 0);
    std::string bytes = Read(list);
    // The closing CR LF starts at size - 2, so searching back from size - 3 finds the end of the
    // line before. In "AB\r\nCD\r\n", 8 bytes, that is 2, and the last line starts at 4.
    const std::size_t last = bytes.rfind("\r\n", bytes.size() - 3);
    // Counted before the cut, which takes away the last LF; the count is then the number of the
    // broken line.
    const int lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    bytes.resize(last + 2 + 20);  // the last line broken off after 20 characters
    Write(list, bytes);
    EXPECT_EQ(Run("Zelmor02"), 1);
    const std::string err = Read("out.txt") + Read("err.txt");
    EXPECT_NE(err.find(std::string(list) + ", line " + std::to_string(lines)), std::string::npos)
        << err;
    EXPECT_NE(err.find("unexpected end of file"), std::string::npos) << err;
    EXPECT_FALSE(Has("ZlmrTEST.sao"));
  }
}

}  // namespace
}  // namespace zelmor::theory
