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

// A child process that takes the directory lock `name` (with `by_file`, held by a lock file, as
// its note says) and keeps it until it is killed; its number, or 0 when it did not get the lock.
pid_t HoldingChild(const fs::path& name, bool by_file) {
  std::array<int, 2> ready{};
  if (::pipe(ready.data()) != 0) return 0;
  const pid_t child = ::fork();
  if (child == 0) {
    long ignored = 0;
    const auto lock = DirectoryLock::Take(name, std::chrono::milliseconds(0), ignored);
    const char byte = lock && (!by_file || !lock->Note().empty()) ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  const bool told = child > 0 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::close(ready[1]);
  if (told && byte == 'y') return child;
  if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  return 0;
}

// A second holder is refused and told the first one's number; once the first dies, even by
// SIGKILL, the lock is free at once.
TEST_F(FileServices, DirectoryLockKeepsASecondHolderOutUntilTheFirstDies) {
  const fs::path name = dir_ / "Zelmor.lck";
  const pid_t first = HoldingChild(name, false);
  ASSERT_GT(first, 0);
  long holder = 0;
  EXPECT_EQ(DirectoryLock::Take(name, std::chrono::milliseconds(100), holder), nullptr);
  EXPECT_EQ(holder, first);
  ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, 0);
  const auto lock = DirectoryLock::Take(name, std::chrono::milliseconds(0), holder);
  EXPECT_NE(lock, nullptr) << "the dead holder's lock stayed";
}

// Where record locks cannot be had (here by the setting that says not to trust them), the lock is
// a file made exclusively that names its holder: a second driver is refused and told the
// holder's number; a holder killed leaves its file, which the next takes over; a file of a
// process that runs, of another host, or one just made and not yet written, is left alone.
TEST_F(FileServices, DirectoryLockFileWhereRecordLocksFail) {
  ASSERT_EQ(::setenv("ZELMOR_RECORD_LOCKS", "off", 1), 0);
  const fs::path name = dir_ / "Zelmor.lck";
  const fs::path own = dir_ / "Zelmor.pid";
  std::array<char, 256> host{};
  ASSERT_EQ(::gethostname(host.data(), host.size() - 1), 0);
  const auto contents = [&] {
    std::ifstream in(own);
    std::string text;
    std::getline(in, text);
    return text;
  };

  const pid_t first = HoldingChild(name, true);
  ASSERT_GT(first, 0);
  EXPECT_EQ(contents(), std::to_string(first) + " " + host.data());
  long holder = 0;
  EXPECT_EQ(DirectoryLock::Take(name, std::chrono::milliseconds(100), holder), nullptr);
  EXPECT_EQ(holder, first);
  ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, 0);
  {
    const auto lock = DirectoryLock::Take(name, std::chrono::milliseconds(0), holder);
    ASSERT_NE(lock, nullptr) << "the dead holder's lock file stayed";
    EXPECT_NE(lock->Note().find("Zelmor.pid"), std::string::npos) << lock->Note();
    EXPECT_NE(lock->Note().find("ZELMOR_RECORD_LOCKS=off"), std::string::npos) << lock->Note();
    EXPECT_EQ(contents(), std::to_string(::getpid()) + " " + host.data());
  }
  EXPECT_FALSE(fs::exists(own)) << "the holder left its lock file";

  struct Case {
    const char* what;
    std::string text;
    bool old;
    bool taken;
  };
  const Case cases[] = {
      {"a process that runs", std::to_string(::getppid()) + " " + host.data() + "\n", false, false},
      {"a process of another host", "1 elsewhere.example\n", false, false},
      {"a file just made", "", false, false},
      {"an empty file a minute old", "", true, true},
      {"a file that does not read", "holder\n", true, true},
  };
  for (const Case& c : cases) {
    std::ofstream(own) << c.text;
    if (c.old) fs::last_write_time(own, fs::file_time_type::clock::now() - std::chrono::minutes(1));
    const auto lock = DirectoryLock::Take(name, std::chrono::milliseconds(100), holder);
    EXPECT_EQ(lock != nullptr, c.taken) << c.what;
    if (!c.taken) {
      EXPECT_EQ(contents() + (c.text.empty() ? "" : "\n"), c.text) << c.what;
    }
  }
  fs::remove(own);
  ASSERT_EQ(::unsetenv("ZELMOR_RECORD_LOCKS"), 0);
}

}  // namespace
}  // namespace zelmor::platform
