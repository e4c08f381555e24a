// The round trip of a laser pulse, solved on the simulated orbits themselves in the Earth-fixed
// frame: the pulse leaves the station, meets the satellite where it is when the light arrives,
// and returns to the station that the Earth has turned meanwhile.
#include <gtest/gtest.h>

#include <cmath>

#include "ephem/pointing_tables.h"
#include "ephem/run_inputs.h"
#include "ephemlib/passage_search.h"
#include "true_orbit.h"

namespace zelmor::ephem::testing {
namespace {

TEST(RoundTrip, IsTheFlightTimeOfAPulseToTheSatelliteAndBack) {
  struct Case {
    const char* name;
    GeodeticStation station;
  };
  const TimeOffsetTable offsets({{41317, 10}, {57754, 37}});
  for (const Case& c : {Case{"medium", {50.0, 30.0, 200.0}}, Case{"low", {47.07, 15.49, 540.0}},
                        Case{"eccentric", {-25.9, 27.7, 1400.0}}}) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> folder = SimulatedCase(c.name);
    if (!folder) FAIL() << "the reference data of the simulated cases is absent";
    const TrueOrbit orbit(*folder);
    auto altitude = [&](double t) { return LookAngles(orbit.EarthFixed(t), c.station).altitude; };
    std::vector<std::pair<double, double>> spans;
    for (auto [rise, set] : BruteForcePasses(altitude, 61401, 61403, 0.0, 10.0))
      spans.push_back({rise, set});
    ASSERT_GT(spans.size(), 3u);
    const ephemlib::ApproximationFile file = TrueApproximation(orbit, offsets, spans, c.station);
    const ephemlib::Vec3 xyz = c.station.Cartesian();
    const ephemlib::Station station(xyz[0], xyz[1], xyz[2],
                                    c.station.latitude * ephemlib::kRadiansPerDegree);
    const EarthRotationTable earth_rotation;
    const PointingRun run{{file,
                           offsets,
                           earth_rotation,
                           station,
                           ephemlib::Refraction::Approximate(),
                           {61401},
                           {61403},
                           0,
                           'D'},
                          6.5,
                          60,
                          99.0,
                          false};
    double worst = 0, largest_change = 0;
    int compared = 0;
    for (std::size_t b = 0; b < spans.size(); ++b) {
      const ephemlib::ChebyshevBlock& block = file.blocks[b];
      for (int i = 1; i < 40; ++i) {
        const double t = spans[b].first + (spans[b].second - spans[b].first) * i / 40;
        const double truth = TrueRoundTrip(orbit, c.station, t);
        const double trip = RoundTripSeconds(block, run, {t});
        worst = std::max(worst, std::fabs(trip - truth));
        const double twice_range = 2 * LookAngles(orbit.EarthFixed(t), c.station).range;
        largest_change =
            std::max(largest_change, std::fabs(truth - twice_range / ephemlib::kSpeedOfLight));
        ++compared;
      }
    }
    std::printf("%s: %d round trips within %.3f ns; the range alone is %.0f ns off at most\n",
                c.name, compared, worst * 1e9, largest_change * 1e9);
    EXPECT_LT(worst, 1e-9);
    // The range alone would not do: that is what the table showed before.
    EXPECT_GT(largest_change, 10e-9);
  }
}

}  // namespace
}  // namespace zelmor::ephem::testing
