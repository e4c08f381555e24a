// The real driver in tmux, as a station runs it over ssh: what the terminal shows of the cursor,
// and how the driver meets a terminal that changes or goes away under it.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/driver/scripted_display.h"
#include "tests/driver/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zelmor::terminal_testing::ProcessesIn;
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

// A terminal made smaller than the screen during a dialogue says so and takes no key until it
// fits again; then the dialogue is shown again as it was.
TEST_F(DriverInTmux, ATerminalTooSmallSaysSoAndWaits) {
  zelmor::terminal_testing::TmuxSession t("zelmor-small-", Command("tmux-256color"),
                                          {.key = 150ms});
  t.WaitFor("Satellite Format");
  struct Size {
    int columns, rows;
  };
  for (const Size size : {Size{79, 25}, Size{80, 24}, Size{40, 10}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    t.Resize(size.columns, size.rows);
    const std::string screen = t.WaitFor(
        "has " + std::to_string(size.columns) + " columns and " + std::to_string(size.rows), 10s);
    EXPECT_EQ(screen.find("Satellite Format"), std::string::npos) << screen;
    EXPECT_NE(screen.find("larger"), std::string::npos) << screen;
    t.Keys("Down");  // unseen, so not taken
  }
  t.Resize(80, 25);
  t.WaitFor("Satellite Format", 10s);
  // One Down from the format menu's start item is the two-line format.
  t.Keys("Down Enter");
  EXPECT_TRUE(t.Shows("mixed.tle", 10s)) << t.Screen();
}

// The visibility chart drawn in the terminal: each text line below the chart on a row of its
// own and whole, and a click on a prompt's keyword acts as on the picture.
TEST_F(DriverInTmux, TheChartReadsInATerminal) {
  const fs::path stations = kReference / "real" / "geo-optical-2009" / "StatAD.Pgm";
  if (!fs::exists(stations)) FAIL() << "reference data absent";
  fs::copy_file(stations, dir_ / "StatAD.Pgm");
  const std::string command = "cd " + Quote(dir_.string()) + " && env -u DISPLAY " +
                              Quote((kBin / "Zelmor").string()) + "; sleep 600";
  zelmor::terminal_testing::TmuxSession t("zelmor-chart-", command, {.key = 150ms});
  zelmor::terminal_testing::TheoryFromTwoLineSet(t, "mixed.tle");
  t.Keys("Down Enter");  // from the Ephemeris to the Visibility
  t.WaitFor("choice of Station");
  t.Keys("Enter");
  const std::string screen = t.WaitFor("Visibility from", 60s);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < screen.size();) {
    const std::size_t end = screen.find('\n', at);
    lines.push_back(screen.substr(at, end - at));
    at = end == std::string::npos ? screen.size() : end + 1;
  }
  const auto row_of = [&](const std::string& text) {
    for (std::size_t r = 0; r < lines.size(); ++r) {
      if (lines[r].find(text) != std::string::npos) return static_cast<int>(r) + 1;
    }
    return 0;
  };
  const int next = row_of("for the next period You may press  P");
  const int quit = row_of("Keys  Q or Esc  for  Quit");
  const int station = row_of("station  ");
  EXPECT_GT(next, 0) << screen;
  EXPECT_GT(quit, next) << screen;
  EXPECT_GT(next, station) << screen;
  // The month names whole, on a row without the day labels.
  const int months = row_of("May");
  EXPECT_GT(months, 0) << screen;
  for (const char* month : {"June", "July", "August", "September"}) {
    EXPECT_EQ(row_of(month), months) << month << "\n" << screen;
  }
  EXPECT_EQ(lines[static_cast<std::size_t>(months - 1)].find("10"), std::string::npos) << screen;
  const std::string& days = lines[static_cast<std::size_t>(months - 2)];
  EXPECT_TRUE(days.find("10") != std::string::npos && days.find("20") != std::string::npos)
      << "the day labels are not right above the months\n"
      << screen;
  // "Quit" clicked where it shows leaves the chart (the cells counted in characters).
  const std::string& quit_line = lines[static_cast<std::size_t>(quit - 1)];
  std::size_t cells = 0;
  for (std::size_t k = 0; k < quit_line.find("Quit"); ++k) {
    if ((static_cast<unsigned char>(quit_line[k]) & 0xC0) != 0x80) ++cells;
  }
  t.Click(static_cast<int>(cells) + 2, quit);
  EXPECT_TRUE(t.Shows("to improve Orbit", 10s)) << t.Screen();
}

