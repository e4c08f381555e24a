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
#include <sstream>
#include <thread>
#include <vector>

#include "common/files.h"
#include "scripted_display.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";
const fs::path kCase = fs::path(ZELMOR_REFERENCE_DATA) / "real" / "lageos2-2026";

using zelmor::terminal_testing::Quote;
using zelmor::terminal_testing::Shell;

// A tmux server of its own with one window of 80 x 25 running the driver. Each key waits for the
// screen it leads to, since the dialogues drop keys typed ahead.
class Terminal : public zelmor::terminal_testing::TmuxSession {
 public:
  Terminal(const fs::path& dir, const fs::path& program)
      : TmuxSession("zelmor-next-week-",
                    "cd " + Quote(dir.string()) + " && " + Quote(program.string()) + "; sleep 600",
                    {.key = 150ms, .poll = 200ms, .settle = 300ms}) {}
};

struct State {
  double position[3], velocity[3];  // m, m/s
};

// Whole seconds of UTC from MJD 0, so that a table row and a published state of the same moment
// meet exactly.
long long SecondOf(double mjd) {
  return std::llround(mjd * 86400.0);
}

long long SecondOf(int year, int month, int day, int hour, int minute, int second) {
  // Days from 1 March of year 0 by the Gregorian rule, then to MJD.
  const int y = month <= 2 ? year - 1 : year, m = month <= 2 ? month + 9 : month - 3;
  const long long days = 365LL * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 678882;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

TEST(NextWeekSession, EarthFixedStatesOfTheFittedOrbitMeetThePreciseOrbitOfTheNextWeek) {
  for (const char* program : {"Zelmor", "Zelmor02", "Zelmor03", "Zelmor04", "Zelmor05", "Zelmor06",
                              "Zelmor08", "Zelmor09", "Zelmor10"}) {
    if (!fs::exists(kBin / program)) FAIL() << program << " is not built";
  }
  if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
  if (!fs::exists(kCase / "later.txt")) FAIL() << "reference data absent";

  const fs::path dir =
      fs::temp_directory_path() / ("zelmor-next-week-" + zelmor::driver::testing::UniqueSuffix());
  fs::create_directories(dir);
  // The coefficient lists and the time tables of the project's data, none of its sample inputs.
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    if (entry.path().extension() == ".PGM")
      fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  // The case's own Earth rotation and station tables replace those of the project's data.
  for (const char* name : {"ERP.PGM", "StnDoi.Pgm", "lageos2.tle", "lageos2.obs"}) {
    fs::copy_file(kCase / name, dir / name, fs::copy_options::overwrite_existing);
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
    // The two-line set, the theory built from it.
    t.WaitFor("Satellite Format");
    t.Keys("Down Enter");
    t.WaitFor("lageos2.tle");
    t.Keys("Enter");
    t.WaitFor("number  of set of the elements");
    t.Keys("Enter");
    t.WaitFor("Any Key for continue", 600s);
    t.Keys("Enter");
    // The laser normal points imported and fitted.
    t.WaitFor("to rebuild Theory");
    t.Keys("Up Up Enter");
    t.WaitFor("observations file");
    t.Keys("Enter");
    t.WaitFor("choice of Process", 900s);
    t.Keys("Enter");
    // The theory rebuilt about the fitted orbit and fitted again.
    t.WaitFor("to rebuild Theory");
    t.Keys("Up Up Up Enter");
    t.WaitFor("Any Key for continue", 900s);
    t.Keys("Enter");
    t.WaitFor("to improve Orbit");
    t.Keys("Up Enter");
    t.WaitFor("observations file");
    t.Keys("Enter");
    // The last pass of the fit leaves the ranges within decimetres, as a full theory does.
    const std::string fitted = t.WaitFor("choice of Process", 900s);
    const std::size_t sigma = fitted.rfind("standard deviation   -");
    ASSERT_NE(sigma, std::string::npos) << fitted;
    EXPECT_LT(std::stod(fitted.substr(sigma + 22, 15)), 1.0) << fitted;
    t.Keys("Enter");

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
  // comes near the 200 m asked of the table (ten points are off by a hundred kilometres), so
  // the rows are compared only at the published moments.
  std::map<long long, State> later;
  {
    std::ifstream in(kCase / "later.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      double mjd;
      State s;
      words >> mjd >> s.position[0] >> s.position[1] >> s.position[2] >> s.velocity[0] >>
          s.velocity[1] >> s.velocity[2];
      later[SecondOf(mjd)] = s;
    }
  }
  ASSERT_GT(later.size(), 100u);

  // The bar is 1.5 times the README's figures, 104 m (median) and 122 m (worst): the orbit
  // error of the next week and the sidereal angle taken without UT1 and the pole. A fault of the
  // time scale shows as a hundred kilometres.
  constexpr double kPositionBar = 1.5 * 122.0, kMedianBar = 1.5 * 104.0;  // m
  std::ifstream afz(dir / "EfKesp01.AFZ");
  ASSERT_TRUE(afz) << "no EfKesp01.AFZ";
  int compared = 0;
  double worst = 0, worst_velocity = 0;
  std::vector<double> distances;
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
    dp = std::sqrt(dp);
    dv = std::sqrt(dv);
    EXPECT_LT(dp, kPositionBar) << line;
    // The velocity is held to the position's bar turned at the satellite's angular rate.
    EXPECT_LT(dv, kPositionBar * std::sqrt(speed / r)) << line;
    distances.push_back(dp);
    worst = std::max(worst, dp);
    worst_velocity = std::max(worst_velocity, dv);
    ++compared;
  }
  // Every whole hour above the horizon gives a row of the one-minute table.
  ASSERT_GT(compared, 30);
  std::nth_element(distances.begin(), distances.begin() + compared / 2, distances.end());
  const double median = distances[compared / 2];
  std::printf("%d rows at published moments: %.1f m median, %.1f m, %.3f m/s at most\n", compared,
              median, worst, worst_velocity);
  EXPECT_LT(median, kMedianBar);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
