// The initial-vector start in the real driver, with the real computing programs: the spread it
// shows is that of the elements it keeps, measured here by a pass of our own on a copy of what
// it left, and vectors that fit no orbit are refused without leaving or changing a theory; with
// the programs stood in for, passes that make the fit worse leave the theory they began with.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "driver/elements/element_entry.h"
#include "driver/elements/initial_vectors.h"
#include "driver/session.h"
#include "platform/file_services.h"
#include "tests/driver/improvement/test_satellite.h"
#include "tests/driver/scripted_display.h"
#include "tests/driver/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zelmor::terminal_testing::Quote;
using zelmor::terminal_testing::Shell;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";
const fs::path kVectors = fs::path(ZELMOR_REFERENCE_DATA) / "simulated" / "medium" / "vectors.irv";

class Terminal : public zelmor::terminal_testing::DriverTerminal {
 public:
  Terminal(const fs::path& dir, const fs::path& program)
      : DriverTerminal("zelmor-vector-start-", dir, program) {}
};

std::string Bytes(const fs::path& path) {
  return zelmor::ReadFileBytes(path.string()).value_or("");
}

// The vector file with the position of its `line`-th line (a kind-1 line) moved `metres` along x.
std::string Shifted(const std::string& bytes, int line, double metres) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find('\n', at);
    lines.push_back(bytes.substr(at, end - at));
    at = end == std::string::npos ? bytes.size() : end + 1;
  }
  std::string& l = lines.at(static_cast<std::size_t>(line - 1));
  // The x field: columns 23 to 40 (the blanks before it and the metres with six decimals).
  const double x = std::stod(l.substr(22, 18)) + metres;
  char field[32];
  std::snprintf(field, sizeof field, "%18.6f", x);
  l.replace(22, 18, field);
  std::string out;
  for (const std::string& k : lines) out += k + "\n";
  return out;
}

// The satellite's theory files and the satellite number file, by name, with their bytes.
std::map<std::string, std::string> TheoryFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    for (const char* pattern : {"Zlmr*.Sao", "SThr*.S*", "STPr*.S*", "SatNumF.in"}) {
      if (zelmor::platform::MatchesPattern(pattern, name)) files[name] = Bytes(entry.path());
    }
  }
  return files;
}

// The position spread (m) of the elements kept in `dir`, measured on a copy of it: the vectors
// made into pseudo-observations, their short-periodic differences, one pass of the residuals, and
// the spread of the position residuals about their mean.
double SpreadOfKeptElements(const fs::path& dir, const fs::path& vectors) {
  const fs::path copy = dir.string() + "-measured";
  fs::remove_all(copy);
  fs::create_directories(copy);
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), copy / entry.path().filename());
  }
  const fs::path here = fs::current_path();
  fs::current_path(copy);
  using namespace zelmor::driver;
  const zelmor::TextFile file = zelmor::TextFile::FromBytes("v.irv", Bytes(vectors));
  const std::vector<VectorPair> all = CollectVectorPairs(file);
  const VectorStart start =
      ConvertInitialVectors(all.front(), PairsOfFirstSatellite(all), 99.0,
                            zelmor::EarthRotationTable::Read(zelmor::TimeOffsetTable::Read()));
  zelmor::WriteObservationFile("irvsdata.tmp", start.records);
  zelmor::WriteIterationRequest(4);
  const std::string run = "cd " + Quote(copy.string()) + " && " +
                          Quote((kBin / "Zelmor04").string()) + " > /dev/null && " +
                          Quote((kBin / "Zelmor05").string()) + " > /dev/null";
  EXPECT_EQ(std::system(run.c_str()), 0);
  const std::vector<zelmor::DerivativeRecord> rows = zelmor::ReadDerivativeFile();
  fs::current_path(here);
  if (!::testing::Test::HasFailure()) fs::remove_all(copy);
  const std::size_t n = rows.size() / 6;
  EXPECT_EQ(n, start.records.size());
  double sum = 0.0, squares = 0.0;
  for (std::size_t v = 0; v < n; ++v) {
    for (std::size_t j = 0; j < 3; ++j) sum += rows[6 * v + j].residual;
  }
  const double mean = sum / static_cast<double>(3 * n);
  for (std::size_t v = 0; v < n; ++v) {
    for (std::size_t j = 0; j < 3; ++j) squares += std::pow(rows[6 * v + j].residual - mean, 2);
  }
  return std::sqrt(squares / static_cast<double>(3 * n - 1));
}

// The position figure of the screen's line of the saved elements.
double ShownSavedSpread(const std::string& screen) {
  const std::size_t line = screen.rfind("the saved elements");
  const std::size_t colon = line == std::string::npos ? line : screen.find(':', line);
  if (colon == std::string::npos) {
    ADD_FAILURE() << "no line of the saved elements:\n" << screen;
    return 1e30;
  }
  // The whole line is in the window, its velocity's unit too.
  const std::size_t end = screen.find('\n', line);
  EXPECT_NE(screen.substr(line, end - line).find(" m/s"), std::string::npos)
      << "the line of the saved elements is cut:\n"
      << screen;
  return std::stod(screen.substr(colon + 1, 16));
}