// The tables of a laser satellite with a strange temperature in the weather file: each table
// program warns in Cyrillic, and its progress lines overprint the warning. Once the programs are
// done, the result window holds the warning, read as written, and a closing line that names the
// table written, with nothing of the longer lines before it left standing.
TEST_F(DriverInTmux, ProgramLinesReadAsWritten) {
  const fs::path laser = kReference / "real" / "lageos2-2026";
  for (const char* name : {"ERP.PGM", "StnDoi.Pgm", "lageos2.tle"}) {
    if (!fs::exists(laser / name)) FAIL() << "reference data absent";
    fs::copy_file(laser / name, dir_ / name, fs::copy_options::overwrite_existing);
  }
  fs::remove(dir_ / "mixed.tle");
  std::ofstream(dir_ / "RefrParm.dat") << "400\n760\n50\n";  // 127 degrees Celsius
  zelmor::terminal_testing::TmuxSession t("zelmor-lines-", Command("tmux-256color"),
                                          {.key = 150ms, .typed = 150ms});
  zelmor::terminal_testing::TheoryFromTwoLineSet(t, "lageos2.tle");
  t.Keys("Enter");
  t.WaitFor("Number of Station ?");
  t.Type("123");
  t.Keys("Enter Enter Enter Enter");
  t.WaitFor("choice of Station");
  t.Keys("Enter Enter Enter Enter Enter Enter");  // the station, the dates, the step, the altitude
  const std::string screen = t.WaitFor("the result is in the file", 300s);
  EXPECT_NE(
      screen.find(
          "\u2551 \u0422\u0435\u043c\u043f\u0435\u0440\u0430\u0442\u0443\u0440\u0430 "
          "\u0434\u043b\u044f Refrkal \u0441\u0442\u0440\u0430\u043d\u043d\u0430\u044f: 126.85"),
      std::string::npos)
      << screen;
  std::string closing = screen.substr(screen.find("the result is in the file"));
  closing = closing.substr(0, closing.find('\n'));
  EXPECT_EQ(
      closing.substr(0, closing.find("\u2551")),
      "the result is in the file  EfKesp01.AFU" + std::string(closing.find("\u2551") - 39, ' '))
      << screen;
}

pid_t FirstChild(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  in >> child;
  return child;
}

// The window closed, or the driver hung up or told to end, while a computing program runs: the
// program is stopped, the driver cleans up and ends by that signal, without a crash.
TEST_F(DriverInTmux, AnEndDuringARunIsClean) {
  struct Case {
    const char* what;
    int signal_number;  // 0: the whole window closed
  };
  // The driver beside a theory program that runs until it is stopped.
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  fs::copy_file(kBin / "Zelmor", bin / "Zelmor");
  std::ofstream(bin / "Zelmor02") << "#!/bin/sh\nexec sleep 600\n";
  fs::permissions(bin / "Zelmor02", fs::perms::owner_all);
  int trial = 0;
  for (const Case& c :
       {Case{"the window closed", 0}, Case{"hangup", SIGHUP}, Case{"terminate", SIGTERM}}) {
    SCOPED_TRACE(c.what);
    const fs::path work = dir_ / ("trial-" + std::to_string(++trial));
    fs::create_directories(work);
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().extension() == ".PGM")
        fs::copy_file(entry.path(), work / entry.path().filename());
    }
    // The shell that waits for the driver outlives the window, to write down how it ended.
    const std::string command = "cd " + Quote(work.string()) + " && trap '' HUP; " +
                                Quote((bin / "Zelmor").string()) + " 2>stderr; echo $? > exit-code";
    {
      zelmor::terminal_testing::TmuxSession t("zelmor-end-", command,
                                              {.key = 150ms, .typed = 150ms});
      t.WaitFor("Satellite Format");
      t.Keys("Up Up Enter");
      t.WaitFor("satellite name ?");
      t.Type("Arax");
      t.Keys("Enter Enter Enter Enter Enter Enter Enter Enter Enter");
      // The theory program runs with the driver's hand-over file beside it.
      const pid_t driver = FirstChild(t.pid());
      ASSERT_GT(driver, 0);
      bool running = false;
      for (int k = 0; k < 4000 && !running; ++k) {
        running = FirstChild(driver) > 0 && fs::exists(work / "ElmSao.Tmp");
        if (!running) std::this_thread::sleep_for(2ms);
      }
      ASSERT_TRUE(running) << "no program runs:\n" << t.Screen();
      if (c.signal_number != 0) ::kill(driver, c.signal_number);
      if (c.signal_number == 0) t.Kill();
      for (int k = 0; k < 200 && !fs::exists(work / "exit-code"); ++k) {
        std::this_thread::sleep_for(50ms);
      }
    }
    std::ifstream in(work / "exit-code");
    int code = -1;
    in >> code;
    // A closed window is seen as a hangup or as a terminal that has gone, whichever comes first.
    if (c.signal_number == 0) {
      EXPECT_TRUE(code == 1 || code == 128 + SIGHUP) << code;
    } else {
      EXPECT_EQ(code, 128 + c.signal_number);
    }
    std::ifstream err(work / "stderr");
    const std::string errors((std::istreambuf_iterator<char>(err)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(errors.find("terminate"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(work / "ElmSao.Tmp")) << "no clean-up";
    EXPECT_TRUE(ProcessesIn(work).empty()) << "a program outlived the driver";
  }
}

}  // namespace
