// ZelmorB, the build with the switch set, run as an operator runs it: the sample two-line set, its
// first theory, and an ephemeris with the offered values must give the one-hour-earlier tables.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

class Pane {
 public:
  Pane(const fs::path& dir, const fs::path& program)
      : socket_("zelmor-switch-" + std::to_string(::getpid())) {
    Tmux("new-session -d -x 80 -y 25 'cd " + dir.string() + " && " + program.string() +
         "; sleep 600'");
  }
  ~Pane() { Tmux("kill-server"); }
  void Keys(const std::string& keys) {
    Tmux("send-keys " + keys);
    std::this_thread::sleep_for(300ms);
  }
  bool WaitFor(const std::string& text, std::chrono::seconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(100ms)) {
      if (Tmux("capture-pane -p").find(text) != std::string::npos) return true;
    }
    ADD_FAILURE() << "no \"" << text << "\" on the screen:\n" << Tmux("capture-pane -p");
    return false;
  }

 private:
  std::string Tmux(const std::string& args) {
    return Shell("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  std::string socket_;
};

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
  {
    Pane pane(dir, bin / "ZelmorB");
    ASSERT_TRUE(pane.WaitFor("Satellite Format", 30s));
    pane.Keys("Down");
    pane.Keys("Enter");  // NORAD elements
    ASSERT_TRUE(pane.WaitFor("sample.tle", 10s));
    pane.Keys("Enter");
    ASSERT_TRUE(pane.WaitFor("SAMPLE", 10s));
    pane.Keys("Enter");  // the one set: its first theory
    ASSERT_TRUE(pane.WaitFor("Any Key for continue", 120s));
    pane.Keys("Space");
    ASSERT_TRUE(pane.WaitFor("     Ephemeris", 10s));
    pane.Keys("Enter");  // the highlight starts on the ephemeris
    ASSERT_TRUE(pane.WaitFor("choice of Station", 10s));
    pane.Keys("Enter");
    ASSERT_TRUE(pane.WaitFor("choice of interval", 10s));
    pane.Keys("Enter");  // the offered start, then the offered end
    for (const char* next : {"step for ephemeris", "minimum altitude", "visibility condition"}) {
      pane.Keys("Enter");
      ASSERT_TRUE(pane.WaitFor(next, 10s));
    }
    pane.Keys("Enter");
    ASSERT_TRUE(pane.WaitFor("are now in file  EfKesp01.AFU", 300s));
  }
  for (const char* table : {"EfKesp01.AFU", "EfKesp01.AHU", "SatOrb01.Eph", "S_Hour01.Eph"}) {
    EXPECT_TRUE(fs::exists(dir / table)) << table;
  }
  fs::remove_all(dir);
}

}  // namespace
