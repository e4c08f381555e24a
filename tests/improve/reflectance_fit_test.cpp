// The reflectance coefficient solved for once it differs from the one the theory was built with:
// its sensitivity against a finite difference through the pass program, the accuracy program's
// error for it, and the passes' convergence from twice the built value.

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
constexpr const char* kCode = "9003";

class ReflectanceFit : public testing::Scratch {
 protected:
  // The theory of the medium simulated orbit fitted to its vectors with the default parameters.
  void FittedTheory() {
    CopyLists(kAllLists);
    const fs::path data = Simulated() / "medium";
    fs::copy_file(data / "ElmSao.Tmp", "ElmSao.Tmp");
    const std::vector<ObservationRecord> vectors = testing::VectorRecords(data / "vectors.irv");
    Write("SatNumF.in", std::string("  -1\r\n") + kCode + "\r\n");
    WriteObservationFile("irvsdata.tmp", vectors);
    for (const char* p : {"Zelmor02", "Zelmor03", "Zelmor04"}) {
      ASSERT_EQ(Run(p), 0) << Read("programs.log");
    }
    FourPasses();
  }
  static TheoryDataFile Theory() { return *ReadTheoryDataFile(kCode); }
  static void SetReflectance(double c) {
    TheoryDataFile t = Theory();
    t.improved->reflectance = c;
    WriteTheoryDataFile(kCode, t);
  }
  static void SelectAll() {
    ParameterFlags all{};
    all.fill(1);
    WriteParameterSelection(all);
  }
  // Passes solving for all eight parameters; the coefficient after each.
  static std::vector<double> EightParameterPasses(int count) {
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
};

TEST_F(ReflectanceFit, SensitivityErrorAndConvergenceFromTwiceTheBuiltValue) {
  if (!fs::exists(Simulated())) FAIL() << "reference data absent";
  if (!HaveLists()) FAIL() << "coefficient lists absent";
  FittedTheory();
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
  double along = 0.0, square = 0.0;
  std::vector<DerivativeRecord> differenced = rows;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const double difference = rows[k].residual - raised[k].residual;  // computed, raised - not
    along += difference * rows[k].partials[7];
    square += rows[k].partials[7] * rows[k].partials[7];
    differenced[k].partials[7] = difference;
  }
  ASSERT_GT(square, 0.0);
  EXPECT_NEAR(along / square, 1.0, 0.03) << "the sensitivity against the finite difference";

  // The accuracy program's error from the rows as written and from the differenced ones.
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
