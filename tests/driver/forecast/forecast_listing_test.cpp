// The numbers of the forecast listing against the tests' own propagator of the two-line sets: the
// time of each culmination, the direction and the range printed with it, and, for a decaying
// satellite, the drift of the mean motion over the half year.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/mean_element_file.h"
#include "common/satellite_number.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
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

class ForecastListing : public zelmor::testing::ScratchFixture {
 protected:
  ForecastListing() : ScratchFixture("zelmor-listing-") {}
  void SetUp() override {
    ScratchFixture::SetUp();
    for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
      if (entry.path().extension() == ".PGM") fs::copy_file(entry.path(), entry.path().filename());
    }
  }

  struct Forecast {
    ForecastSetting setting;
    double start = 0;
    ChartResult chart;
  };
  // The listing of the half year from Graz for the theory of a set, as after a rebuild of a new
  // satellite; without the set's drift unless `with_drift`.
  static std::optional<Forecast> ForecastOf(const TwoLineSet& set, bool with_drift) {
    WriteSatelliteNumber({0, "9100"});
    WriteMeanElementFile({ConvertNoradSet(set, "set.tle").elements, 0});
    const std::string run = std::string(ZELMOR_BINARY_DIR) + "/bin/Zelmor02 >programs.log 2>&1";
    const int status = std::system(run.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << ReadTextFile("programs.log").lines[0];
    const std::optional<TheoryDataFile> data = ReadTheoryDataFile("9100");
    EXPECT_TRUE(data.has_value());
    if (!data) return std::nullopt;
    const Vec station = Station();
    const Geodetic g = CartesianToGeodetic(station[0], station[1], station[2]);
    ForecastTheory theory = ForecastTheory::From(*data);
    if (!with_drift) theory.drift = 0;
    Forecast f{{ForecastSky(theory, station[0], station[1], station[2]), g.longitude, "GRAZ"},
               ChartStartFor(theory.epoch, g.longitude),
               {}};
    platform::Canvas canvas;
    f.chart = DrawForecastChart(canvas, f.setting, f.start);
    return f;
  }

  // How the listing's lines lie from the passes of the propagator: the culmination times, and the
  // direction and range at each line's own time.
  struct Offsets {
    int lines = 0;
    double mean_time = 0, worst_time = 0;    ///< s, line minus reference
    double mean_range = 0, worst_range = 0;  ///< km
    double mean_sky = 0, worst_sky = 0;      ///< degrees on the sky
  };
  static Offsets OffsetsOf(const Forecast& f, const SetPropagator& sgp4) {
    const Vec station = Station();
    const std::vector<Pass> passes = ReferencePasses(sgp4, station, f.start + 1, f.chart.end);
    Offsets o;
    if (passes.empty()) return o;
    for (const std::string& text : f.chart.listing) {
      const Line line = ParseLine(text);
      const Pass& p = passes[NearestPass(passes, line.mjd)];
      const double dt = (line.mjd - p.culmination) / kSecond;
      const Direction seen = SeenFrom(sgp4, station, line.mjd);
      const double dr = line.direction.range - seen.range;
      const double sky = Separation(line.direction, seen);
      ++o.lines;
      o.mean_time += dt;
      o.mean_range += dr;
      o.mean_sky += sky;
      o.worst_time = std::max(o.worst_time, std::fabs(dt));
      o.worst_range = std::max(o.worst_range, std::fabs(dr));
      o.worst_sky = std::max(o.worst_sky, sky);
    }
    o.mean_time /= o.lines;
    o.mean_range /= o.lines;
    o.mean_sky /= o.lines;
    return o;
  }

  // The bars of a listing against the propagator. The forecast takes the secular part of its
  // theory alone, so the lines lie from the propagator by the short-periodic terms: hundreds of
  // metres and some hundredths of a degree for LAGEOS 2, up to ten kilometres and a degree for
  // the low satellites, seen from as near as their height. Those wobble from pass to pass; a fault
  // that moves every line alike moves the mean.
  static void ExpectWithinBars(const char* name, const Offsets& o) {
    std::printf(
        "%s: %d lines; time %+.1f s mean, %.1f s worst; sky %.3f deg mean, %.3f worst; range "
        "%+.2f km mean, %.2f worst\n",
        name, o.lines, o.mean_time, o.worst_time, o.mean_sky, o.worst_sky, o.mean_range,
        o.worst_range);
    EXPECT_GT(o.lines, 300);
    EXPECT_LT(std::fabs(o.mean_time), 3.0);
    EXPECT_LT(o.worst_time, 10.0);
    EXPECT_LT(o.mean_sky, 0.75);
    EXPECT_LT(o.worst_sky, 1.5);
    EXPECT_LT(std::fabs(o.mean_range), 0.75);
    EXPECT_LT(o.worst_range, 12.0);
  }
};

