// ZelmorB, the build with the switch set, run as an operator runs it: the sample two-line set, its
// first theory, and an ephemeris with the offered values must give the one-hour-earlier tables.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "tests/driver/tmux_session.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zelmor::terminal_testing::DriverTerminal;
using zelmor::terminal_testing::ProcessesIn;
using zelmor::terminal_testing::Shell;

TEST(BuildSwitch, ZelmorBAddsTheHourEarlierTables) {
  const fs::path bin = fs::path(ZELMOR_BINARY_DIR) / "bin";
  for (const char* program :
       {"ZelmorB", "Zelmor02", "Zelmor03", "Zelmor08", "Zelmor09", "Zelmor10"}) {
    if (!fs::exists(bin / program)) FAIL() << program << " is not built";
  }
  if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
  const fs::path dir = fs::temp_directory_path() / ("zelmor-switch-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  try {
    DriverTerminal pane("zelmor-switch-", dir, bin / "ZelmorB");
    pane.WaitFor("Satellite Format");
    pane.Keys("Down Enter");  // NORAD elements
    pane.WaitFor("sample.tle", 10s);
    pane.Keys("Enter");
    pane.WaitFor("SAMPLE", 10s);
    pane.Keys("Enter");  // the one set: its first theory
    pane.WaitFor("Any Key for continue", 120s);
    pane.Keys("Space");
    pane.WaitFor("     Ephemeris", 10s);
    pane.Keys("Enter");  // the highlight starts on the ephemeris
    pane.WaitFor("choice of Station", 10s);
    pane.Keys("Enter");
    pane.WaitFor("choice of interval", 10s);
    pane.Keys("Enter");  // the offered start, then the offered end
    for (const char* next : {"step for ephemeris", "minimum altitude", "visibility condition"}) {
      pane.Keys("Enter");
      pane.WaitFor(next, 10s);
    }
    pane.Keys("Enter");
    pane.WaitFor("EfKesp01.AFU", 300s);
  } catch (const std::runtime_error&) {
    return;  // the failure names the screen
  }
  // The driver cleans up (its motion table among the rest) once its terminal is gone: the
  // directory is read and removed only when nothing works in it any more.
  for (auto end = std::chrono::steady_clock::now() + 30s;
       !ProcessesIn(fs::canonical(dir)).empty() && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(20ms);
  }
  for (const char* table : {"EfKesp01.AFU", "EfKesp01.AHU", "SatOrb01.Eph", "S_Hour01.Eph"}) {
    EXPECT_TRUE(fs::exists(dir / table)) << table;
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
