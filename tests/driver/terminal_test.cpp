// The real driver in tmux, as a station runs it over ssh: what the terminal shows of the cursor,
// and how the driver meets a terminal that changes or goes away under it.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "scripted_display.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zelmor::terminal_testing::Quote;
using zelmor::terminal_testing::Shell;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";
const fs::path kReference = ZELMOR_REFERENCE_DATA;

class DriverInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBin / "Zelmor")) FAIL() << "the driver is not built";
    if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
    const fs::path tle = kReference / "real" / "tle-2026" / "mixed.tle";
    if (!fs::exists(tle)) FAIL() << "reference data absent";
    dir_ = fs::temp_directory_path() /
           ("zelmor-driver-terminal-" + zelmor::driver::testing::UniqueSuffix());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
      if (entry.path().extension() == ".PGM")
        fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
    fs::copy_file(tle, dir_ / "mixed.tle");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // The driver in `dir_` under the terminal type `term`; its exit code goes to the file
  // exit-code.
  std::string Command(const std::string& term) const {
    return "cd " + Quote(dir_.string()) + " && TERM=" + term + " " +
           Quote((kBin / "Zelmor").string()) + " 2>stderr; echo $? > exit-code; sleep 600";
  }

  fs::path dir_;
};

// In every kind of input field the cursor shows, and in the menus it does not, on the terminal
// types of tmux and screen, whose "very visible" cursor does not undo a hidden one.
TEST_F(DriverInTmux, TheCursorShowsInTheInputFields) {
  for (const char* term : {"tmux-256color", "screen"}) {
    SCOPED_TRACE(term);
    zelmor::terminal_testing::TmuxSession t("zelmor-cursor-", Command(term),
                                            {.key = 150ms, .typed = 150ms});
    const auto cursor = [&] { return t.Format("#{cursor_flag}"); };
    t.WaitFor("Satellite Format");
    EXPECT_EQ(cursor(), "0") << "in the format menu";
    // The search pattern of the two-line pager.
    t.Keys("Down Enter");
    t.WaitFor("mixed.tle");
    t.Keys("Enter");
    t.WaitFor("number  of set of the elements");
    EXPECT_EQ(cursor(), "0") << "in the pager";
    t.Keys("s");
    t.Type("LAG");
    EXPECT_EQ(cursor(), "1") << "in the search pattern";
    t.Keys("Enter");
    t.WaitFor("current pattern");
    t.Keys("Escape Escape");  // the pager, then the file chooser
    t.WaitFor("Satellite Format");
    // The name and the values of a typed set.
    t.Keys("Up Up Enter");
    t.WaitFor("satellite name ?");
    EXPECT_EQ(cursor(), "1") << "in the name";
    t.Type("Arax");
    t.Keys("Enter");
    EXPECT_EQ(cursor(), "1") << "in the first value";
    t.Keys("Enter");
    EXPECT_EQ(cursor(), "1") << "in the second value";
  }
}

// A second driver in the same working directory is told that the directory is in use and ends;
// once the first has ended, even killed, a driver starts there again.
TEST_F(DriverInTmux, ASecondDriverInTheDirectoryIsTurnedAway) {
  const std::string in_dir = "cd " + Quote(dir_.string()) + " && ";
  const std::string driver = in_dir + Quote((kBin / "Zelmor").string());
  zelmor::terminal_testing::TmuxSession first(
      "zelmor-first-", in_dir + "exec " + Quote((kBin / "Zelmor").string()), {});
  first.WaitFor("Satellite Format");
  {
    zelmor::terminal_testing::TmuxSession second("zelmor-second-",
                                                 driver + "; echo EXIT=$?; sleep 600", {});
    const std::string screen = second.WaitFor("EXIT=", 20s);
    EXPECT_NE(screen.find("The working directory is in use by another Zelmor (process "),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("EXIT=1"), std::string::npos) << screen;
  }
  EXPECT_TRUE(first.Shows("Satellite Format", 1s)) << "the first driver is disturbed";
  ::kill(first.pid(), SIGKILL);
  zelmor::terminal_testing::TmuxSession third("zelmor-third-", driver, {});
  EXPECT_TRUE(third.Shows("Satellite Format", 20s)) << third.Screen();
}

}  // namespace
