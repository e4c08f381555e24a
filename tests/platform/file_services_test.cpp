#include "platform/file_services.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace zelmor::platform {
namespace {

namespace fs = std::filesystem;

class FileServices : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zelmor-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Make(const std::string& name) {
    std::ofstream(dir_ / name) << name;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST(MatchesPattern, WildcardsIgnoreCase) {
  const std::tuple<std::string_view, std::string_view, bool> cases[] = {
      {"*.sao", "ZLMR0001.SAO", true},
      {"*.SAO", "zlmr0001.sao", true},
      {"*.sao", "x.sao.bak", false},
      {"*.eph", "SatOrb01.Eph", true},
      {"*.", "README", true},
      {"*.", "a.b", false},
      {"*.*", "README", true},
      {"*.*", "a.b", true},
      {"*", "anything.at.all", true},
      {"?bc", "abc", true},
      {"?bc", "bc", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"a*b", "ab", true},
      {"SatOrb??.Eph", "SATORB07.EPH", true},
      {"SatOrb??.Eph", "SatOrb7.Eph", false},
  };
  for (const auto& [pattern, name, expected] : cases) {
    EXPECT_EQ(MatchesPattern(pattern, name), expected) << pattern << " " << name;
  }
}

TEST_F(FileServices, ListsOnlyMatchingRegularFilesSortedWithoutRegardToCase) {
  Make("b.EPH");
  Make("Zz.eph");
  Make("A.eph");
  Make("a long name of a satellite.Eph");
  Make("other.txt");
  fs::create_directory(dir_ / "dir.eph");
  fs::create_symlink(dir_ / "missing", dir_ / "broken.eph");
  // A blank sorts before the point.
  const std::vector<std::string> expected = {"a long name of a satellite.Eph", "A.eph", "b.EPH",
                                             "Zz.eph"};
  EXPECT_EQ(ListFiles("*.eph", dir_), expected);
  EXPECT_TRUE(ListFiles("*.obs", dir_).empty());
  EXPECT_THROW(ListFiles("*", dir_ / "none"), fs::filesystem_error);
}

TEST_F(FileServices, TimeStampsKeepNanosecondsAndOrder) {
  const fs::path a = Make("a"), b = Make("b"), c = Make("c");
  const auto t = fs::file_time_type::clock::now();
  fs::last_write_time(a, t);
  fs::last_write_time(b, t + std::chrono::nanoseconds(1));
  fs::last_write_time(c, t);
  const auto sa = FileTimeStamp(a), sb = FileTimeStamp(b), sc = FileTimeStamp(c);
  ASSERT_TRUE(sa && sb && sc);
  EXPECT_LT(*sa, *sb);
  EXPECT_EQ(*sa, *sc);
  EXPECT_FALSE(FileTimeStamp(dir_ / "missing").has_value());
}

TEST(FileStamps, ShowInLocalTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const LocalDateTime t = ToLocalDateTime(FileStamp{951782400 + 3 * 3600 + 4 * 60 + 5, 0});
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 3);
  EXPECT_EQ(t.minute, 4);
  EXPECT_EQ(t.second, 5);
}

TEST_F(FileServices, RenameReplacesAndReportsFailure) {
  const fs::path from = Make("Derv.tmp"), to = Make("SOrbSat.Tmp");
  RenameFile(from, to);
  EXPECT_FALSE(fs::exists(from));
  std::ifstream in(to);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "Derv.tmp");
  EXPECT_THROW(RenameFile(dir_ / "missing", to), fs::filesystem_error);
}

// A second holder is refused and told the first one's number; once the first dies, even by
// SIGKILL, the lock is free at once.
TEST_F(FileServices, DirectoryLockKeepsASecondHolderOutUntilTheFirstDies) {
  const fs::path name = dir_ / "Zelmor.lck";
  std::array<int, 2> ready{};
  ASSERT_EQ(::pipe(ready.data()), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    long ignored = 0;
    const auto lock = DirectoryLock::Take(name, std::chrono::milliseconds(0), ignored);
    const char byte = lock ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(byte, 'y');
  long holder = 0;
  EXPECT_EQ(DirectoryLock::Take(name, std::chrono::milliseconds(100), holder), nullptr);
  EXPECT_EQ(holder, first);
  ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, 0);
  const auto lock = DirectoryLock::Take(name, std::chrono::milliseconds(0), holder);
  EXPECT_NE(lock, nullptr) << "the dead holder's lock stayed";
}

}  // namespace
}  // namespace zelmor::platform
