#pragma once
// A scratch working directory for a test: made fresh and empty under the system's temporary
// directory, entered for its lifetime, then left and removed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace zelmor::testing {

/// The directory is named by `prefix`, the process, the running test and a count, so that tests
/// and runs side by side never share one. With ZELMOR_KEEP_WORK set it stays for a look after
/// the run.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& prefix)
      : previous_(std::filesystem::current_path()),
        path_(std::filesystem::temp_directory_path() / (prefix + Suffix())) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    if (!std::getenv("ZELMOR_KEEP_WORK")) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// The working directory from before this one was entered.
  const std::filesystem::path& previous() const { return previous_; }

 private:
  static std::string Suffix() {
    static std::atomic<int> count{0};
    std::string test;
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
      test = std::string("-") + info->name();
      // A parameterised test's name holds a slash.
      for (char& c : test) {
        if (c == '/') c = '-';
      }
    }
    return std::to_string(::getpid()) + test + "-" + std::to_string(++count);
  }

  std::filesystem::path previous_, path_;
};

/// A fixture whose every test runs in a scratch directory named by `prefix`: `dir_` is the
/// directory, `old_` the working directory the test began in.
class ScratchFixture : public ::testing::Test {
 protected:
  explicit ScratchFixture(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    scratch_.emplace(prefix_);
    dir_ = scratch_->path();
    old_ = scratch_->previous();
  }
  void TearDown() override { scratch_.reset(); }

  std::filesystem::path dir_, old_;

 private:
  std::string prefix_;
  std::optional<ScratchDirectory> scratch_;
};

}  // namespace zelmor::testing
