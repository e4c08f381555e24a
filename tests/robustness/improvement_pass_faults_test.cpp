// An improvement pass (the three programs of one pass, on a theory of the zonal harmonics fitted
// to simulated vectors) killed or starved of disk space at every step. Afterwards the theory data
// file and the observation file are each the old or the new one whole, and the pass run again
// completes; from the old theory it gives what an undisturbed pass gives.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "tests/improve/scratch.h"
#include "tests/robustness/fault_support.h"

namespace fs = std::filesystem;

namespace zelmor {
namespace {

using testing::Fault;
using testing::ReadBytes;
using testing::WriteBytes;

const std::vector<std::string> kPass = {"Zelmor04", "Zelmor05", "Zelmor06"};
// The files that outlive the pass.
const std::vector<std::string> kKept = {"Zlmr9003.sao", "irvsdata.tmp"};

class PassFaults : public testing::FaultScratch {
 protected:
  void SetUp() override {
    const fs::path simulated = fs::path(ZELMOR_REFERENCE_DATA) / "simulated/medium-zonal";
    if (!fs::exists(simulated / "vectors.irv")) FAIL() << "the simulated cases are absent";
    MakeScratch("zelmor-pass-faults-");
    fs::copy_file(fs::path(ZELMOR_SOURCE_DIR) / "data/ZON.PGM", old_ / "ZON.PGM");
    WriteBytes(old_ / "ElmSao.Tmp", ReadBytes(simulated / "ElmSao.Tmp"));
    WriteBytes(old_ / "SatNumF.in", "  -1\r\n9003\r\n");
    const fs::path here = fs::current_path();
    fs::current_path(old_);
    WriteObservationFile("irvsdata.tmp", testing::VectorRecords(simulated / "vectors.irv"));
    WriteIterationRequest(1);
    fs::current_path(here);
    bool killed = false;
    ASSERT_TRUE(testing::RunChain({"Zelmor02", "Zelmor03"}, old_, {}, killed));
    old_files_ = Kept(old_);
    const fs::path reference = Trial("reference");
    ASSERT_TRUE(testing::RunChain(kPass, reference, {}, killed)) << "the pass fails";
    new_files_ = Kept(reference);
    for (std::size_t i = 0; i < kKept.size(); ++i) {
      ASSERT_NE(old_files_[i], new_files_[i]) << kKept[i] << " is not changed by the pass";
    }
  }

  static std::vector<std::string> Kept(const fs::path& dir) {
    std::vector<std::string> files;
    for (const std::string& name : kKept) files.push_back(ReadBytes(dir / name));
    return files;
  }

  fs::path Trial(const std::string& name) { return CopyOfOld(name); }

  void CheckAfterFault(const fs::path& dir, const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<std::string> left = Kept(dir);
    for (std::size_t i = 0; i < kKept.size(); ++i) {
      EXPECT_TRUE(left[i] == old_files_[i] || left[i] == new_files_[i])
          << kKept[i] << " is neither the old nor the new one";
    }
    EXPECT_NO_THROW(ParseTheoryDataFile(TextFile::FromBytes("sao", left[0])));
    bool killed = false;
    ASSERT_TRUE(testing::RunChain(kPass, dir, {}, killed)) << "the pass run again fails";
    if (left[0] == old_files_[0]) {
      EXPECT_EQ(Kept(dir), new_files_) << "the pass run again gives another result";
    }
  }

  std::vector<std::string> old_files_, new_files_;
};

TEST_F(PassFaults, KillAtEveryFileChange) {
  for (const std::string& program : kPass) {
    Fault count;
    count.traced_program = program;
    int changes = 0;
    bool killed = false;
    ASSERT_TRUE(testing::RunChain(kPass, Trial("count"), count, killed, &changes));
    if (changes == 0) FAIL() << "the programs cannot be traced here";
    for (int n = 1; n <= changes; ++n) {
      const fs::path dir = Trial(program + "-" + std::to_string(n));
      Fault fault = count;
      fault.kill_at_change = n;
      testing::RunChain(kPass, dir, fault, killed);
      EXPECT_TRUE(killed) << program << " was not killed at change " << n;
      CheckAfterFault(dir, program + " killed at change " + std::to_string(n));
    }
  }
}

// Limits within and just short of each file the pass writes: a kill in the middle of a write,
// and the same write failing as on a full disk.
TEST_F(PassFaults, KillOrFailInTheMiddleOfAWrite) {
  std::set<rlim_t> limits = {0, 100};
  for (const std::string& bytes : new_files_) {
    limits.insert(bytes.size() / 2);
    limits.insert(bytes.size() - 1);
  }
  limits.insert(27000);  // within the residuals and sensitivities
  for (bool ignore : {false, true}) {
    for (rlim_t limit : limits) {
      const fs::path dir = Trial("limit-" + std::to_string(ignore) + "-" + std::to_string(limit));
      Fault fault;
      fault.file_size_limit = limit;
      fault.ignore_size_signal = ignore;
      bool killed = false;
      const bool done = testing::RunChain(kPass, dir, fault, killed);
      if (ignore) {
        EXPECT_FALSE(killed) << "a failed write kills the program at " << limit;
      }
      if (limit < new_files_[0].size()) {
        EXPECT_FALSE(done) << "success reported at " << limit;
      }
      CheckAfterFault(dir, (ignore ? "writes fail beyond " : "killed at a write beyond ") +
                               std::to_string(limit) + " bytes");
    }
  }
}

}  // namespace
}  // namespace zelmor
