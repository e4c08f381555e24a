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
#include "tests/driver/forecast/reference_passes.h"
#include "tests/support/scratch_directory.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;
using namespace zelmor::driver::testing;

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
      ASSERT_FALSE(passes.empty());
      const std::size_t nearest = NearestPass(passes, line.mjd);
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
