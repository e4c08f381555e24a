// The golden replay of the whole chain, byte for byte: the samples of data/ through the real driver
// along the README's walk-through, five simulated orbits from their vectors, a laser-ranged and a
// photographed satellite, each program run in turn in a working directory of its own. Every file
// a step writes and every console output is held against the case's manifest in manifests/.
// Nothing is masked: no output holds the day or the hour of its run, since the ephemeris dates
// follow from the epochs and the requests, and no program writes a time of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/earth_rotation.h"
#include "common/ephemeris_request.h"
#include "common/iteration_files.h"
#include "common/mean_element_file.h"
#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "driver/elements/element_sets.h"
#include "driver/elements/initial_vectors.h"
#include "driver/elements/two_line_sets.h"
#include "driver/observations/observation_import.h"
#include "driver/satellite_files.h"
#include "replay.h"
#include "tests/driver/tmux_session.h"

namespace zelmor::golden {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kData = fs::path(ZELMOR_SOURCE_DIR) / "data";
const fs::path kReference = ZELMOR_REFERENCE_DATA;

TEST(Fnv1a64, GivesThePublishedValues) {
  EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ULL);
}

// --- The computing programs run directly ------------------------------------------------------

// The coefficient lists and the time-offset table of data/; the tesseral list left out on request.
void CopyLists(bool tesseral = true) {
  for (const auto& entry : fs::directory_iterator(kData)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".PGM" || (!tesseral && name == "TES.PGM")) continue;
    fs::copy_file(entry.path(), name);
  }
}

void CopyFrom(const fs::path& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    ASSERT_TRUE(fs::exists(folder / name)) << folder / name;
    fs::copy_file(folder / name, name, fs::copy_options::overwrite_existing);
  }
}

// Four passes of the improvement, as the driver runs them.
void FourPasses(Replay& replay) {
  for (int pass = 1; pass <= 4; ++pass) {
    WriteIterationRequest(pass);
    replay.Run("Zelmor05");
    replay.Run("Zelmor06");
  }
}

// The accuracy of the six elements and the acceleration, then what the driver removes after an
// improvement.
void AccuracyAndCleanUp(Replay& replay) {
  WriteParameterSelection({1, 1, 1, 1, 1, 1, 1, 0});
  replay.Run("Zelmor07");
  for (const char* name : {"Derv.tmp", "Iter.tmp", "Iter.Sar", "irvsdata.tmp", "Zelmor07.Tmp"})
    fs::remove(name);
  replay.Record("cleaned-up");
}

// The satellite's start from the first vector of a file, with every vector of it as observation,
// and the fit to them; `elements` replaces the converted mean elements where it is given.
void StartFromVectors(Replay& replay, const std::string& file, const fs::path& elements = {}) {
  const std::vector<driver::VectorPair> pairs = driver::CollectVectorPairs(ReadTextFile(file));
  ASSERT_FALSE(pairs.empty()) << file;
  const driver::VectorStart start =
      driver::ConvertInitialVectors(pairs.front(), driver::PairsOfFirstSatellite(pairs), 99.0,
                                    EarthRotationTable::Read(TimeOffsetTable::Read()));
  if (elements.empty()) {
    WriteMeanElementFile({start.elements, 0});
  } else {
    fs::copy_file(elements, kMeanElementFileName, fs::copy_options::overwrite_existing);
  }
  WriteSatelliteNumber({-1, start.code});
  WriteObservationFile("irvsdata.tmp", start.records);
  for (const char* program : {"Zelmor02", "Zelmor03", "Zelmor04"}) replay.Run(program);
  FourPasses(replay);
}

// The observations of a station's file imported as the driver imports them, their short-periodic
// differences and four passes.
void ImportAndImprove(Replay& replay, const std::string& file) {
  const std::string code = ReadSatelliteNumber(0).code;
  const driver::ImportResult imported =
      driver::ImportObservationFile(ReadTextFile(file), TimeOffsetTable::Read(), 0, {});
  ASSERT_FALSE(imported.records.empty()) << file;
  WriteObservationFile(SatelliteFileName("SObs", code, ".sap"), imported.records);
  WriteSatelliteNumber({imported.kind, code});
  replay.Record("import-" + file);
  replay.Run("Zelmor04");
  FourPasses(replay);
}

// The full theory built again from the improved elements, as the driver's rebuild does.
void Rebuild(Replay& replay) {
  const std::string code = ReadSatelliteNumber(0).code;
  const std::optional<TheoryDataFile> data = ReadTheoryDataFile(code);
  ASSERT_TRUE(data) << code;
  WriteMeanElementFile({driver::ElementsOfTheory(*data), 0});
  replay.Run("Zelmor02");
  replay.Run("Zelmor03");
}

