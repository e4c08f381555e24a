// The plots and the chart of the real driver at the edges of where they are shown: a graphics
// window whose terminal closes under it, and terminals of several sizes that show the picture in
// text.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/driver/scripted_display.h"
#include "tests/driver/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zelmor::terminal_testing::ProcessesIn;
using zelmor::terminal_testing::Quote;
using zelmor::terminal_testing::Shell;
using zelmor::terminal_testing::TmuxSession;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";

/// A display server of the test's own, without a screen, for the driver's graphics window.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    std::array<int, 2> out{};
    if (::pipe(out.data()) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(out[0]);
      const std::string fd = std::to_string(out[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
               "1024x768x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    std::string number;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(out[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  /// The display's name for DISPLAY; empty when the server did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

class PlotScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBin / "Zelmor")) FAIL() << "the driver is not built";
    if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
    dir_ = fs::temp_directory_path() /
           ("zelmor-plot-screens-" + zelmor::driver::testing::UniqueSuffix());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  /// The driver in `dir_`, with the display `display` (none: "").
  std::string Driver(const std::string& display) const {
    return "cd " + Quote(dir_.string()) + " && " +
           (display.empty() ? "env -u DISPLAY " : "DISPLAY=" + display + " ") +
           Quote((kBin / "Zelmor").string()) + "; sleep 600";
  }

  /// From the format menu: the sample two-line set, its first theory, and the chart of the
  /// first station.
  static void ToTheChart(TmuxSession& t) {
    zelmor::terminal_testing::TheoryFromTwoLineSet(t, "sample.tle");
    t.Keys("Down Enter");  // from the Ephemeris to the Visibility
    t.WaitFor("choice of Station");
    t.Keys("Enter");
  }

  fs::path dir_;
};

// A terminal closed while the chart's window has the keys ends the driver with its window, and
// so frees the directory: a new driver starts there.
TEST_F(PlotScreens, AClosedTerminalEndsTheDriverBehindItsWindow) {
  if (Shell("command -v Xvfb").empty()) FAIL() << "Xvfb is not installed";
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "the display server did not start";
  {
    TmuxSession t("zelmor-window-", Driver(display.name()), {.key = 150ms});
    ToTheChart(t);
    // The listing is written once the chart is drawn; the window then waits for its keys.
    for (int k = 0; k < 300 && !fs::exists(dir_ / "SatYea01.Eph"); ++k) {
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(fs::exists(dir_ / "SatYea01.Eph")) << t.Screen();
    std::this_thread::sleep_for(1s);
    ASSERT_FALSE(ProcessesIn(dir_).empty());
    t.Kill();
  }
  for (int k = 0; k < 100 && !ProcessesIn(dir_).empty(); ++k) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(ProcessesIn(dir_).empty()) << "the driver outlived its terminal";
  TmuxSession again("zelmor-again-", Driver(""), {});
  EXPECT_TRUE(again.Shows("to improve Orbit", 20s)) << again.Screen();
}

// The rows of a screen, each as its characters (UTF-8 sequences).
std::vector<std::vector<std::string>> Cells(const std::string& screen) {
  std::vector<std::vector<std::string>> rows(1);
  for (std::size_t k = 0; k < screen.size();) {
    if (screen[k] == '\n') {
      rows.emplace_back();
      ++k;
      continue;
    }
    std::size_t n = 1;
    while (k + n < screen.size() && (static_cast<unsigned char>(screen[k + n]) & 0xC0) == 0x80) {
      ++n;
    }
    rows.back().push_back(screen.substr(k, n));
    k += n;
  }
  return rows;
}

// The chart drawn in the terminal reads as a person reads it at the common sizes: its texts whole
// on their rows, and the hour axis labelled from local noon at Graz (15.5 degrees east, so 11 h
// universal time) at the bottom to the next at the top, each label on the row of its hour: all 25
// where the rows allow, else every second one.
TEST_F(PlotScreens, TheChartReadsAtEveryTerminalSize) {
  TmuxSession t("zelmor-sizes-", Driver(""), {.key = 150ms});
  ToTheChart(t);
  t.WaitFor("Visibility from", 60s);
  struct Size {
    int columns, rows;
  };
  for (const Size size : {Size{80, 25}, Size{100, 30}, Size{132, 43}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    t.Resize(size.columns, size.rows);
    std::this_thread::sleep_for(1s);
    const std::string screen = t.Screen();
    for (const char* text :
         {"Visibility from 26.12.2026  to 27.06.2027", "station  Graz , satellite  SAMPLE",
          "for the next period You may press  P", "Keys  Q or Esc  for  Quit"}) {
      EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    }
    std::size_t months = std::string::npos;
    for (const char* month : {"January", "February", "March", "April", "May", "June"}) {
      const std::size_t at = screen.find(month);
      ASSERT_NE(at, std::string::npos) << month << "\n" << screen;
      const std::size_t row = std::count(screen.begin(), screen.begin() + at, '\n');
      if (months == std::string::npos) months = row;
      EXPECT_EQ(row, months) << month;
    }
    // The labels in the picture's columns 2-3 (it stands in the middle 80 columns).
    const std::vector<std::vector<std::string>> rows = Cells(screen);
    const std::size_t left = static_cast<std::size_t>(size.columns - 80) / 2;
    std::vector<std::pair<int, int>> labels;  // row, hour
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].size() < left + 4) continue;
      const std::string a = rows[r][left + 2], b = rows[r][left + 3];
      if (b.size() != 1 || !std::isdigit(static_cast<unsigned char>(b[0]))) continue;
      if (a != " " && (a.size() != 1 || !std::isdigit(static_cast<unsigned char>(a[0])))) continue;
      labels.emplace_back(static_cast<int>(r), std::stoi(a + b));
    }
    const int step = size.rows >= 43 ? 1 : 2;
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(24 / step + 1)) << screen;
    for (std::size_t j = 0; j < labels.size(); ++j) {
      const int i = 24 - static_cast<int>(j) * step;  // hours above local noon
      EXPECT_EQ(labels[j].second, (11 + i) % 24) << j << "\n" << screen;
      // The chart's hour i runs at pixel row 379 - 14 i of the 480.
      EXPECT_EQ(labels[j].first, (379 - 14 * i) * size.rows / 480) << j << "\n" << screen;
    }
  }
}

}  // namespace
