#pragma once
// The scratch directories of the fault tests: the state before the fault in `old`, a copy of it
// for each disturbed run, and the files a run leaves behind, read back for comparison.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

/// A small file system of the test's own (tmpfs of `size`, as "2m") mounted on `at` while the
/// object lives. Mounting needs the right to do it; `mounted()` says whether it was given.
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, const std::string& size) : at_(at) {
    fs::create_directories(at_);
    mounted_ = mount("zelmor-test", at_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const fs::path& path() const { return at_; }

  /// Takes the free space but for `pages` pages of 4096 bytes, with a file of its own.
  void Fill(std::uintmax_t pages) const {
    {
      std::ofstream out(Filler(), std::ios::binary);
      const std::string block(4096, 'x');
      while (out.write(block.data(), block.size())) {
      }
    }
    const std::uintmax_t size = fs::file_size(Filler());
    fs::resize_file(Filler(), size - std::min(size, pages * 4096));
  }
  /// Gives back what `Fill` took.
  void Free() const { fs::remove(Filler()); }

 private:
  fs::path Filler() const { return at_ / "filler"; }

  fs::path at_;
  bool mounted_ = false;
};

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
