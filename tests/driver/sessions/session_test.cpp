// The real driver in a terminal of 80 x 25, with the real computing programs: from a directory
// without satellites through each of the six formats to a theory, a rebuild, the choice among
// several satellites, an erase and the exit.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/files.h"
#include "common/text_file.h"
#include "platform/file_services.h"
#include "tests/driver/scripted_display.h"
#include "tests/driver/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";
const fs::path kReference = ZELMOR_REFERENCE_DATA;

using zelmor::terminal_testing::Quote;
using zelmor::terminal_testing::Shell;

// One tmux server of its own, one window of 80 x 25 running the driver.
class Terminal : public zelmor::terminal_testing::TmuxSession {
 public:
  Terminal(const fs::path& dir, const fs::path& program)
      : TmuxSession("zelmor-test-",
                    "cd " + Quote(dir.string()) + " && " + Quote(program.string()) +
                        "; echo EXIT=$? > exit-code; sleep 600",
                    {.key = 60ms, .glyph = 40ms, .click = 100ms, .poll = 100ms, .settle = 150ms}) {}
};

std::string ElementLine(const std::string& number) {
  const std::vector<std::string> fields = {number, "x", "y",       "260327", "120000.00", "f",
                                           "g",    "h", " 7200.0", " 0.002", " 71.0",     "120.0",
                                           "40.0", "m", "n",       "o",      "p"};
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) line += (k ? "!" : "") + fields[k];
  line.resize(130, ' ');
  return line;
}

// The position RMS of the last improvement pass that wrote its report, in metres.
double LastRms(const fs::path& dir) {
  for (const char* name : {"Zelmor64.PRT", "Zelmor63.PRT", "Zelmor62.PRT", "Zelmor61.PRT"}) {
    std::ifstream in(dir / name);
    std::string line;
    while (std::getline(in, line)) {
      if (line.find("root mean square") == std::string::npos) continue;
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) return std::stod(line.substr(colon + 1));
    }
  }
  return 1e9;
}

