// The sensitivities that the pass program writes for the empirical acceleration and the
// reflectance coefficient, against finite differences through the programs: the value in the
// theory data file changed, the pass run again and the computed values differenced. For the
// reflectance also the accuracy program's error and the passes' convergence from twice the
// built value.

#include <gtest/gtest.h>

#include <cmath>

#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "scratch.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kAllLists = {"ZON.PGM",      "TES.PGM",  "LUS.PGM",  "NUT.PGM",
                                            "NonDirPt.PGM", "PRES.PGM", "TITU.PGM", "TIOC.PGM"};

class SensitivityFit : public testing::Scratch {
 protected:
  // The theory of a simulated orbit fitted to its vectors with the default parameters.
  void FittedTheory(const char* name) {
    CopyLists(kAllLists);
    const fs::path data = Simulated() / name;
    fs::copy_file(data / "ElmSao.Tmp", "ElmSao.Tmp");
    const std::vector<ObservationRecord> vectors = testing::VectorRecords(data / "vectors.irv");
    char code[8];
    std::snprintf(code, sizeof code, "%04d", vectors.front().station_number);
    code_ = code;
    Write("SatNumF.in", "  -1\r\n" + code_ + "\r\n");
    WriteObservationFile("irvsdata.tmp", vectors);
    for (const char* p : {"Zelmor02", "Zelmor03", "Zelmor04"}) {
      ASSERT_EQ(Run(p), 0) << Read("programs.log");
    }
    FourPasses();
  }
  TheoryDataFile Theory() const { return *ReadTheoryDataFile(code_); }
  void SetReflectance(double c) const {
    TheoryDataFile t = Theory();
    t.improved->reflectance = c;
    WriteTheoryDataFile(code_, t);
  }
  void SetDrift(double drift) const {
    TheoryDataFile t = Theory();
    t.improved->elements.drift = drift;
    WriteTheoryDataFile(code_, t);
  }
  static void SelectAll() {
    ParameterFlags all{};
    all.fill(1);
    WriteParameterSelection(all);
  }
  // Passes solving for all eight parameters; the coefficient after each.
  std::vector<double> EightParameterPasses(int count) const {
    std::vector<double> out;
    for (int pass = 1; pass <= count; ++pass) {
      WriteIterationRequest(std::min(pass, 4));
      EXPECT_EQ(Run("Zelmor05"), 0);
      SelectAll();
      EXPECT_EQ(Run("Zelmor06"), 0);
      out.push_back(Theory().improved->reflectance);
    }
    return out;
  }
  // The residuals and sensitivities of the elements in force.
  static std::vector<DerivativeRecord> Rows() {
    WriteIterationRequest(1);
    EXPECT_EQ(Run("Zelmor05"), 0);
    return ReadDerivativeFile();
  }
  // The accuracy program's error of the reflectance coefficient on the rows of Derv.tmp.
  static double ReflectanceError() {
    SelectAll();
    EXPECT_EQ(Run("Zelmor07"), 0);
    const AccuracyTable table = ParseAccuracyTable(ReadTextFile(std::string(kAccuracyTableName)));
    return table.rows[7].error;
  }

  std::string code_;
};

// The change of the computed values (the residuals of `rows` minus those of `changed`) against
// the sensitivity `k` of `rows`: the regression factor, and the part of the change that the
// sensitivity leaves unexplained, relative to the whole.
struct Agreement {
  double factor, left;
};
Agreement Against(const std::vector<DerivativeRecord>& rows,
                  const std::vector<DerivativeRecord>& changed, std::size_t k) {
  double along = 0.0, square = 0.0, total = 0.0;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    const double change = rows[j].residual - changed[j].residual;
    along += change * rows[j].partials[k];
    square += rows[j].partials[k] * rows[j].partials[k];
    total += change * change;
  }
  const double factor = along / square;
  double left = 0.0;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    left += std::pow(rows[j].residual - changed[j].residual - factor * rows[j].partials[k], 2);
  }
  return {factor, std::sqrt(left / total)};
}

// The acceleration lowers the orbit as it speeds the mean anomaly up, and the perigee and the node
// follow the smaller orbit: the sensitivity has to carry all of it. A high orbit shows it most,
// the height growing there against the along-track shift as the mean motion falls.
TEST_F(SensitivityFit, AccelerationAsTheTheoryIntegratesIt) {
  if (!fs::exists(Simulated())) FAIL() << "reference data absent";
  if (!HaveLists()) FAIL() << "coefficient lists absent";
  for (const char* name : {"medium", "navigation"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    FittedTheory(name);
    const double drift = Theory().improved->elements.drift;
    const std::vector<DerivativeRecord> rows = Rows();
    SetDrift(drift + 1e-8);  // one unit of the solution, rad/day^2
    const std::vector<DerivativeRecord> changed = Rows();
    ASSERT_EQ(rows.size(), changed.size());
    ASSERT_FALSE(rows.empty());
    const Agreement agreement = Against(rows, changed, 6);
    std::printf("%s: factor %.5f, unexplained %.5f\n", name, agreement.factor, agreement.left);
    EXPECT_NEAR(agreement.factor, 1.0, 0.002);
    EXPECT_LT(agreement.left, 0.002);
  }
}

TEST_F(SensitivityFit, ReflectanceErrorAndConvergenceFromTwiceTheBuiltValue) {
  if (!fs::exists(Simulated())) FAIL() << "reference data absent";
  if (!HaveLists()) FAIL() << "coefficient lists absent";
  FittedTheory("medium");
  const double built = Theory().reflectance;
  ASSERT_GT(built, 0.0);

  // Where the eight-parameter passes settle when started from the built value.
  SetReflectance(built);
  const double settled = EightParameterPasses(8).back();

  // Twice the built value: the sensitivity written by the pass against the change of the
  // computed values when the coefficient in the file is raised by 0.1, its step.
  const double start = 2.0 * built;
  SetReflectance(start);
  const std::vector<DerivativeRecord> rows = Rows();
  const double error = ReflectanceError();
  SetReflectance(start + 0.1);
  const std::vector<DerivativeRecord> raised = Rows();
  ASSERT_EQ(rows.size(), raised.size());
  const Agreement agreement = Against(rows, raised, 7);
  EXPECT_NEAR(agreement.factor, 1.0, 0.03) << "the sensitivity against the finite difference";

  // The accuracy program's error from the rows as written and from the differenced ones.
  std::vector<DerivativeRecord> differenced = rows;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    differenced[k].partials[7] = rows[k].residual - raised[k].residual;
  }
  SetReflectance(start);
  WriteDerivativeFile(differenced);
  EXPECT_NEAR(ReflectanceError() / error, 1.0, 0.03);

  // Four passes from twice the built value reach where the passes settle.
  const std::vector<double> sequence = EightParameterPasses(4);
  std::printf("built %.4f, settled %.4f; from %.4f:", built, settled, start);
  for (double c : sequence) std::printf(" %.4f", c);
  std::printf("\n");
  EXPECT_NEAR(sequence.back(), settled, 0.01 * settled);
}

}  // namespace
}  // namespace zelmor
