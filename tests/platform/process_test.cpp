#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/cell_screen.h"
#include "platform/cp866.h"

namespace zelmor::platform {
namespace {

namespace fs = std::filesystem;

// The helper program lies beside the tests, so it is found the way the computing programs are
// found beside the driver: by any case of its name, with or without ".Exe".
constexpr std::string_view kChild = "Platform_Test_Child.Exe";

ProgramOutcome RunChild(const char* mode) {
  ::setenv("ZELMOR_TEST_CHILD", mode, 1);
  return RunProgram(kChild, [](std::string_view) {});
}

TEST(RunProgram, ReportsTheExitCode) {
  const ProgramOutcome outcome = RunChild("exit3");
  EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::kExited);
  EXPECT_EQ(outcome.code, 3);
  // No argument reaches the program: it would end with 90.
  EXPECT_EQ(RunChild("").code, 92);
}

TEST(RunProgram, ReportsAKillingSignal) {
  const ProgramOutcome outcome = RunChild("signal");
  EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::kSignalled);
  EXPECT_EQ(outcome.code, SIGTERM);
}

TEST(RunProgram, AMissingProgramIsNotFound) {
  const ProgramOutcome outcome = RunProgram("Zelmor99.Exe", [](std::string_view) {});
  EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::kNotStarted);
  EXPECT_EQ(outcome.failure, ProgramOutcome::Failure::kNotFound);
  EXPECT_NE(outcome.error_number, 0);
}

// A program file that is there but cannot run: a failed start that says why, never a crash and
// never a lack of memory.
TEST(RunProgram, AFileThatCannotRunIsAFailedStartThatSaysWhy) {
  const fs::path dir = fs::temp_directory_path() / ("zelmor-run-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  struct Case {
    const char* what;
    fs::perms perms;
    int error_number;
  };
  for (const Case& c :
       {Case{"executable, but no program", fs::perms::owner_all, ENOEXEC},
        Case{"not executable", fs::perms::owner_read | fs::perms::owner_write, EACCES}}) {
    SCOPED_TRACE(c.what);
    {
      std::FILE* f = std::fopen("Zelmor98", "w");
      std::fputs("not a program\n", f);
      std::fclose(f);
    }
    fs::permissions("Zelmor98", c.perms);
    const ProgramOutcome outcome = RunProgram("ZELMOR98.EXE", [](std::string_view) {});
    EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::kNotStarted);
    EXPECT_EQ(outcome.failure, ProgramOutcome::Failure::kNotExecutable);
    EXPECT_EQ(outcome.error_number, c.error_number);
    EXPECT_NE(outcome.reason.find("Zelmor98 cannot be run"), std::string::npos) << outcome.reason;
    fs::remove("Zelmor98");
  }
  fs::current_path(old);
  fs::remove_all(dir);
}

TEST(FindProgram, LooksBesideTheExecutableThenInTheWorkingDirectory) {
  ASSERT_TRUE(FindProgram("platform_test_child").has_value());
  EXPECT_EQ(FindProgram("PLATFORM_TEST_CHILD.EXE")->filename(), "platform_test_child");
  const fs::path dir = fs::temp_directory_path() / ("zelmor-find-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  {
    std::FILE* f = std::fopen("zelmor97.exe", "w");
    std::fclose(f);
  }
  const auto found = FindProgram("Zelmor97.Exe");
  const bool stem_missing = !FindProgram("Zelmor96.Exe").has_value();
  fs::current_path(old);
  fs::remove_all(dir);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->filename(), "zelmor97.exe");
  EXPECT_TRUE(stem_missing);
}

TEST(RunProgram, OutputWithOverprintFillsTheWindowAsTheConsoleWould) {
  CellScreen screen;
  screen.SetWindow(3, 5, 30, 8);  // four lines
  std::string raw;
  ::setenv("ZELMOR_TEST_CHILD", "output", 1);
  int pieces = 0;
  const ProgramOutcome outcome = RunProgram(kChild, [&](std::string_view text) {
    raw += text;
    ++pieces;
    screen.Write(text);
  });
  EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::kExited);
  EXPECT_EQ(outcome.code, 0);
  // Each overprinted record came as it was written, not at the end.
  EXPECT_GE(pieces, 3);
  EXPECT_NE(raw.find("\rrecord 2"), std::string::npos);
  // header, record 3, line 1..4, to stderr: seven lines in a window of four.
  EXPECT_EQ(screen.RowText(5).substr(2, 28), "line 3" + std::string(22, ' '));
  EXPECT_EQ(screen.RowText(6).substr(2, 28), "line 4" + std::string(22, ' '));
  EXPECT_EQ(screen.RowText(7).substr(2, 28), "to stderr" + std::string(19, ' '));
  EXPECT_EQ(screen.RowText(8).substr(2, 28), std::string(28, ' '));
  EXPECT_EQ(screen.RowText(4), std::string(80, ' '));
  EXPECT_NE(raw.find("record 3\r\n"), std::string::npos);
}

// The console lines of a program arrive in UTF-8 and fill one cell a character, in code page
// 866: a Cyrillic warning reads as written, and an overprint covers the whole line before it.
TEST(RunProgram, Utf8OutputTakesOneCellACharacter) {
  CellScreen screen;
  screen.SetWindow(2, 16, 78, 23);
  Utf8ToCp866 console;
  ::setenv("ZELMOR_TEST_CHILD", "cyrillic", 1);
  const ProgramOutcome outcome =
      RunProgram(kChild, [&](std::string_view text) { screen.Write(console.Convert(text)); });
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(Cp866ToUtf8(screen.RowText(16).substr(1, 40), ControlBytes::kPictures),
            " Температура для Refrkal странная: 99.0 ");
  EXPECT_EQ(screen.RowText(17).substr(1, 20), "file  EfK01" + std::string(9, ' '));
}

// Whether the process is gone: no longer there, or a zombie that only waits to be reaped.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// A program never outlives the process that started it, whatever signal ends that process.
TEST(RunProgram, TheProgramEndsWithTheProcessThatStartedIt) {
  const fs::path pid_file =
      fs::temp_directory_path() / ("zelmor-linger-" + std::to_string(::getpid()));
  for (int signal_number : {SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signal_number);
    fs::remove(pid_file);
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
      ::setenv("ZELMOR_TEST_CHILD", "linger", 1);
      ::setenv("ZELMOR_TEST_PID_FILE", pid_file.c_str(), 1);
      RunProgram(kChild, [](std::string_view) {});
      ::_exit(0);
    }
    pid_t program = 0;
    for (int k = 0; k < 500 && program == 0; ++k) {
      std::ifstream(pid_file) >> program;
      if (program == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(program, 0) << "the program did not start";
    ::kill(starter, signal_number);
    int status = 0;
    ::waitpid(starter, &status, 0);
    bool gone = false;
    for (int k = 0; k < 300 && !gone; ++k) {
      gone = Gone(program);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the program outlived its starter";
    if (!gone) ::kill(program, SIGKILL);
  }
  fs::remove(pid_file);
}

}  // namespace
}  // namespace zelmor::platform
