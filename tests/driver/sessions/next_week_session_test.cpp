// The real driver and the real computing programs on a laser-ranged satellite: a theory from its
// two-line set, fitted to the laser normal points, rebuilt and fitted again, and then the pointing
// ephemeris of the following week, whose Earth-fixed states are held against an independent
// precise orbit of that week and whose table the viewer shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "common/earth_rotation.h"
#include "common/files.h"
#include "common/time.h"
#include "common/units.h"
#include "driver/observations/observation_import.h"
#include "ephemlib/approximation_file.h"
#include "tests/driver/scripted_display.h"
#include "tests/driver/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";

using zelmor::terminal_testing::Quote;
using zelmor::terminal_testing::Shell;

class Terminal : public zelmor::terminal_testing::DriverTerminal {
 public:
  Terminal(const fs::path& dir, const fs::path& program)
      : DriverTerminal("zelmor-next-week-", dir, program) {}
};

struct State {
  double position[3], velocity[3];  // m, m/s
};

// Whole seconds of UTC from MJD 0, so that a table row and a published state of the same moment
// meet exactly.
long long SecondOf(double mjd) {
  return std::llround(mjd * zelmor::kSecondsPerDay);
}

long long SecondOf(int year, int month, int day, int hour, int minute, int second) {
  // Days from 1 March of year 0 by the Gregorian rule, then to MJD.
  const int y = month <= 2 ? year - 1 : year, m = month <= 2 ? month + 9 : month - 3;
  const long long days = 365LL * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 678882;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

// One laser satellite of the reference data taken through the driver as an operator takes it.
struct Case {
  const char* folder;
  const char* stem;      // of its two-line set and its ranges
  double erp_last = 0;   // the Earth rotation table cut after this date, when not 0
  double sigma_bar;      // m, of the last fit
  double table_bar = 0;  // m, RMS of the table rows from the precise orbit, when not 0
};

// The published states of a week, keyed by their second of UTC.
std::map<long long, State> PublishedStates(const fs::path& file) {
  std::map<long long, State> states;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    double mjd;
    State s;
    words >> mjd >> s.position[0] >> s.position[1] >> s.position[2] >> s.velocity[0] >>
        s.velocity[1] >> s.velocity[2];
    states[SecondOf(mjd)] = s;
  }
  return states;
}

// The distance of the fitted orbit itself from the precise one, in the theory's frame: the
// approximation file's positions against the published states turned into that frame as the
// import turns a station.
double OrbitRms(const fs::path& dir, const std::map<long long, State>& later,
                const std::vector<long long>& seconds) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  std::optional<zelmor::ephemlib::ApproximationFile> file;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("SApp", 0) == 0) file = zelmor::ephemlib::ReadApproximationFile(name);
  }
  const zelmor::TimeOffsetTable offsets = zelmor::TimeOffsetTable::Read();
  std::vector<zelmor::driver::ImportedObservation> points;
  for (long long second : seconds) {
    zelmor::driver::ImportedObservation o;
    o.universal_time = o.record.time = second / zelmor::kSecondsPerDay;
    const State& truth = later.at(second);
    o.record.station = {truth.position[0], truth.position[1], truth.position[2]};
    points.push_back(o);
  }
  const auto turned =
      zelmor::driver::StoreObservations(points, zelmor::EarthRotationTable::Read(offsets)).records;
  fs::current_path(old);
  if (!file || turned.size() != seconds.size()) return 1e9;
  double sum = 0;
  for (const auto& r : turned) {
    const zelmor::TheoryTime t = offsets.ToTheory(zelmor::UniversalTime{r.time});
    for (const auto& block : file->blocks) {
      if (!block.Contains(t)) continue;
      const auto p = block.Position(t);
      for (int k = 0; k < 3; ++k) sum += std::pow(p[k] * 1000 - r.station[k], 2);
      break;
    }
  }
  return std::sqrt(sum / static_cast<double>(seconds.size()));
}

class NextWeekSession : public ::testing::TestWithParam<Case> {};

