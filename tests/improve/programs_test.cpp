// The improvement programs on a theory of the zonal harmonics for a simulated orbit: what they
// keep, what they replace and how they fail.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/term_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "scratch.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

using testing::ZonalTheory;

TEST_F(ZonalTheory, ShortPeriodicDifferencesAreSetNotAdded) {
  ASSERT_EQ(Run("Zelmor04"), 0);
  const auto once = ReadObservationFile("irvsdata.tmp");
  ASSERT_EQ(Run("Zelmor04"), 0);
  const auto twice = ReadObservationFile("irvsdata.tmp");
  EXPECT_EQ(once, twice);
  EXPECT_NE(once[3].momentum_differences[0], 0.0);
  EXPECT_NE(once[3].angle_differences[0], 0.0);
  EXPECT_FALSE(fs::exists("VrkL.TUV"));
}

TEST_F(ZonalTheory, AnEmptyLongPeriodicSeriesIsStillIntegrated) {
  WriteTermFile("SThr9003.seq", {});
  EXPECT_EQ(Run("Zelmor04"), 0) << Read("programs.log");
  WriteIterationRequest(1);
  EXPECT_EQ(Run("Zelmor05"), 0) << Read("programs.log");
  EXPECT_EQ(ReadDerivativeFile().size(), 6 * ReadObservationFile("irvsdata.tmp").size());
  // Without the series file there is no theory to integrate: a message, and nothing changed.
  RemoveFile("SThr9003.seq");
  const std::string before = Read("irvsdata.tmp");
  EXPECT_NE(Run("Zelmor04"), 0);
  EXPECT_NE(Read("programs.log").find("SThr9003.seq"), std::string::npos);
  EXPECT_EQ(Read("irvsdata.tmp"), before);
}

// A step with nothing to correct saves the pass's own values at the pass's own epoch: the next
// pass starts from them unchanged, with no mean-anomaly correction of its own.
TEST_F(ZonalTheory, AStepWithoutResidualsKeepsThePassValues) {
  ASSERT_EQ(Run("Zelmor04"), 0);
  WriteIterationRequest(1);
  ASSERT_EQ(Run("Zelmor05"), 0);
  const IterationResult first = ReadIterationResult();
  // The pass's epoch is the theory-time day of the first vector, as universal time.
  const double day = std::trunc(ReadObservationFile("irvsdata.tmp").front().time);
  EXPECT_NEAR(first.epoch_mjd, day - TimeOffsetTable::Read().OffsetDays(day), 1e-9);
  std::vector<DerivativeRecord> rows = ReadDerivativeFile();
  for (DerivativeRecord& r : rows) r.residual = 1e-9 * std::sin(r.time * 1e4);
  WriteDerivativeFile(rows);
  ASSERT_EQ(Run("Zelmor06"), 0) << Read("programs.log");
  const TheoryElements saved = ParseTheoryDataFile(ReadTextFile("Zlmr9003.sao")).CurrentElements();
  EXPECT_EQ(saved.epoch_mjd, first.epoch_mjd);
  WriteIterationRequest(2);
  ASSERT_EQ(Run("Zelmor05"), 0);
  const IterationResult second = ReadIterationResult();
  EXPECT_EQ(second.epoch_mjd, first.epoch_mjd);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(std::remainder(second.angles[k] - first.angles[k], kTwoPi), 0.0, 2e-12) << k;
  }
}

TEST_F(ZonalTheory, TooFewRowsKeepTheTheory) {
  Write("SatNumF.in", "   1\r\n9003\r\n");
  WriteIterationResult({1, 61400.0, 1e-3, 0.01, 52.0, {1, 2, 3}});
  WriteDerivativeFile({DerivativeRecord{61400.1, 2.0, {1, 1, 1, 1, 1, 1, 1, 1}}});
  const std::string before = Read("Zlmr9003.sao");
  EXPECT_NE(Run("Zelmor06"), 0);
  EXPECT_EQ(Read("Zlmr9003.sao"), before);
  EXPECT_NE(Read("programs.log").find("elements are kept"), std::string::npos);
}

TEST_F(ZonalTheory, ASolutionThatIsNoOrbitKeepsTheTheory) {
  ASSERT_EQ(Run("Zelmor04"), 0);
  WriteIterationRequest(1);
  ASSERT_EQ(Run("Zelmor05"), 0);
  std::string derv = Read("Derv.tmp");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(derv.data() + 8, &nan, 8);
  Write("Derv.tmp", derv);
  const std::string before = Read("Zlmr9003.sao");
  EXPECT_NE(Run("Zelmor06"), 0);
  EXPECT_EQ(Read("Zlmr9003.sao"), before);
}

// Ranges that the solution moves by five sigma or more in twenty rows or more: a start far off,
// whose drift is not yet determined in the first pass; later passes keep the drift they solve.
TEST_F(ZonalTheory, FarOffRangesSetTheDriftToZeroInTheFirstPassOnly) {
  WriteIterationRequest(1);
  ASSERT_EQ(Run("Zelmor05"), 0);
  IterationResult it = ReadIterationResult();
  Write("SatNumF.in", "   1\r\n9003\r\n");
  const std::string theory = Read("Zlmr9003.sao");
  const double drift = ParseTheoryDataFile(ReadTextFile("Zlmr9003.sao")).CurrentElements().drift;
  std::vector<DerivativeRecord> rows;
  for (int k = 0; k < 40; ++k) {
    DerivativeRecord r{61400.0 + 0.05 * k, 0.01 * ((k * 7) % 5 - 2), {}};
    for (int j = 0; j < 7; ++j) {
      r.partials[j] = 10.0 * std::sin(0.37 * (k + 1) * (j + 1) + j);
      r.residual += r.partials[j];  // a solution of one in every scaled unit
    }
    rows.push_back(r);
  }
  for (int pass : {1, 2}) {
    Write("Zlmr9003.sao", theory);
    it.pass = pass;
    WriteIterationResult(it);
    WriteDerivativeFile(rows);
    ASSERT_EQ(Run("Zelmor06"), 0) << Read("programs.log");
    const double solved = ParseTheoryDataFile(ReadTextFile("Zlmr9003.sao")).CurrentElements().drift;
    if (pass == 1) {
      EXPECT_EQ(solved, 0.0);
    } else {
      EXPECT_NEAR(solved, drift + 1e-8, 1e-10);
    }
  }
}

}  // namespace
}  // namespace zelmor