// Etalon 1 is left out: for a satellite that slow the two models' hundredths of a degree take
// tens of seconds at the culmination, which the chart's own test holds.
TEST_F(ForecastListing, TimesDirectionsAndRangesAreThoseOfThePropagator) {
  for (const char* name : {"lageos2", "ajisai", "stella"}) {
    SCOPED_TRACE(name);
    const std::string folder = std::string(ZELMOR_REFERENCE_DATA) + "/real/" + name + "-2026/";
    const std::vector<TwoLineSet> sets = ReadTwoLineSets(ReadTextFile(folder + name + ".tle"));
    ASSERT_EQ(sets.size(), 1u);
    // The set's drag enters the two models differently (see the chart's test): both without it.
    const std::optional<Forecast> f = ForecastOf(sets[0], false);
    ASSERT_TRUE(f.has_value());
    ExpectWithinBars(name, OffsetsOf(*f, SetPropagator(sets[0].line1, sets[0].line2, false)));
  }
}

// A two-line line with its checksum made anew.
std::string WithChecksum(std::string line) {
  int sum = 0;
  for (std::size_t k = 0; k < 68; ++k) {
    if (line[k] >= '0' && line[k] <= '9') sum += line[k] - '0';
    if (line[k] == '-') ++sum;
  }
  line[68] = static_cast<char>('0' + sum % 10);
  return line;
}

// The angle (rad) the satellite of `a` is ahead of that of `b` along its orbit at `mjd`.
double AlongTrackLead(const SetPropagator& a, const SetPropagator& b, double mjd) {
  const Vec r1 = a.Position(mjd), r2 = b.Position(mjd);
  const SetPropagator::State s = b.At((mjd - b.epoch_mjd()) * 1440);
  const Vec h{s.r[1] * s.v[2] - s.r[2] * s.v[1], s.r[2] * s.v[0] - s.r[0] * s.v[2],
              s.r[0] * s.v[1] - s.r[1] * s.v[0]};
  const Vec c{r2[1] * r1[2] - r2[2] * r1[1], r2[2] * r1[0] - r2[0] * r1[2],
              r2[0] * r1[1] - r2[1] * r1[0]};
  return std::atan2(Dot(c, h) / Norm(h), Dot(r1, r2));
}

// Stella's set with a drag term a hundred times its own: over the half year the propagator's
// satellite runs a radian ahead of the one without drag, a quarter of an hour at the culminations.
// The set is given the rate of the mean motion that goes with that term, taken from the
// propagator: the coefficient of the square of the time in its lead.
TEST_F(ForecastListing, ADecayingSatelliteDriftsAsThePropagatorWithItsDrag) {
  const std::string folder = std::string(ZELMOR_REFERENCE_DATA) + "/real/stella-2026/";
  TwoLineSet set = ReadTwoLineSets(ReadTextFile(folder + "stella.tle"))[0];
  set.line1.replace(53, 8, " 20000-3");
  const SetPropagator drag(set.line1, set.line2), free(set.line1, set.line2, false);
  double k = 0, weight = 0;
  for (double t = 10; t <= 190; t += 10) {
    k += AlongTrackLead(drag, free, drag.epoch_mjd() + t) * t * t;
    weight += t * t * t * t;
  }
  k /= weight;  // rad/day^2
  ASSERT_GT(k * 180 * 180, 0.9);
  // Half the rate of the mean motion in revolutions a day squared, columns 34-43.
  char field[16];
  std::snprintf(field, sizeof field, "%.8f", k / kTwoPi);
  set.line1.replace(33, 10, std::string(" ") + (field + 1));
  set.line1 = WithChecksum(set.line1);

  const std::optional<Forecast> f = ForecastOf(set, true);
  ASSERT_TRUE(f.has_value());
  ExpectWithinBars("decaying", OffsetsOf(*f, drag));
  // The same forecast without the drift lies minutes from it: the drift is what is measured.
  const std::optional<Forecast> without = ForecastOf(set, false);
  ASSERT_TRUE(without.has_value());
  EXPECT_GT(std::fabs(OffsetsOf(*without, drag).mean_time), 100.0);
}

}  // namespace
}  // namespace zelmor::driver