TEST(VectorStart, ShowsTheSavedElementsAndRefusesVectorsOfNoOrbit) {
  for (const char* program : {"Zelmor", "Zelmor02", "Zelmor03", "Zelmor04", "Zelmor05"}) {
    if (!fs::exists(kBin / program)) FAIL() << program << " is not built";
  }
  if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
  if (!fs::exists(kVectors)) FAIL() << "reference data absent";
  const fs::path dir = fs::temp_directory_path() /
                       ("zelmor-vector-start-" + zelmor::driver::testing::UniqueSuffix());
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    const std::string name = entry.path().filename().string();
    if (zelmor::platform::MatchesPattern("*.pgm", name)) fs::copy_file(entry.path(), dir / name);
  }
  const std::string sound = Bytes(kVectors);
  // One vector of 57, at the ninth line, 100 km off.
  const std::string damaged = Shifted(sound, 9, 100e3);
  auto offer = [&](const std::string& bytes) {
    std::ofstream(dir / "vectors.irv", std::ios::binary | std::ios::trunc) << bytes;
  };
  auto refused = [&](Terminal& t) {
    // The screen after the fit, whichever it is.
    const std::string screen = t.WaitFor("Any Key for continue", 900s);
    EXPECT_NE(screen.find("initial vectors of file  vectors.irv  is refused"), std::string::npos)
        << screen;
    const std::size_t off = screen.find("it ends");
    if (off != std::string::npos) std::printf("%s\n", screen.substr(off, 40).c_str());
    t.Keys("Space");
    t.WaitFor("Satellite Format");
  };

  Terminal t(dir, kBin / "Zelmor");
  // A new satellite from the damaged vectors: refused, and no theory of it is left to choose.
  offer(damaged);
  t.WaitFor("Satellite Format");
  t.Keys("Enter");
  t.WaitFor("vectors.irv");
  t.Keys("Enter");
  refused(t);
  for (const auto& [name, bytes] : TheoryFiles(dir)) {
    if (name != "SatNumF.in") ADD_FAILURE() << name << " is left";
  }

  // The sound vectors: the figure shown is that of the elements kept.
  offer(sound);
  t.Keys("Enter");
  t.WaitFor("vectors.irv");
  t.Keys("Enter");
  const std::string screen = t.WaitFor("Any Key for continue", 900s);
  const double shown = ShownSavedSpread(screen);
  const double measured = SpreadOfKeptElements(dir, dir / "vectors.irv");
  std::printf("shown %.3f m, measured %.3f m\n", shown, measured);
  EXPECT_LT(measured, 5.0);
  EXPECT_NEAR(shown, measured, 0.02 * measured + 0.001);
  t.Keys("Space");
  const bool rebuild_offered =
      t.WaitFor("to Exit programm").find("to rebuild Theory") != std::string::npos;
  const std::map<std::string, std::string> kept = TheoryFiles(dir);
  EXPECT_EQ(kept.size(), 6u);

  // The damaged vectors under the same number: refused, and that satellite's files stay as
  // they were.
  offer(damaged);
  t.Keys("Down Down Down Enter");
  t.WaitFor("Satellite Format");
  t.Keys("Enter");
  t.WaitFor("vectors.irv");
  t.Keys("Enter");
  refused(t);
  EXPECT_EQ(TheoryFiles(dir), kept);
  // Back through the chooser, which takes the one satellite it offers: its menu as it was.
  t.Keys("Escape");
  const std::string menu = t.WaitFor("to Exit programm");
  EXPECT_EQ(menu.find("to rebuild Theory") != std::string::npos, rebuild_offered) << menu;
  EXPECT_NE(menu.find("9003"), std::string::npos) << menu;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace

namespace zelmor::driver {
namespace {

using testing::Plain;
using testing::WaitingDisplay;
using testing::WorkingDirectory;
using testing::WriteTestTheory;

TEST(VectorStart, PassesThatMakeTheFitWorseKeepTheTheoryTheyBeganWith) {
  WorkingDirectory dir("vector-worse");
  fs::copy_file(kVectors, "vectors.irv");
  // The programs stood in for: the theory program writes a theory data file, each pass rewrites
  // it, and the residuals of the start spread by 100 m, those of the saved elements by 300 m.
  auto run = std::make_shared<int>(0);
  WaitingDisplay display;
  display.run = [run](const std::string& name) {
    if (name == "Zelmor02.Exe") {
      WriteTestTheory("9003", "9003", 61400.0);
    } else if (name == "Zelmor05.Exe") {
      const double spread = (*run)++ == 0 ? 100.0 : 300.0;
      std::vector<DerivativeRecord> rows;
      for (int k = 0; k < 57 * 6; ++k) rows.push_back({61400.0, k % 2 ? spread : -spread, {}});
      WriteDerivativeFile(rows);
    } else if (name == "Zelmor06.Exe") {
      std::ofstream(PathForWriting(TheoryDataFileName("9003")), std::ios::app) << "a pass\r\n";
    }
    platform::ProgramOutcome ok;
    ok.kind = platform::ProgramOutcome::Kind::kExited;
    return ok;
  };
  Ui ui(display);
  Session session(ui);
  for (char key : {kEnter, kEnter, ' ', ' '}) display.answers.push_back(Plain(key));
  EXPECT_EQ(ChooseSatelliteFormat(session), FormatMenuOutcome::kVectorStart);
  EXPECT_EQ(display.programs.size(), 3u + 4u * 2u + 1u);
  EXPECT_NE(display.screens.find("the fit to the initial vectors failed"), std::string::npos)
      << display.screens;
  EXPECT_NE(display.screens.find("the theory data are those from before the passes"),
            std::string::npos);
  EXPECT_EQ(display.screens.find("is refused"), std::string::npos);
  // The theory is that of the first vector, as the theory program built it.
  const std::string theory = ReadFileBytes(TheoryDataFileName("9003")).value_or("");
  EXPECT_EQ(theory.find("a pass"), std::string::npos);
  EXPECT_FALSE(theory.empty());
}

}  // namespace
}  // namespace zelmor::driver
