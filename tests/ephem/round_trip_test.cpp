// The round trip of a laser pulse, solved on the simulated orbits themselves in the Earth-fixed
// frame: the pulse leaves the station, meets the satellite where it is when the light arrives,
// and returns to the station that the Earth has turned meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/earth_rotation.h"
#include "ephem/pointing_tables.h"
#include "ephem/run_inputs.h"
#include "ephemlib/passage_search.h"
#include "true_orbit.h"

namespace zelmor::ephem::testing {
namespace {

// A run of the pointing tables over 27 and 28 December 2026 with the approximate refraction; the
// arguments must outlive it.
PointingRun TwoDayRun(const ephemlib::ApproximationFile& file, const TimeOffsetTable& offsets,
                      const EarthRotationTable& earth_rotation, const ephemlib::Station& station) {
  return {{file,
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
}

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
    const PointingRun run = TwoDayRun(file, offsets, earth_rotation, station);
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

// The station in the equatorial frame (km) at the universal time `mjd`: the Earth-fixed point
// turned by the pole (x, y in radians) and then by the sidereal angle of UT1 (`utc_minus_ut1` in
// seconds), with the full rotations of the conventional definitions, W = R2(x) R1(y) and the
// sidereal turn R3(-theta).
ephemlib::Vec3 TurnedStation(const ephemlib::Vec3& fixed_km, double mjd, double x, double y,
                             double utc_minus_ut1) {
  const double cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y);
  // R1(y): about the first axis.
  const ephemlib::Vec3 a{fixed_km[0], cy * fixed_km[1] + sy * fixed_km[2],
                         -sy * fixed_km[1] + cy * fixed_km[2]};
  // R2(x): about the second axis.
  const ephemlib::Vec3 b{cx * a[0] - sx * a[2], a[1], sx * a[0] + cx * a[2]};
  const ephemlib::SiderealAngle s = TableSiderealAngle(mjd - utc_minus_ut1 / kSecondsPerDay);
  return {b[0] * s.cos - b[1] * s.sin, b[0] * s.sin + b[1] * s.cos, b[2]};
}

TEST(RoundTrip, TurnsTheStationByUt1AndThePoleOfTheTable) {
  // Values of a size that the Earth gives, changing from day to day: the pole a third of an
  // arcsecond off, UT1 a third of a second behind UTC.
  struct Line {
    double mjd, x_arcsec, y_arcsec, utc_minus_ut1;
  };
  const std::vector<Line> rows = {{61400, 0.152, 0.381, 0.331},
                                  {61401, 0.161, 0.377, 0.333},
                                  {61402, 0.173, 0.370, 0.338},
                                  {61403, 0.180, 0.366, 0.336},
                                  {61404, 0.186, 0.359, 0.340}};
  auto between = [&](double mjd, double Line::*field) {
    std::size_t k = 0;
    while (k + 2 < rows.size() && rows[k + 1].mjd <= mjd) ++k;
    const double f = (mjd - rows[k].mjd) / (rows[k + 1].mjd - rows[k].mjd);
    return rows[k].*field + f * (rows[k + 1].*field - rows[k].*field);
  };
  const double arcsecond = ephemlib::kRadiansPerDegree / 3600;
  const TimeOffsetTable offsets({{41317, 10}, {57754, 37}});
  for (const char* name : {"medium", "low"}) {
    SCOPED_TRACE(name);
    const GeodeticStation where{47.07, 15.49, 540.0};
    const std::optional<std::string> folder = SimulatedCase(name);
    if (!folder) FAIL() << "the reference data of the simulated cases is absent";
    const TrueOrbit orbit(*folder);
    auto altitude = [&](double t) { return LookAngles(orbit.EarthFixed(t), where).altitude; };
    std::vector<std::pair<double, double>> spans;
    for (auto [rise, set] : BruteForcePasses(altitude, 61401, 61403, 0.0, 10.0))
      spans.push_back({rise, set});
    ASSERT_GT(spans.size(), 3u);
    // The blocks hold the orbit in the equatorial frame of the sidereal angle of UTC.
    const ephemlib::ApproximationFile file = TrueApproximation(orbit, offsets, spans, where);
    auto satellite = [&](double mjd) {
      const ephemlib::SiderealAngle s = TableSiderealAngle(mjd);
      const ephemlib::Vec3 e = orbit.EarthFixed(mjd);
      return ephemlib::Vec3{e[0] * s.cos - e[1] * s.sin, e[0] * s.sin + e[1] * s.cos, e[2]};
    };
    const ephemlib::Vec3 xyz = where.Cartesian();
    const ephemlib::Vec3 fixed{xyz[0] / 1000, xyz[1] / 1000, xyz[2] / 1000};
    // The light-time solution: fired at t from the station where the table puts it, met where
    // the satellite is when the pulse arrives, back at the station where it is then.
    auto trip = [&](double t, bool with_table) {
      auto station = [&](double mjd) {
        if (!with_table) return TurnedStation(fixed, mjd, 0, 0, 0);
        return TurnedStation(fixed, mjd, between(mjd, &Line::x_arcsec) * arcsecond,
                             between(mjd, &Line::y_arcsec) * arcsecond,
                             between(mjd, &Line::utc_minus_ut1));
      };
      auto distance = [](const ephemlib::Vec3& a, const ephemlib::Vec3& b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                         (a[2] - b[2]) * (a[2] - b[2]));
      };
      const ephemlib::Vec3 fired = station(t);
      double up = 0, down = 0;
      ephemlib::Vec3 met{};
      for (int i = 0; i < 10; ++i) {
        met = satellite(t + up / kSecondsPerDay);
        up = distance(met, fired) / ephemlib::kSpeedOfLight;
      }
      for (int i = 0; i < 10; ++i)
        down = distance(station(t + (up + down) / kSecondsPerDay), met) / ephemlib::kSpeedOfLight;
      return up + down;
    };
    const ephemlib::Station station(xyz[0], xyz[1], xyz[2],
                                    where.latitude * ephemlib::kRadiansPerDegree);
    std::vector<EarthRotationValues> values;
    for (const Line& l : rows) values.emplace_back(l.mjd, l.x_arcsec, l.y_arcsec, l.utc_minus_ut1);
    const EarthRotationTable earth_rotation(values);
    const PointingRun run = TwoDayRun(file, offsets, earth_rotation, station);
    double worst = 0, turn = 0;
    for (std::size_t b = 0; b < spans.size(); ++b) {
      for (int i = 1; i < 40; ++i) {
        const double t = spans[b].first + (spans[b].second - spans[b].first) * i / 40;
        const double expected = trip(t, true);
        worst = std::max(worst, std::fabs(RoundTripSeconds(file.blocks[b], run, {t}) - expected));
        turn = std::max(turn, std::fabs(expected - trip(t, false)));
      }
    }
    std::printf("%s: round trips within %.3f ns; the table moves them by up to %.0f ns\n", name,
                worst * 1e9, turn * 1e9);
    EXPECT_LT(worst, 1e-9);
    // Without the table the station would stand elsewhere: that is what the test sees.
    EXPECT_GT(turn, 20e-9);
  }
}

}  // namespace
}  // namespace zelmor::ephem::testing