struct Station {
  int number;
  const char* name;
  double x, y, z;  // m
  SexagesimalAngle latitude, longitude;
  double height;  // m
};

// Graz: the coordinates of data/'s station file and the geodetic values the driver derives from
// them.
const Station kGraz{
    7839,   "Graz", 4194426.0, 1162694.0, 4647247.0, {'+', 47, 4, 1.709}, {'+', 1, 1, 58.407},
    532.214};

struct Ephemeris {
  CalendarDay start, end;
  int step, minimum_altitude;
  char condition;
  int build_switch;
};

// The prognosis and the tables of one request.
void EphemerisTables(Replay& replay, const Station& s, const Ephemeris& e) {
  EphemerisRequest r;
  r.station_number = s.number;
  r.station_name = s.name;
  r.x = s.x;
  r.y = s.y;
  r.z = s.z;
  r.latitude = s.latitude;
  r.longitude = s.longitude;
  r.height = s.height;
  r.start = e.start;
  r.end = e.end;
  r.step_seconds = e.step;
  r.minimum_altitude = e.minimum_altitude;
  r.condition = e.condition;
  r.build_switch = e.build_switch;
  r.pointing_name = "EfKesp01.AFU";
  r.protocol_name = "SatVux01.Eph";
  r.ephemeris_name = "SatOrb01.Eph";
  WriteEphemerisRequest(r);
  for (const char* program : {"Zelmor08", "Zelmor09", "Zelmor10"}) replay.Run(program);
}

// A simulated orbit: the theory from its rough mean elements, the fit to its vectors, the
// accuracy, and the tables of Graz for days within the orbit.
void SimulatedCase(const std::string& name, bool tesseral, const Ephemeris& ephemeris) {
  const fs::path folder = kReference / "simulated" / name;
  ASSERT_TRUE(fs::exists(folder / "vectors.irv")) << folder;
  Replay replay("simulated-" + name);
  CopyLists(tesseral);
  CopyFrom(folder, {"vectors.irv"});
  replay.Record("inputs");
  StartFromVectors(replay, "vectors.irv", folder / "ElmSao.Tmp");
  AccuracyAndCleanUp(replay);
  EphemerisTables(replay, kGraz, ephemeris);
  replay.Finish();
}

TEST(Golden, SimulatedMedium) {
  SimulatedCase("medium", true, {{27, 12, 2026}, {29, 12, 2026}, 60, 10, 'D', 0});
}

TEST(Golden, SimulatedLow) {
  SimulatedCase("low", true, {{27, 12, 2026}, {29, 12, 2026}, 30, 20, 'N', 1});
}

TEST(Golden, SimulatedEccentric) {
  SimulatedCase("eccentric", true, {{27, 12, 2026}, {30, 12, 2026}, 120, 0, 'D', 0});
}

TEST(Golden, SimulatedSynchronous) {
  SimulatedCase("synchronous", true, {{27, 12, 2026}, {29, 12, 2026}, 600, 0, 'D', 1});
}

TEST(Golden, SimulatedElongated) {
  SimulatedCase("elongated", false, {{27, 12, 2026}, {30, 12, 2026}, 300, 5, 'D', 0});
}

// LAGEOS 2 in 2026 as the README's table of real laser ranges has it: the first theory from the
// two-line set, the normal points, a rebuild and a second fit; then the tables of the next week.
TEST(Golden, LaserLageos2) {
  const fs::path folder = kReference / "real" / "lageos2-2026";
  ASSERT_TRUE(fs::exists(folder / "lageos2.obs")) << folder;
  Replay replay("lageos2-2026");
  CopyLists();
  CopyFrom(folder, {"ERP.PGM", "StnDoi.Pgm", "lageos2.tle", "lageos2.obs"});
  replay.Record("inputs");
  const std::vector<driver::TwoLineSet> sets = driver::ReadTwoLineSets(ReadTextFile("lageos2.tle"));
  ASSERT_EQ(sets.size(), 1u);
  const driver::ConvertedSet set = driver::ConvertNoradSet(sets.front(), "lageos2.tle");
  WriteSatelliteNumber({0, driver::SatelliteCodeFromName(set.elements.name)});
  WriteMeanElementFile({set.elements, 1});
  replay.Run("Zelmor02");
  replay.Run("Zelmor03");
  ImportAndImprove(replay, "lageos2.obs");
  Rebuild(replay);
  replay.Run("Zelmor04");
  FourPasses(replay);
  AccuracyAndCleanUp(replay);
  EphemerisTables(replay, kGraz, {{3, 5, 2026}, {5, 5, 2026}, 60, 20, 'D', 0});
  replay.Finish();
}

