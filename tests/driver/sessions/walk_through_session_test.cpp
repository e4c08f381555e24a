// The README's first run, key by key, on the samples of data/: the two-line set and its first
// theory, the laser ranges fitted, the full theory and the ranges fitted again, the ephemeris of
// Graz with the offered values, and the photographic positions. Each standard deviation is held
// at 1.5 times the figure that the README gives for it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/driver/scripted_display.h"
#include "tests/driver/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";

using zelmor::terminal_testing::Quote;
using zelmor::terminal_testing::Shell;
using zelmor::terminal_testing::ShownSigma;

class Terminal : public zelmor::terminal_testing::DriverTerminal {
 public:
  Terminal(const fs::path& dir, const fs::path& program)
      : DriverTerminal("zelmor-first-run-", dir, program) {}
};

TEST(FirstRun, TheWalkThroughGivesTheFiguresOfTheReadme) {
  for (const char* program : {"Zelmor", "Zelmor02", "Zelmor03", "Zelmor04", "Zelmor05", "Zelmor06",
                              "Zelmor08", "Zelmor09", "Zelmor10"}) {
    if (!fs::exists(kBin / program)) FAIL() << program << " is not built";
  }
  if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
  // What scripts/run gives a new working directory: every file of data/.
  const fs::path dir =
      fs::temp_directory_path() / ("zelmor-first-run-" + zelmor::driver::testing::UniqueSuffix());
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  {
    Terminal t(dir, kBin / "Zelmor");
    // 2: NORAD elements, sample.tle, its one set; the first theory.
    t.WaitFor("Satellite Format");
    t.Keys("Down Enter");
    t.WaitFor("sample.tle");
    t.Keys("Enter");
    t.WaitFor("number  of set of the elements");
    t.Keys("Enter");
    t.WaitFor("Any Key for continue", 600s);
    t.Keys("Space");
    // 3: new observations, laser.obs, four passes.
    t.WaitFor("to rebuild Theory");
    t.Keys("Up Enter");
    t.WaitFor("laser.obs");
    t.Keys("Enter");
    const double first = ShownSigma(t.WaitFor("choice of Process", 900s));
    t.Keys("Enter");
    // 5: the full theory.
    t.WaitFor("to rebuild Theory");
    t.Keys("Up Up Up Enter");
    t.WaitFor("Any Key for continue", 900s);
    t.Keys("Space");
    // 6: the improvement imports laser.obs again.
    t.WaitFor("to improve Orbit");
    t.Keys("Up Enter");
    t.WaitFor("laser.obs");
    t.Keys("Enter");
    const double full = ShownSigma(t.WaitFor("choice of Process", 900s));
    t.Keys("Enter");
    // 7: the ephemeris of Graz with every offered value, and the pointing table in the viewer.
    t.WaitFor("to improve Orbit");
    t.Keys("Enter");
    t.WaitFor("choice of Station");
    t.Keys("Enter");
    for (const char* question : {"choice of interval", "end Day Month Year", "step for ephemeris",
                                 "minimum altitude", "visibility condition"}) {
      t.WaitFor(question);
      t.Keys("Enter");
    }
    t.WaitFor("Any Key for continue", 600s);
    t.Keys("Space");
    t.WaitFor("file EfKesp01.AFU");
    t.Keys("q");
    // 8: new observations, photo.obs.
    t.WaitFor("to improve Orbit");
    t.Keys("Up Enter");
    t.WaitFor("photo.obs");
    t.Keys("Down Enter");
    const double photo = ShownSigma(t.WaitFor("choice of Process", 900s));
    std::printf(
        "first theory %.3f m (figure 39.8 m), full theory %.4f m (figure 0.040 m), "
        "photographic %.4f\" (figure 0.027\")\n",
        first, full, photo);
    EXPECT_LT(first, 1.5 * 39.8);
    EXPECT_LT(full, 1.5 * 0.040);
    EXPECT_LT(photo, 1.5 * 0.027);
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