TEST(DriverSession, SixFormatsRebuildChooseEraseAndExit) {
  for (const char* program :
       {"Zelmor", "Zelmor02", "Zelmor03", "Zelmor04", "Zelmor05", "Zelmor06"}) {
    if (!fs::exists(kBin / program)) FAIL() << program << " is not built";
  }
  if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
  const fs::path tle = kReference / "real" / "tle-2026" / "mixed.tle";
  const fs::path vectors = kReference / "simulated" / "medium" / "vectors.irv";
  if (!fs::exists(tle) || !fs::exists(vectors)) FAIL() << "reference data absent";

  const fs::path dir = fs::temp_directory_path() /
                       ("zelmor-driver-session-" + zelmor::driver::testing::UniqueSuffix());
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The constants and series of the theory, but none of the sample element files of data/.
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    const std::string name = entry.path().filename().string();
    if (zelmor::platform::MatchesPattern("*.pgm", name)) fs::copy_file(entry.path(), dir / name);
  }
  fs::copy_file(tle, dir / "mixed.tle");
  fs::copy_file(vectors, dir / "vectors.irv");
  {
    std::ofstream kdr(dir / "sets.kdr");
    kdr << "TOPEX\n 05  9  97\n 2  27  13.66\n 112.42 min\n -0.1727e-8\n 66.04\n 45.130\n"
           " 0.000081\n 0.000046\n";
    std::ofstream objects(dir / "objects.lst");
    objects << ElementLine("   77") << "\n";
  }
  const std::string tle_bytes = zelmor::ReadFileBytes((dir / "mixed.tle").string()).value();

  Terminal t(dir, kBin / "Zelmor");
  auto theory_built = [&] {
    t.WaitFor("Any Key for continue", 900s);
    t.Keys("Space");
    return t.WaitFor("for Quit   Q or Esc", 30s);
  };
  auto new_satellite = [&]() {
    // From the highlight on "     Ephemeris" to " to new Satellite": three rows down in both menus.
    t.Keys("Down Down Down Enter");
    t.WaitFor("Satellite Format");
  };

  // NORAD: the file with a click on it (one click highlights, the second chooses), the search.
  t.WaitFor("Satellite Format");
  t.Keys("Down Enter");
  t.WaitFor("mixed.tle");
  t.Click(40, 4);
  t.WaitFor("number  of set of the elements is   30");
  t.Keys("s");
  t.Type("LAGEOS");
  t.Keys("Enter");
  std::string screen = t.WaitFor("current pattern      LAGEOS");
  EXPECT_NE(screen.find("LAGEOS 1"), std::string::npos);
  t.Keys("Enter");
  screen = theory_built();
  EXPECT_NE(screen.find(" to rebuild Theory    \u2551"), std::string::npos) << screen;
  EXPECT_NE(screen.find("LAGEOS 1"), std::string::npos);

  // SAO: no catalogue yet, so the first set is typed: a name, and the examples by Enter.
  new_satellite();
  t.Keys("Up Up Enter");
  t.WaitFor("satellite name ?");
  t.Type("Arax");
  t.Keys("Enter Enter Enter Enter Enter Enter Enter Enter Enter");
  theory_built();
  EXPECT_TRUE(fs::exists(dir / "SAO.Elm"));

  // Osculating elements, typed as well.
  new_satellite();
  t.Keys("Up Enter");
  t.WaitFor("satellite name ?");
  t.Type("Osc");
  t.Keys("Enter Enter Enter Enter Enter Enter Enter Enter Enter");
  theory_built();

  // Draconic: the *.kdr file, its one set, named as the satellite its period tells.
  new_satellite();
  t.Keys("Up Up Up Enter");
  t.WaitFor("sets.kdr");
  t.Keys("Enter");
  screen = t.WaitFor("new elements");
  EXPECT_NE(screen.find("Topex"), std::string::npos) << screen;
  t.Keys("Enter");
  theory_built();

  // Special objects: the file, then its line.
  new_satellite();
  t.Keys("Down Down Enter");
  t.WaitFor("set of elements");
  t.Keys("Enter");
  t.WaitFor("Home");
  t.Keys("Enter");
  theory_built();

  // Initial vectors: the full theory and four passes of the fit.
  new_satellite();
  t.Keys("Enter");
  t.WaitFor("vectors.irv");
  t.Keys("Enter");
  t.WaitFor("Any Key for continue", 900s);
  EXPECT_LT(LastRms(dir), 1.6);
  t.Keys("Space");
  screen = t.WaitFor("for Quit   Q or Esc");
  EXPECT_NE(screen.find("9003"), std::string::npos);

  // A rebuild of the working satellite gives the complete theory and the six-item menu.
  t.Keys("Up Up Up Enter");
  t.WaitFor("Any Key for continue", 900s);
  t.Keys("Space");
  screen = t.WaitFor("for Quit   Q or Esc");
  EXPECT_EQ(screen.find(" to rebuild Theory    \u2551"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" to improve Orbit     \u2551"), std::string::npos) << screen;

  // The chooser lists the six satellites; a click on another one highlights it, a second
  // click chooses it.
  t.Keys("q");
  screen = t.WaitFor("to delete  E  or  F8");
  for (const char* name : {"LAGEOS 1", "Arax", "Osc", "Topex", "77", "9003"}) {
    EXPECT_NE(screen.find(name), std::string::npos) << name << "\n" << screen;
  }
  const std::size_t at = screen.find("LAGEOS 1");
  ASSERT_NE(at, std::string::npos);
  const int row = static_cast<int>(std::count(screen.begin(), screen.begin() + at, '\n')) + 1;
  const int column = static_cast<int>(at - screen.rfind('\n', at));
  t.Click(column, row);
  t.Click(column, row);
  screen = t.WaitFor("SAO middle elem.");
  EXPECT_NE(screen.find("LAGEOS 1"), std::string::npos) << screen;

  // Back to the chooser: erase the highlighted satellite (the working one) with E.
  t.Keys("Escape");
  t.WaitFor("to delete  E  or  F8");
  t.Keys("e");
  screen = t.WaitFor("to delete  E  or  F8");
  EXPECT_EQ(screen.find("LAGEOS 1"), std::string::npos) << screen;
  EXPECT_FALSE(zelmor::FileExists((dir / "ZlmrLAGE.Sao").string()));

  // Leave with X.
  t.Keys("x");
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!fs::exists(dir / "exit-code") && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
  }
  std::ifstream exit_code(dir / "exit-code");
  std::string exit_line;
  std::getline(exit_code, exit_line);
  EXPECT_EQ(exit_line, "EXIT=0");
  for (const char* temporary : {"ElmSao.Tmp", "Derv.Tmp", "Iter.Tmp", "Iter.Sar", "KDrOne.tmp"}) {
    EXPECT_FALSE(zelmor::FindFile(dir, temporary)) << temporary;
  }
  // The operator's two-line file is read, never rewritten.
  EXPECT_EQ(zelmor::ReadFileBytes((dir / "mixed.tle").string()).value(), tle_bytes);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
