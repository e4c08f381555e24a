// The culmination forecast of real satellites against the published propagator of their two-line
// sets: over the half year of a chart, one listing line for each pass that culminates high enough
// in the dark, at its culmination, with the pass's full length above 10 degrees.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/mean_element_file.h"
#include "common/satellite_number.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "driver/astro.h"
#include "driver/elements/two_line_sets.h"
#include "driver/forecast/forecast_astronomy.h"
#include "driver/forecast/forecast_chart.h"
#include "tests/driver/set_propagator.h"
#include "tests/support/scratch_directory.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;
using zelmor::testing::SetPropagator;
using zelmor::testing::Vec;

constexpr double kSecond = 1.0 / kSecondsPerDay;

double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Norm(const Vec& a) {
  return std::sqrt(Dot(a, a));
}

// Graz, on the reference ellipsoid.
Vec Station() {
  const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
  const double phi = 47.0677 * kPi / 180, lam = 15.4933 * kPi / 180, h = 540.0;
  const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
  return {(n + h) * std::cos(phi) * std::cos(lam), (n + h) * std::cos(phi) * std::sin(lam),
          (n * (1 - e2) + h) * std::sin(phi)};
}

// The sine of the Sun's altitude above the station's geocentric horizon, from the almanac's
// low-precision Sun.
double SunAltitudeSine(double mjd, const Vec& station) {
  const double n = mjd - kJ2000;
  const double l = (280.460 + 0.9856474 * n) * kPi / 180, g = (357.528 + 0.9856003 * n) * kPi / 180;
  const double lambda = l + (1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kPi / 180;
  const double eps = (23.439 - 4e-7 * n) * kPi / 180;
  const Vec sun{std::cos(lambda), std::cos(eps) * std::sin(lambda),
                std::sin(eps) * std::sin(lambda)};
  const double gmst = SetPropagator::SiderealAngle(mjd), c = std::cos(gmst), s = std::sin(gmst);
  const Vec fixed{c * sun[0] + s * sun[1], -s * sun[0] + c * sun[1], sun[2]};
  return Dot(fixed, station) / Norm(station);
}

// A pass of the reference: its culmination, the elevation there and its time above 10 degrees.
struct Pass {
  double culmination, elevation, length, sun;
  double rise, set;            ///< through 10 degrees
  double rise_rate, set_rate;  ///< of the elevation there, degrees a second
};

// Every pass between `from` and `to`, scanned every 30 s and refined by bisection: elevations
// above the station's geocentric horizon, the forecast's own measure.
std::vector<Pass> ReferencePasses(const SetPropagator& sgp4, const Vec& station_m, double from,
                                  double to) {
  const Vec station{station_m[0] / 1000, station_m[1] / 1000, station_m[2] / 1000};
  const Vec up{station[0] / Norm(station), station[1] / Norm(station), station[2] / Norm(station)};
  auto elevation = [&](double t) {
    const Vec r = sgp4.EarthFixed(t);
    const Vec d{r[0] - station[0], r[1] - station[1], r[2] - station[2]};
    return std::asin(Dot(d, up) / Norm(d)) * 180 / kPi;
  };
  auto crossing = [&](double lo, double hi, double limit) {
    const bool rising = elevation(lo) < limit;
    while (hi - lo > 0.01 * kSecond) {
      const double mid = 0.5 * (lo + hi);
      ((elevation(mid) < limit) == rising ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  };
  std::vector<Pass> passes;
  const double step = 30 * kSecond;
  double t = from, e = elevation(t);
  while (t < to) {
    // To the rise, then to the set, keeping the highest sample.
    while (t < to && e <= 0) e = elevation(t += step);
    const double rise = t;
    double best = e, best_t = t;
    while (t < to + 1 && e > 0) {
      if (e > best) best = e, best_t = t;
      e = elevation(t += step);
    }
    if (rise >= to) break;
    // The top by golden sections within a step of the best sample.
    double a = best_t - step, b = best_t + step;
    for (int i = 0; i < 60; ++i) {
      const double m1 = b - 0.618034 * (b - a), m2 = a + 0.618034 * (b - a);
      (elevation(m1) < elevation(m2) ? a : b) = elevation(m1) < elevation(m2) ? m1 : m2;
    }
    Pass p{0.5 * (a + b), elevation(0.5 * (a + b)), 0, 0, 0, 0, 0, 0};
    // A pass that culminates outside the chart is not the chart's.
    if (p.culmination < from || p.culmination >= to) continue;
    p.sun = SunAltitudeSine(p.culmination, station);
    if (p.elevation >= 10) {
      double lo = p.culmination, hi = p.culmination;
      while (elevation(lo - step) >= 10) lo -= step;
      while (elevation(hi + step) >= 10) hi += step;
      p.rise = crossing(lo - step, lo, 10);
      p.set = crossing(hi, hi + step, 10);
      p.length = (p.set - p.rise) / kSecond;
      p.rise_rate = (elevation(p.rise + kSecond) - elevation(p.rise - kSecond)) / 2;
      p.set_rate = (elevation(p.set + kSecond) - elevation(p.set - kSecond)) / 2;
    }
    passes.push_back(p);
  }
  return passes;
}

// A listing line: its time (MJD), elevation and pass length (s).
struct Line {
  double mjd, elevation, length;
};
Line ParseLine(const std::string& line) {
  const int day = std::stoi(line.substr(0, 5)), month = std::stoi(line.substr(6, 2)),
            year = std::stoi(line.substr(9, 4));
  const long a = year - (month < 3 ? 1 : 0);
  const int m = month < 3 ? month + 12 : month;
  // Days from the civil calendar: March-based years.
  const long days = 365 * a + a / 4 - a / 100 + a / 400;
  const double mjd = static_cast<double>(days) + std::floor(30.6001 * (m + 1)) + day - 679004.0;
  const double seconds = std::stod(line.substr(13, 4)) * 3600 + std::stod(line.substr(17, 3)) * 60 +
                         std::stod(line.substr(20, 3));
  return {mjd + seconds / kSecondsPerDay, std::stod(line.substr(34, 11)),
          std::stod(line.substr(64, 6)) * 60 + std::stod(line.substr(71, 2))};
}

class ForecastPasses : public zelmor::testing::ScratchFixture {
 protected:
  ForecastPasses() : ScratchFixture("zelmor-forecast-") {}
  void SetUp() override {
    ScratchFixture::SetUp();
    for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
      if (entry.path().extension() == ".PGM") fs::copy_file(entry.path(), entry.path().filename());
    }
  }
};

TEST_F(ForecastPasses, OneLinePerPassAtItsCulminationWithItsFullLength) {
  for (const char* name : {"lageos2", "etalon1", "ajisai"}) {
    SCOPED_TRACE(name);
    const std::string folder = std::string(ZELMOR_REFERENCE_DATA) + "/real/" + name + "-2026/";
    const std::vector<TwoLineSet> sets = ReadTwoLineSets(ReadTextFile(folder + name + ".tle"));
    ASSERT_EQ(sets.size(), 1u);
    // The theory of the set, as after a rebuild of a new satellite.
    WriteSatelliteNumber({0, "9100"});
    WriteMeanElementFile({ConvertNoradSet(sets[0], name).elements, 0});
    const std::string run = std::string(ZELMOR_BINARY_DIR) + "/bin/Zelmor02 >programs.log 2>&1";
    const int status = std::system(run.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << ReadTextFile("programs.log").lines[0];
    const std::optional<TheoryDataFile> data = ReadTheoryDataFile("9100");
    ASSERT_TRUE(data.has_value());
    const Vec station = Station();
    const Geodetic g = CartesianToGeodetic(station[0], station[1], station[2]);
    // The set's drag enters the two models differently: the theory drifts by the set's first
    // derivative of the mean motion, the propagator by its ballistic term, and the two disagree
    // by up to a minute and more over the half year (Ajisai). Both are left out, so that what is
    // compared is the forecast's search and not the set.
    ForecastTheory theory = ForecastTheory::From(*data);
    theory.drift = 0;
    const ForecastSetting setting{ForecastSky(theory, station[0], station[1], station[2]),
                                  g.longitude, "GRAZ"};
    platform::Canvas canvas;
    const double start = ChartStartFor(theory.epoch, g.longitude);
    const ChartResult chart = DrawForecastChart(canvas, setting, start);

    const SetPropagator sgp4(sets[0].line1, sets[0].line2, false);
    const std::vector<Pass> passes = ReferencePasses(sgp4, station, start + 1, chart.end);
    // The two models meet the limits of the listing a little apart: passes culminating within
    // their difference of 10 degrees, or with the Sun within it of its limit, may be listed or not.
    constexpr double kElevationMargin = 0.3, kSunMargin = 0.004;
    auto listed = [](const Pass& p) { return p.elevation >= 10 && p.sun < -0.018; };
    auto borderline = [&](const Pass& p) {
      return std::fabs(p.elevation - 10) < kElevationMargin ||
             std::fabs(p.sun + 0.018) < kSunMargin;
    };
    std::vector<int> lines_of(passes.size(), 0);
    double worst_time = 0, worst_length = 0, worst_raw_length = 0;
    int expected = 0;
    for (const Pass& p : passes) expected += listed(p) && !borderline(p);
    for (const std::string& text : chart.listing) {
      const Line line = ParseLine(text);
      std::size_t nearest = 0;
      for (std::size_t i = 1; i < passes.size(); ++i) {
        if (std::fabs(passes[i].culmination - line.mjd) <
            std::fabs(passes[nearest].culmination - line.mjd))
          nearest = i;
      }
      ASSERT_FALSE(passes.empty());
      const Pass& p = passes[nearest];
      const double off = std::fabs(p.culmination - line.mjd) / kSecond;
      EXPECT_LT(off, 60.0) << text;
      EXPECT_TRUE(listed(p) || borderline(p)) << text << ": the pass culminates at " << p.elevation;
      ++lines_of[nearest];
      if (off < 60) {
        worst_time = std::max(worst_time, off);
        // Where the two models differ in elevation at a crossing of 10 degrees, the forecast's
        // crossing lies the time that difference takes away: a slow satellite that culminates
        // near 10 degrees gets minutes from hundredths of a degree.
        const double apart = std::fabs(setting.sky.Elevation(p.rise) - 10) / p.rise_rate +
                             std::fabs(setting.sky.Elevation(p.set) - 10) / -p.set_rate;
        EXPECT_NEAR(line.length, p.length, 60.0 + apart) << text;
        worst_length = std::max(worst_length, std::fabs(line.length - p.length) - apart);
        worst_raw_length = std::max(worst_raw_length, std::fabs(line.length - p.length));
      }
    }
    int missing = 0, doubled = 0;
    for (std::size_t i = 0; i < passes.size(); ++i) {
      doubled += lines_of[i] > 1;
      if (listed(passes[i]) && !borderline(passes[i]) && lines_of[i] == 0) {
        ++missing;
        ADD_FAILURE() << "no line for the pass culminating at " << passes[i].culmination << " at "
                      << passes[i].elevation << " degrees, the Sun's altitude sine "
                      << passes[i].sun;
      }
      EXPECT_LE(lines_of[i], 1) << "pass at " << passes[i].culmination;
    }
    std::printf(
        "%s: %zu lines for %d passes listed by the reference; %d missing, %d passes listed "
        "twice; times within %.0f s, lengths within %.0f s (%.0f s beyond the models' "
        "difference)\n",
        name, chart.listing.size(), expected, missing, doubled, worst_time, worst_raw_length,
        worst_length);
  }
}

// The propagator itself against the precise orbit of the days after each set.
TEST(SetPropagator, FollowsThePreciseOrbitsToAKilometre) {
  for (const char* name : {"lageos2", "etalon1", "ajisai"}) {
    const std::string folder = std::string(ZELMOR_REFERENCE_DATA) + "/real/" + name + "-2026/";
    const std::vector<TwoLineSet> sets = ReadTwoLineSets(ReadTextFile(folder + name + ".tle"));
    const SetPropagator sgp4(sets[0].line1, sets[0].line2);
    std::ifstream in(folder + "orbit.txt");
    double sum = 0;
    long n = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      double t, x, y, z;
      fields >> t >> x >> y >> z;
      const Vec r = sgp4.EarthFixed(t);
      sum += std::pow(r[0] - x / 1000, 2) + std::pow(r[1] - y / 1000, 2) +
             std::pow(r[2] - z / 1000, 2);
      ++n;
    }
    ASSERT_GT(n, 100);
    const double rms = std::sqrt(sum / n);
    std::printf("%s: SGP4 %.2f km RMS from the precise orbit\n", name, rms);
    EXPECT_LT(rms, 1.5) << name;
  }
}

}  // namespace
}  // namespace zelmor::driver