// The GPS satellite photographed in 2020: started from its vectors, then fitted to its positions,
// and the tables of its observing station for the next days.
TEST(Golden, PhotographicGps28) {
  const fs::path folder = kReference / "real" / "gps28-optical-2020";
  ASSERT_TRUE(fs::exists(folder / "gps28.obs")) << folder;
  Replay replay("gps28-optical-2020");
  CopyLists();
  CopyFrom(folder, {"ERP.PGM", "StatAD.Pgm", "gps28.irv", "gps28.obs"});
  replay.Record("inputs");
  StartFromVectors(replay, "gps28.irv");
  fs::remove("irvsdata.tmp");
  ImportAndImprove(replay, "gps28.obs");
  AccuracyAndCleanUp(replay);
  const Station nm_skies{9001,
                         "NM Skies",
                         -1435648.460,
                         -5166430.622,
                         3446145.420,
                         {'+', 32, 54, 11.002},
                         {'+', 16, 57, 52.907},
                         2225.04};
  EphemerisTables(replay, nm_skies, {{18, 9, 2020}, {19, 9, 2020}, 120, 15, 'N', 1});
  replay.Finish();
}

// --- The driver along the README's walk-through -------------------------------------------------

class Terminal : public terminal_testing::TmuxSession {
 public:
  Terminal(const fs::path& work, const fs::path& aside)
      : TmuxSession(
            "zelmor-golden-",
            "cd " + terminal_testing::Quote(work.string()) + " && " +
                terminal_testing::Quote((fs::path(ZELMOR_BINARY_DIR) / "bin" / "Zelmor").string()) +
                "; echo EXIT=$? > " + terminal_testing::Quote((aside / "exit-code").string()) +
                "; sleep 600",
            {.key = 150ms, .poll = 100ms, .settle = 200ms}) {}

  // The screen once it shows `text` and has stopped changing.
  std::string Settled(const std::string& text, std::chrono::seconds limit) {
    std::string screen = WaitFor(text, limit);
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(300ms);
      std::string again = Screen();
      if (again == screen) break;
      screen = std::move(again);
    }
    return screen;
  }
};

TEST(Golden, SamplesThroughTheDriver) {
  if (terminal_testing::Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
  Replay replay("driver-walk-through");
  for (const auto& entry : fs::directory_iterator(kData)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), entry.path().filename());
  }
  replay.Record("inputs");
  Terminal t(replay.dir(), replay.aside());
  // Each step: the keys, the text its screen shows when it is done, and how long it may take.
  struct Step {
    const char* label;
    const char* keys;
    const char* awaited;
    std::chrono::seconds limit = 30s;
  };
  const Step steps[] = {
      {"format-menu", "", "Satellite Format"},
      {"norad-file", "Down Enter", "sample.tle"},
      {"norad-set", "Enter", "number  of set of the elements is    1"},
      {"first-theory", "Enter", "Any Key for continue", 300s},
      {"main-menu", "Space", "to new Satellite"},
      {"laser-file", "Up Enter", "laser.obs"},
      {"laser-improvement", "Enter", "choice of Process", 300s},
      {"continue", "Enter", "to new Satellite"},
      {"rebuild", "Up Up Up Enter", "Any Key for continue", 300s},
      {"full-theory-menu", "Space", "to new Satellite"},
      {"laser-file-again", "Up Enter", "laser.obs"},
      {"laser-improvement-again", "Enter", "choice of Process", 300s},
      {"continue", "Enter", "to new Satellite"},
      {"station", "Enter", "choice of Station"},
      {"interval", "Enter", "choice of interval"},
      {"end-day", "Enter", "03.01.2027"},
      {"step", "Enter", "step for ephemeris"},
      {"minimum-altitude", "Enter", "minimum altitude"},
      {"condition", "Enter", "visibility condition"},
      {"ephemeris", "Enter", "Any Key for continue", 300s},
      {"viewer", "Space", "file EfKesp01.AFU"},
      {"back", "q", "to new Satellite"},
      {"photo-file", "Up Enter", "photo.obs"},
      {"photo-improvement", "Down Enter", "optical Obser", 300s},
      {"continue", "Enter", "to new Satellite"},
  };
  try {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.label);
      t.Keys(step.keys);
      replay.Record(step.label, {{"(screen)", t.Settled(step.awaited, step.limit)}});
    }
  } catch (const std::runtime_error&) {
    replay.Finish();
    return;  // the step that did not come is the test's failure
  }
  t.Keys("x");
  const fs::path exit_code = replay.aside() / "exit-code";
  for (int i = 0; i < 100 && !fs::exists(exit_code); ++i) std::this_thread::sleep_for(100ms);
  std::ifstream in(exit_code);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "EXIT=0");
  replay.Record("exit");
  replay.Finish();
}

}  // namespace
}  // namespace zelmor::golden
