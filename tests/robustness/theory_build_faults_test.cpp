// A theory rebuild (the first theory program, then the second) killed or starved of disk space at
// many moments. Afterwards the theory data file and each term file is the old one or the new one
// whole, the state the driver derives from the files either shows a complete theory whose files
// all belong to one build or offers only the construction of a theory, and a rebuild then
// succeeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/mean_element_file.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "driver/satellite_files.h"
#include "tests/robustness/fault_support.h"

namespace fs = std::filesystem;

namespace zelmor {
namespace {

using testing::Fault;
using testing::FileSet;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* kCode = "9003";

bool RunRebuild(const fs::path& dir, const Fault& fault, bool& killed, int* changes = nullptr) {
  return testing::RunChain({"Zelmor02", "Zelmor03"}, dir, fault, killed, changes);
}
// The files of a built theory, theory data file first.
const std::vector<std::string> kTheoryFiles = {"Zlmr9003.sao", "SThr9003.Sat", "SThr9003.Seq",
                                               "StPr9003.Sat", "StPr9003.Seq"};

FileSet TheoryFilesOf(const fs::path& dir) {
  return testing::FilesOf(dir, kTheoryFiles);
}

class TheoryBuildFaults : public testing::FaultScratch {
 protected:
  void SetUp() override {
    const fs::path medium = fs::path(ZELMOR_REFERENCE_DATA) / "simulated/medium/ElmSao.Tmp";
    if (!fs::exists(medium)) FAIL() << "the simulated cases are absent: " << medium;
    MakeScratch("zelmor-faults-");
    testing::CopyDataFiles(old_);
    WriteBytes(old_ / "SatNumF.in", std::string("   1\r\n") + kCode + "\r\n");
    fs::copy_file(medium, old_ / "ElmSao.Tmp");
    fs::permissions(old_ / "ElmSao.Tmp", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
    bool killed = false;
    ASSERT_TRUE(RunRebuild(old_, {}, killed)) << "the old theory does not build";
    old_files_ = TheoryFilesOf(old_);
    ASSERT_EQ(old_files_.size(), kTheoryFiles.size());

    // The new elements: a later epoch and another mean motion, so that every file differs.
    MeanElementFile elements =
        ParseMeanElementFile(TextFile::FromBytes("ElmSao.Tmp", ReadBytes(medium)));
    elements.elements.epoch_mjd += 3.0;
    elements.elements.mean_motion += 0.02;
    elements.flag = 0;
    new_elements_ = FormatMeanElementFile(elements);
    const fs::path reference = Trial("reference");
    ASSERT_TRUE(RunRebuild(reference, {}, killed)) << "the new theory does not build";
    new_files_ = TheoryFilesOf(reference);
    ASSERT_EQ(new_files_.size(), kTheoryFiles.size());
    for (const std::string& name : kTheoryFiles) {
      ASSERT_NE(old_files_[name], new_files_[name]) << name << " is the same in both theories";
    }
  }

  /// A working directory holding the old theory, written a while ago, and the new elements.
  fs::path Trial(const std::string& name) {
    fs::path dir = CopyOfOld(name);
    WriteBytes(dir / "ElmSao.Tmp", new_elements_);
    testing::AgeFiles(dir);
    return dir;
  }

  /// What the driver makes of the satellite's files in `dir`: the satellite must still be
  /// offered at the start.
  driver::DriverState StateOf(const fs::path& dir) {
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    const std::vector<driver::SatelliteEntry> satellites = driver::ListSatellites();
    const driver::DriverState state = driver::DeriveState(driver::GatherFileFacts(kCode)).state;
    fs::current_path(here);
    EXPECT_EQ(satellites.size(), 1u) << "the satellite is not offered";
    return state;
  }

  /// Checks what a disturbed rebuild left in `dir`, then that a rebuild completes there.
  void CheckAfterFault(const fs::path& dir, const std::string& what) {
    SCOPED_TRACE(what);
    const FileSet left = TheoryFilesOf(dir);
    int old_count = 0, new_count = 0;
    for (const auto& [name, bytes] : left) {
      const bool is_old = bytes == old_files_[name], is_new = bytes == new_files_[name];
      EXPECT_TRUE(is_old || is_new) << name << " is neither the old nor the new one";
      old_count += is_old;
      new_count += is_new;
    }
    ASSERT_TRUE(left.count(kTheoryFiles[0])) << "the theory data file is gone";
    EXPECT_NO_THROW(ParseTheoryDataFile(TextFile::FromBytes("sao", left.at(kTheoryFiles[0]))));
    EXPECT_EQ(ReadBytes(dir / "ElmSao.Tmp"), new_elements_);

    const driver::DriverState state = StateOf(dir);
    if (state == driver::DriverState::kSixItemMenu) {
      // A theory taken as complete is one build's, all of it.
      const int all = static_cast<int>(kTheoryFiles.size());
      EXPECT_TRUE(old_count == all || new_count == all)
          << "a mixture of " << old_count << " old and " << new_count
          << " new files is taken for a complete theory";
    } else {
      // Not the menu of an improved theory either: that would go on with the new theory data
      // file beside the old terms.
      EXPECT_EQ(state, driver::DriverState::kNoTheory)
          << "a mixture of " << old_count << " old and " << new_count
          << " new files is offered without a rebuild";
    }

    bool killed = false;
    ASSERT_TRUE(RunRebuild(dir, {}, killed)) << "the rebuild after the fault fails";
    EXPECT_EQ(TheoryFilesOf(dir), new_files_) << "the rebuild gives another theory";
    EXPECT_EQ(StateOf(dir), driver::DriverState::kSixItemMenu);
  }

  /// File-size limits that fall inside and just short of every file a rebuild writes.
  std::vector<rlim_t> FileSizeLimits() {
    std::set<rlim_t> limits = {0, 1};
    for (const auto& [name, bytes] : new_files_) {
      limits.insert(bytes.size() / 2);
      limits.insert(bytes.size() - 1);
    }
    for (rlim_t size : {512, 2048, 4096, 8192, 16384, 65536}) limits.insert(size);
    return {limits.begin(), limits.end()};
  }

  FileSet old_files_, new_files_;
  std::string new_elements_;
};

// A write beyond the limit kills the program there (SIGXFSZ): a kill in the middle of each file.
TEST_F(TheoryBuildFaults, KillInTheMiddleOfAWrite) {
  for (rlim_t limit : FileSizeLimits()) {
    const fs::path dir = Trial("kill-write-" + std::to_string(limit));
    bool killed = false;
    Fault fault;
    fault.file_size_limit = limit;
    RunRebuild(dir, fault, killed);
    CheckAfterFault(dir, "killed at a write beyond " + std::to_string(limit) + " bytes");
  }
}

// The same limits with the signal ignored: the writes fail as on a full disk.
TEST_F(TheoryBuildFaults, WriteFailsAsOnAFullDisk) {
  for (rlim_t limit : FileSizeLimits()) {
    const fs::path dir = Trial("full-" + std::to_string(limit));
    bool killed = false;
    Fault fault;
    fault.file_size_limit = limit;
    fault.ignore_size_signal = true;
    const bool done = RunRebuild(dir, fault, killed);
    EXPECT_FALSE(killed) << "a failed write kills the program at " << limit << " bytes";
    if (limit < new_files_[kTheoryFiles[0]].size()) {
      EXPECT_FALSE(done) << "a rebuild reports success at " << limit << " bytes";
    }
    CheckAfterFault(dir, "writes fail beyond " + std::to_string(limit) + " bytes");
  }
}

// A kill just before each rename or deletion of either program: every step at which what the
// directory shows changes.
TEST_F(TheoryBuildFaults, KillAtEveryFileChange) {
  for (const char* program : {"Zelmor02", "Zelmor03"}) {
    Fault count;
    count.traced_program = program;
    int changes = 0;
    bool killed = false;
    const fs::path counted = Trial("count");
    ASSERT_TRUE(RunRebuild(counted, count, killed, &changes));
    if (changes == 0 && !killed) FAIL() << "the programs cannot be traced here";
    for (int n = 1; n <= changes; ++n) {
      const fs::path dir = Trial(std::string("change-") + program + "-" + std::to_string(n));
      Fault fault = count;
      fault.kill_at_change = n;
      RunRebuild(dir, fault, killed);
      EXPECT_TRUE(killed) << program << " was not killed at change " << n;
      CheckAfterFault(dir, std::string(program) + " killed at change " + std::to_string(n) +
                               " of " + std::to_string(changes));
    }
  }
}

// Kills at moments spread over a whole rebuild, from its start to past its end.
TEST_F(TheoryBuildFaults, KillAtAnyMoment) {
  const fs::path timing = Trial("timing");
  bool killed = false;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunRebuild(timing, {}, killed));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  // The programs of a sanitizer build run several times slower; fewer moments keep it short.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kMoments = 12;
#else
  constexpr int kMoments = 40;
#endif
  for (int k = 0; k <= kMoments; ++k) {
    const fs::path dir = Trial("kill-" + std::to_string(k));
    Fault fault;
    fault.kill_after = span * k / kMoments;
    RunRebuild(dir, fault, killed);
    CheckAfterFault(dir, "killed after " + std::to_string(fault.kill_after->count()) + " us");
  }
}

// A real full disk: a small file system of its own whose free space is taken up to a few pages.
// Mounting needs the right to do it; without it the case is skipped.
TEST_F(TheoryBuildFaults, FullDisk) {
  const testing::SmallDisk disk(root_ / "disk", "2m");
  if (!disk.mounted()) FAIL() << "no small file system can be mounted here";
  for (std::uintmax_t pages : {0, 1, 2, 4, 8, 16, 32, 64}) {
    const fs::path dir = disk.path() / "work";
    fs::remove_all(dir);
    fs::copy(Trial("disk-case"), dir);
    testing::AgeFiles(dir);  // the copies are stamped in the order they were made
    // Fill the disk but for the pages that the case leaves to the rebuild.
    disk.Fill(pages);
    bool killed = false;
    const bool done = RunRebuild(dir, {}, killed);
    EXPECT_FALSE(killed);
    if (pages == 0) {
      EXPECT_FALSE(done) << "a rebuild on a full disk reports success";
    }
    disk.Free();
    CheckAfterFault(dir, "disk full with " + std::to_string(pages) + " pages free");
  }
}

}  // namespace
}  // namespace zelmor
