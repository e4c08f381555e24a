#pragma once
// The scratch directories of the fault tests: the state before the fault in `old`, a copy of it
// for each disturbed run, and the files a run leaves behind, read back for comparison.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/robustness/fault_runs.h"

namespace zelmor::testing {

/// File name to bytes.
using FileSet = std::map<std::string, std::string>;

/// The bytes of those of `names` that are in `dir`.
inline FileSet FilesOf(const fs::path& dir, const std::vector<std::string>& names) {
  FileSet files;
  for (const std::string& name : names) {
    if (fs::exists(dir / name)) files[name] = ReadBytes(dir / name);
  }
  return files;
}

/// Copies the files the programs are delivered with into `dir`.
inline void CopyDataFiles(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    fs::copy_file(entry.path(), dir / entry.path().filename());
  }
}

/// Makes every file in `dir` look written an hour ago, so that a file written again is newer.
inline void AgeFiles(const fs::path& dir) {
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fs::directory_iterator(dir)) fs::last_write_time(entry.path(), past);
}

/// A fixture whose trials each run in a copy of one prepared directory, all below a root of the
/// test program's own that is removed at the end.
class FaultScratch : public ::testing::Test {
 protected:
  /// A fresh root named by `prefix` and the process, and in it the empty directory `old`.
  void MakeScratch(const std::string& prefix) {
    root_ = fs::temp_directory_path() / (prefix + std::to_string(getpid()));
    fs::remove_all(root_);
    old_ = root_ / "old";
    fs::create_directories(old_);
  }

  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
  }

  /// A fresh copy of `old` named `name`.
  fs::path CopyOfOld(const std::string& name) const {
    fs::path dir = root_ / name;
    fs::remove_all(dir);
    fs::copy(old_, dir);
    return dir;
  }

  fs::path root_, old_;
};

}  // namespace zelmor::testing