TEST_P(NextWeekSession, EarthFixedStatesOfTheFittedOrbitMeetThePreciseOrbitOfTheNextWeek) {
  const Case& c = GetParam();
  const fs::path kCase = fs::path(ZELMOR_REFERENCE_DATA) / "real" / c.folder;
  const std::string tle = std::string(c.stem) + ".tle", obs = std::string(c.stem) + ".obs";
  for (const char* program : {"Zelmor", "Zelmor02", "Zelmor03", "Zelmor04", "Zelmor05", "Zelmor06",
                              "Zelmor08", "Zelmor09", "Zelmor10"}) {
    if (!fs::exists(kBin / program)) FAIL() << program << " is not built";
  }
  if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
  if (!fs::exists(kCase / "later.txt")) FAIL() << "reference data absent";

  // The coefficient lists and the time tables of the project's data, none of its sample inputs;
  // the case's own Earth rotation and station tables replace those of the project's data.
  const zelmor::terminal_testing::RealCaseDirectory scratch(
      "zelmor-next-week-", kCase,
      {{"ERP.PGM", "ERP.PGM"}, {"StnDoi.Pgm", "StnDoi.Pgm"}, {tle, tle}, {obs, obs}});
  const fs::path& dir = scratch.path();
  if (c.erp_last != 0) {
    std::ifstream in(kCase / "ERP.PGM");
    std::ofstream out(dir / "ERP.PGM", std::ios::trunc);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      double mjd = 0;
      if (!(words >> mjd) || mjd <= c.erp_last) out << line << "\n";
    }
  }
  // The station of the ephemeris: Herstmonceux, at the coordinates the ranges were taken with.
  {
    std::ifstream in(kCase / "StnDoi.Pgm");
    std::string line, x, y, z;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string number;
      if (words >> number && number == "7840") words >> x >> y >> z;
    }
    ASSERT_FALSE(z.empty()) << "no station 7840 in StnDoi.Pgm";
    std::ofstream(dir / "StatAD.Pgm") << "  station coordinates in metres\r\n   7840  " << x << "  "
                                      << y << "  " << z << " 0  Herstmonceux   0  0  0\r\n";
  }

  {
    Terminal t(dir, kBin / "Zelmor");
    // The last pass of the fit leaves the ranges within decimetres, as a full theory does.
    const std::string fitted = zelmor::terminal_testing::FitRangesFromTwoLineSet(t, tle).full;
    const double deviation = zelmor::terminal_testing::ShownSigma(fitted);
    std::printf("%s: standard deviation %.3f m\n", c.folder, deviation);
    EXPECT_LT(deviation, c.sigma_bar) << fitted;
    t.Keys("Enter");
    if (c.table_bar == 0) return;

    // The ephemeris from 3 to 10 May 2026, every minute, from the horizon, day and night.
    t.WaitFor("to improve Orbit");
    t.Keys("Enter");
    t.WaitFor("choice of Station");
    t.Keys("Enter");
    t.WaitFor("choice of interval");
    t.Type("03052026");
    t.Keys("Enter");
    t.WaitFor("end Day Month Year");
    t.Type("10052026");
    t.Keys("Enter");
    t.WaitFor("step for ephemeris");
    t.Keys("Up Enter");
    t.WaitFor("minimum altitude");
    t.Keys("Up Up Up Up Up Enter");
    t.WaitFor("visibility condition");
    t.Keys("Enter");
    t.WaitFor("Any Key for continue", 600s);
    t.Keys("Space");
    const std::string viewer = t.WaitFor("file EfKesp01.AFU");
    EXPECT_NE(viewer.find("Middle Elements of Orbit"), std::string::npos) << viewer;
  }

  // The published states are hourly. Against a period of 3.8 hours no interpolation of them
  // comes near the metres asked of the table, so the rows are compared only at the published
  // moments.
  const std::map<long long, State> later = PublishedStates(kCase / "later.txt");
  ASSERT_GT(later.size(), 100u);

  // Beyond the bar: a fault of the Earth's orientation shows as tens of metres (UT1 and the
  // pole), of the time scale as a hundred kilometres.
  std::ifstream afz(dir / "EfKesp01.AFZ");
  ASSERT_TRUE(afz) << "no EfKesp01.AFZ";
  std::vector<long long> compared;
  double worst = 0, worst_velocity = 0, sum = 0, sum_velocity = 0, rate = 0;
  for (std::string line; std::getline(afz, line);) {
    std::istringstream words(line);
    int y, mo, d, h, mi, s;
    double p[3], v[3];
    if (!(words >> y >> mo >> d >> h >> mi >> s >> p[0] >> p[1] >> p[2] >> v[0] >> v[1] >> v[2]))
      continue;
    const auto found = later.find(SecondOf(y, mo, d, h, mi, s));
    if (found == later.end()) continue;
    const State& truth = found->second;
    double dp = 0, dv = 0, r = 0, speed = 0;
    for (int k = 0; k < 3; ++k) {
      dp += std::pow(p[k] * 1000 - truth.position[k], 2);
      dv += std::pow(v[k] * 1000 - truth.velocity[k], 2);
      r += truth.position[k] * truth.position[k];
      speed += truth.velocity[k] * truth.velocity[k];
    }
    sum += dp;
    sum_velocity += dv;
    rate = std::sqrt(speed / r);
    worst = std::max(worst, std::sqrt(dp));
    worst_velocity = std::max(worst_velocity, std::sqrt(dv));
    compared.push_back(found->first);
  }
  // Every whole hour above the horizon gives a row of the one-minute table.
  ASSERT_GT(compared.size(), 30u);
  const double n = static_cast<double>(compared.size());
  const double rms = std::sqrt(sum / n), rms_velocity = std::sqrt(sum_velocity / n);
  const double orbit = OrbitRms(dir, later, compared);
  std::printf(
      "%s: %zu rows at published moments: %.1f m RMS (the orbit itself %.1f m), %.1f m "
      "and %.4f m/s at most\n",
      c.folder, compared.size(), rms, orbit, worst, worst_velocity);
  EXPECT_LT(rms, c.table_bar);
  // The tables turn the orbit into the Earth's frame as the import turned the stations out of
  // it: they add nothing to the orbit's own error.
  EXPECT_LT(rms, orbit + 2.0);
  // The velocity error of an orbit reaches twice its position error turned at the satellite's
  // angular rate; the rows print the velocity to 1 mm/s.
  EXPECT_LT(rms_velocity, 2.0 * (orbit + 2.0) * rate + 0.001);
}

INSTANTIATE_TEST_SUITE_P(
    Laser, NextWeekSession,
    ::testing::Values(Case{"lageos2-2026", "lageos2", 0, 0.35, 1.5 * 1.0},
                      // The Earth rotation table ends on 27 April, five days before the last
                      // range: its values held, the fit stays within a decimetre (0.099 m
                      // against 0.063 m; they dropped to nothing three days after the last line
                      // and gave 4.2 m).
                      Case{"lageos2-2026", "lageos2", 61157.0, 0.35},
                      Case{"lageos1-2026", "lageos1", 0, 0.35, 1.5 * 1.1}),
    [](const ::testing::TestParamInfo<Case>& param) {
      return std::string(param.param.stem) +
             (param.param.erp_last != 0 ? "ShortEarthRotation" : "");
    });

}  // namespace
