// The topocentric and pointing programs on approximation files made from the simulated orbits
// themselves: the tables must give the orbit's own directions to their printed precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>

#include "common/ephemeris_request.h"
#include "common/theory_data_file.h"
#include "common/units.h"
#include "ephem/pointing_tables.h"
#include "ephem/run_inputs.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/chebyshev.h"
#include "ephemlib/passage_search.h"
#include "work_dir.h"

namespace zelmor::ephem::testing {
namespace {

namespace fs = std::filesystem;

// The tables turn the theory's frame into the Earth's with the same UT1 and pole by which the
// import turned the stations out of it: X' = c X - s Y - (px c + py s) Z, Y' = s X + c Y -
// (px s - py c) Z, Z' = px X - py Y + Z, with the sidereal angle of UT1. After the Earth rotation
// table its last values hold; before it the angle is that of UTC and there is no pole.
TEST(EarthOrientation, TheInverseOfTheImportsTurn) {
  const EarthRotationTable table({{61160.0, 0.3, 0.4, 0.5}, {61161.0, 0.3, 0.4, 0.5}});
  const ephemlib::Vec3 station = {4033463.0, 23662.0, 4924305.0};
  for (double t : {61160.3, 61170.0, 61150.0}) {
    SCOPED_TRACE(t);
    const bool covered = t >= 61160.0;
    const double theta = GreenwichSiderealAngle(covered ? t - 0.5 / kSecondsPerDay : t);
    const double px = covered ? 0.3 * kRadiansPerArcsecond : 0.0,
                 py = covered ? 0.4 * kRadiansPerArcsecond : 0.0;
    const ephemlib::SiderealAngle s = SiderealAt(UniversalTime{t}, table);
    EXPECT_NEAR(s.sin, std::sin(theta), 1e-15);
    EXPECT_NEAR(s.cos, std::cos(theta), 1e-15);
    const double c = std::cos(theta), n = std::sin(theta);
    const auto [x, y, z] = station;
    const ephemlib::Vec3 imported = {c * x - n * y - (px * c + py * n) * z,
                                     n * x + c * y - (px * n - py * c) * z, px * x - py * y + z};
    const ephemlib::Vec3 equatorial = s.Equatorial(station), fixed = s.EarthFixed(imported);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(equatorial[k], imported[k], 1e-8);
      // The small-angle pole turn is orthogonal to the square of its angles: 1e-11 of the radius.
      EXPECT_NEAR(fixed[k], station[k], 1e-4);
    }
  }
}

constexpr double kArcsecond = 1.0 / 3600;
const char kOffsets[] = "TAI-UTC\r\n   41317.0   10.0\r\n   57754.0   37.0\r\n";

class Tables : public WorkDir {
 protected:
  // The working directory of a request for the true orbit of `name` over `station`.
  bool Prepare(const std::string& name, const GeodeticStation& station, double first, double last,
               int step, int minimum_altitude, char condition, int build_switch) {
    const std::optional<std::string> folder = SimulatedCase(name);
    if (!folder) return false;
    orbit_.emplace(*folder);
    station_ = station;
    Write("Delta_TA.PGM", kOffsets);
    Write("SatNumF.in", "   0\r\n9003\r\n");
    TheoryDataFile data;
    data.name = "SIMULATED";
    data.magnitude = magnitude_;
    data.parameters[parameter::kEccentricity] = 0.014;
    data.parameters[parameter::kSinInclination] = std::sin(53 * ephemlib::kRadiansPerDegree);
    data.parameters[parameter::kCosInclination] = std::cos(53 * ephemlib::kRadiansPerDegree);
    data.elements.epoch_mjd = 61400;
    data.elements.mean_motion = mean_motion_;
    WriteTheoryDataFile("9003", data);
    const TimeOffsetTable offsets({{41317, 10}, {57754, 37}});
    auto altitude = [&](double t) { return LookAngles(orbit_->EarthFixed(t), station).altitude; };
    // Blocks as the prognosis cuts them: the passages, or for a slow satellite the slices of the
    // interval, each halved until a series follows the orbit.
    std::vector<ephemlib::Passage> passages;
    const bool slices = mean_motion_ < ephemlib::kSliceMeanMotion;
    if (slices) {
      passages = ephemlib::SliceInterval({first}, {last}, mean_motion_);
    } else {
      for (auto [rise, set] : BruteForcePasses(altitude, first - 0.2, last + 0.2, -1.7, 10.0))
        passages.push_back({{rise}, {set}});
    }
    spans_.clear();
    for (auto [a, b] : ephemlib::BlockLimits(passages, offsets,
                                             slices ? std::numeric_limits<double>::infinity()
                                                    : ephemlib::LongestBlock(mean_motion_)))
      AppendSpans(offsets.ToUniversal(a).mjd, offsets.ToUniversal(b).mjd);
    file_ = TrueApproximation(*orbit_, offsets, spans_, station);
    const ephemlib::ApproximationFile& file = file_;
    ephemlib::WriteApproximationFile("SApp9003.xyz", file);
    // How closely the blocks follow the orbit: the error the tables may add to their precision.
    fit_error_ = 0;
    for (const ephemlib::ChebyshevBlock& block : file.blocks) {
      double worst = 0;
      for (int i = 0; i <= 2000; ++i) {
        const TheoryTime tt{block.start().mjd + (block.end().mjd - block.start().mjd) * i / 2000};
        const UniversalTime t = offsets.ToUniversal(tt);
        const ephemlib::Vec3 p = block.Position(tt), e = orbit_->EarthFixed(t.mjd);
        const ephemlib::SiderealAngle s = TableSiderealAngle(t.mjd);
        const ephemlib::Vec3 q{p[0] * s.cos + p[1] * s.sin, -p[0] * s.sin + p[1] * s.cos, p[2]};
        worst = std::max(worst, std::hypot(std::hypot(q[0] - e[0], q[1] - e[1]), q[2] - e[2]));
      }
      fit_error_ = std::max(fit_error_, worst);
    }
    // Times held as MJD doubles resolve about 0.6 us; a few roundings at 8 km/s add 2 cm.
    fit_error_ += 2e-5;
    WriteEphemerisRequest(
        Request(station, first, last, step, minimum_altitude, condition, build_switch));
    return true;
  }

  // The span, or its halves where a series of degree 16 leaves out more than a millimetre.
  void AppendSpans(double a, double b) {
    const ephemlib::FittedBlock fit = ephemlib::FitChebyshevBlockWithTail(
        {a}, {b}, [&](TheoryTime t) { return orbit_->EarthFixed(t.mjd); }, 16);
    if (fit.tail < 1e-6 || b - a < 1e-3) {
      spans_.push_back({a, b});
      return;
    }
    AppendSpans(a, 0.5 * (a + b));
    AppendSpans(0.5 * (a + b), b);
  }

  Direction Truth(double t) const {
    Direction d = LookAngles(orbit_->EarthFixed(t), station_);
    d.altitude += ephemlib::RefractionAtAltitude({}, d.altitude * ephemlib::kRadiansPerDegree) /
                  ephemlib::kRadiansPerDegree;
    return d;
  }

  std::optional<TrueOrbit> orbit_;
  GeodeticStation station_{};
  std::vector<std::pair<double, double>> spans_;
  double mean_motion_ = 6.46952408;
  double magnitude_ = 99.0;
  double fit_error_ = 0;  ///< km, of the blocks and of the times they are evaluated at

  // The distance (km) of the blocks from the orbit at the universal time t: where the orbit's
  // interpolation changes its states it steps by a few centimetres, which the blocks smooth.
  double BlockError(double t) const {
    const TimeOffsetTable offsets({{41317, 10}, {57754, 37}});
    const TheoryTime tt = offsets.ToTheory({t});
    double error = 0;
    for (const ephemlib::ChebyshevBlock& block : file_.blocks) {
      if (!block.Contains(tt)) continue;
      const ephemlib::Vec3 p = block.Position(tt), e = orbit_->EarthFixed(t);
      const ephemlib::SiderealAngle s = TableSiderealAngle(t);
      error = std::max(error, std::hypot(std::hypot(p[0] * s.cos + p[1] * s.sin - e[0],
                                                    -p[0] * s.sin + p[1] * s.cos - e[1]),
                                         p[2] - e[2]));
    }
    return error;
  }
  ephemlib::ApproximationFile file_;
};

// The largest deviations of a table from the orbit: angles in arcseconds, range in metres.
// A row is beyond its bounds when an angle or the range differs from the orbit's by more than
// the printed precision (`angle`, degrees; `range`, km) plus the error `orbit` (km) of the
// positions the table was made from.
struct Deviation {
  double angle = 0, range = 0;
  int beyond = 0;
  void Add(const Direction& truth, double azimuth, double altitude, double r, double angle_bound,
           double range_bound, double orbit) {
    const double daz = std::fabs(std::remainder(azimuth - truth.azimuth, 360.0) *
                                 std::cos(truth.altitude * ephemlib::kRadiansPerDegree));
    const double dalt = std::fabs(altitude - truth.altitude), dr = std::fabs(r - truth.range);
    angle = std::max({angle, daz * 3600, dalt * 3600});
    range = std::max(range, dr * 1000);
    const double angle_orbit = orbit / truth.range / ephemlib::kRadiansPerDegree;
    if (daz > angle_bound + angle_orbit || dalt > angle_bound + angle_orbit ||
        dr > range_bound + orbit)
      ++beyond;
  }
};

TEST_F(Tables, EphemerisAndPointingTablesGiveTheOrbitsDirections) {
  struct Case {
    const char* name;
    double n;
    GeodeticStation station;
  };
  const Case cases[] = {
      Case{"low", 13.8, {39.7, -105.0, 1600.0}}, Case{"medium", 6.47, {50.0, 30.0, 200.0}},
      Case{"medium", 6.47, {-33.9, 151.2, 50.0}}, Case{"eccentric", 9.3, {-25.9, 27.7, 1400.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.station.latitude));
    if (&c != &cases[0]) {
      TearDown();
      SetUp();
    }
    mean_motion_ = c.n;
    if (!Prepare(c.name, c.station, 61401, 61405, 30, 10, 'D', 0))
      FAIL() << "the reference data of the simulated cases is absent";
    ASSERT_EQ(Run("Zelmor09"), 0) << Read("programs.log");
    ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
    EXPECT_FALSE(fs::exists("ProgDay.Tmp"));
    const std::vector<TableRow> ephemeris = EphemerisTableRows(Read("SatOrb01.Eph"));
    const std::vector<TableRow> pointing = PointingRows(Read("EfKesp01.AFU"));
    const std::vector<TableRow> states = StateRows(Read("EfKesp01.AFZ"));
    ASSERT_GT(ephemeris.size(), 100u);
    ASSERT_GT(pointing.size(), 100u);
    ASSERT_EQ(states.size(), pointing.size());
    Deviation in_ephemeris, in_pointing, at_culmination;
    for (const TableRow& r : ephemeris) {
      // Whole arcseconds are truncated, metres rounded.
      in_ephemeris.Add(Truth(r.mjd), r.values[0], r.values[1], r.values[2], kArcsecond, 0.0005,
                       fit_error_);
      ASSERT_GE(r.values[1], 10.0);
    }
    double sum = 0;
    for (std::size_t i = 0; i < pointing.size(); ++i) {
      const TableRow& r = pointing[i];
      in_pointing.Add(Truth(r.mjd), r.values[0], r.values[1], r.values[2], 0.00005, 0.000005,
                      fit_error_);
      const ephemlib::Vec3 truth = orbit_->EarthFixed(states[i].mjd);
      ASSERT_EQ(states[i].mjd, r.mjd);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(states[i].values[k], truth[k], 0.0005 + fit_error_) << states[i].mjd;
        sum += std::pow(states[i].values[k] - truth[k], 2);
      }
    }
    std::printf("%s: blocks within %.4f m of the orbit\n", c.name, fit_error_ * 1000);
    std::printf("%s: %zu SatOrb rows, %zu AFU rows, AFZ RMS %.2f m\n", c.name, ephemeris.size(),
                pointing.size(), std::sqrt(sum / pointing.size()) * 1000);
    std::printf("  largest deviation: SatOrb %.3f\" %.3f m, AFU %.3f\" %.4f m\n",
                in_ephemeris.angle, in_ephemeris.range, in_pointing.angle, in_pointing.range);
    // Every passage above 10 degrees for at least nine search steps is in the pointing table.
    const std::vector<TableRow> culminations = Culminations(Read("EfKesp01.AFU"));
    int expected = 0;
    auto altitude = [&](double t) { return Truth(t).altitude; };
    for (auto [rise, set] : BruteForcePasses(altitude, 61401, 61405.2, 10.0, 5.0)) {
      if (set - rise > 10 * 60 / kSecondsPerDay && rise < 61405) ++expected;
    }
    EXPECT_GE(static_cast<int>(culminations.size()), expected);
    for (const TableRow& top : culminations) {
      // The culmination's date line is that of the passage's first point.
      double t = top.mjd;
      if (Truth(t).altitude < 0) t += 1;
      // The time is printed to 0.01 s: the direction may move by its change over 0.005 s.
      const Direction a = Truth(t - 0.005 / kSecondsPerDay), b = Truth(t + 0.005 / kSecondsPerDay);
      const double moved = std::max(std::fabs(std::remainder(b.azimuth - a.azimuth, 360.0)) *
                                        std::cos(a.altitude * ephemlib::kRadiansPerDegree),
                                    std::fabs(b.altitude - a.altitude)) /
                           2;
      at_culmination.Add(Truth(t), top.values[0], top.values[1], top.values[2], 0.000005 + moved,
                         0.0005 + std::fabs(b.range - a.range) / 2, fit_error_);
      EXPECT_LT(Truth(t - 2.0 / kSecondsPerDay).altitude, top.values[1] + 1e-4);
      EXPECT_LT(Truth(t + 2.0 / kSecondsPerDay).altitude, top.values[1] + 1e-4);
    }
    std::printf("  culminations %zu of %d, largest deviation %.3f\" %.4f m\n", culminations.size(),
                expected, at_culmination.angle, at_culmination.range);
    EXPECT_EQ(in_ephemeris.beyond, 0);
    EXPECT_EQ(in_pointing.beyond, 0);
    EXPECT_EQ(at_culmination.beyond, 0);
  }
}

// The "2*Distance" column is the flight time of a pulse fired at the row's time, to its printed
// 10 ns, where twice the range over the speed of light is up to half a microsecond off.
TEST_F(Tables, TheRoundTripColumnIsTheFlightTimeOfAPulse) {
  for (const char* name : {"medium", "eccentric"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    mean_motion_ = std::string(name) == "medium" ? 6.47 : 9.3;
    if (!Prepare(name, {47.07, 15.49, 540.0}, 61401, 61404, 60, 0, 'D', 0))
      FAIL() << "the reference data of the simulated cases is absent";
    ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
    const std::vector<TableRow> rows = SearchRows(Read("EfKesp01.AFU"));
    ASSERT_GT(rows.size(), 100u);
    double worst = 0;
    for (const TableRow& r : rows) {
      const double truth = TrueRoundTrip(*orbit_, station_, r.mjd) * 1000;
      worst = std::max(worst, std::fabs(r.values[2] - truth));
      // Printed to 1e-5 ms; the blocks' own error adds its light time.
      EXPECT_NEAR(r.values[2], truth,
                  0.5e-5 + 1e-6 + 2 * fit_error_ / ephemlib::kSpeedOfLight * 1000)
          << r.mjd;
    }
    std::printf("%s: %zu round trips within %.2f ns\n", name, rows.size(), worst * 1e6);
  }
}

// Every passage that rises above the minimum altitude at all is in the pointing table, however
// briefly: a brute-force scan of the orbit at 10 s finds none that the table lacks.
TEST_F(Tables, EveryPassAboveTheMinimumAltitudeIsInThePointingTable) {
  const GeodeticStation stations[] = {{47.07, 15.49, 540.0}, {52.2, 21.0, 100.0},
                                      {-33.9, 151.2, 50.0},  {39.7, -105.0, 1600.0},
                                      {0.5, 36.8, 1700.0},   {78.2, 15.6, 30.0}};
  int passes = 0, grazing = 0, missing = 0;
  for (const GeodeticStation& station : stations) {
    SCOPED_TRACE(station.latitude);
    TearDown();
    SetUp();
    mean_motion_ = 13.8;
    if (!Prepare("low", station, 61401, 61406, 60, 10, 'D', 0))
      FAIL() << "the reference data of the simulated cases is absent";
    ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
    const std::vector<TableRow> culminations = Culminations(Read("EfKesp01.AFU"));
    auto altitude = [&](double t) { return Truth(t).altitude; };
    for (auto [rise, set] : BruteForcePasses(altitude, 61401, 61406.1, 10.0, 10.0)) {
      if (rise > 61406 || set < 61401.01) continue;
      ++passes;
      grazing += set - rise < 4 * 60 / kSecondsPerDay;
      bool found = false;
      for (const TableRow& top : culminations) {
        // The culmination's date line is that of the passage's first point.
        for (double t : {top.mjd, top.mjd + 1}) found = found || (t >= rise && t <= set);
      }
      EXPECT_TRUE(found) << "the pass from " << rise << " to " << set << " is missing";
      missing += !found;
    }
  }
  std::printf("%d passes above 10 degrees, %d of them under 4 minutes; %d missing\n", passes,
              grazing, missing);
  EXPECT_GT(grazing, 5);
}

// Every row of the pointing, state and ephemeris tables is the satellite at the time it prints,
// the passes sampled more finely because they are above the minimum altitude only briefly
// included: each row read back against the orbit at its printed time (the one-hour-earlier rows
// an hour after theirs), at several stations and minimum altitudes.
TEST_F(Tables, EveryRowIsTheSatelliteAtItsPrintedTime) {
  struct Case {
    const char* name;
    double n;
    GeodeticStation station;
    int step;
  };
  const Case cases[] = {{"low", 13.8, {47.07, 15.49, 540.0}, 60},
                        {"low", 13.8, {50.0, 30.0, 200.0}, 30},
                        {"low", 13.8, {-33.9, 151.2, 50.0}, 60},
                        {"low", 13.8, {0.5, 36.8, 1700.0}, 20},
                        {"circular", 12.44, {39.7, -105.0, 1600.0}, 60},
                        {"critical", 11.08, {-25.9, 27.7, 1400.0}, 60},
                        {"eccentric", 9.3, {47.07, 15.49, 540.0}, 60}};
  const double hour = 1.0 / 24;
  int finer = 0, rows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.station.latitude));
    TearDown();
    SetUp();
    mean_motion_ = c.n;
    if (!Prepare(c.name, c.station, 61401, 61406, c.step, 0, 'D', 1))
      FAIL() << "the reference data of the simulated cases is absent";
    const double search = SearchStepSeconds(c.n) / kSecondsPerDay;
    for (int minimum : {0, 10, 25, 45, 70}) {
      SCOPED_TRACE(minimum);
      WriteEphemerisRequest(Request(station_, 61401, 61406, c.step, minimum, 'D', 1));
      ASSERT_EQ(Run("Zelmor09"), 0) << Read("programs.log");
      ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
      Deviation directions;
      const auto check = [&](const std::vector<TableRow>& table, double shift, double angle,
                             double range) {
        for (const TableRow& r : table) {
          const Direction truth = Truth(r.mjd + shift);
          // The times are exact to a microsecond, 8 mm at most.
          const double orbit = BlockError(r.mjd + shift) + 8e-6;
          const int before = directions.beyond;
          // The search rows give the round trip in place of the range.
          directions.Add(truth, r.values[0], r.values[1],
                         r.values.size() > 2 ? r.values[2] : truth.range, angle, range, orbit);
          EXPECT_EQ(directions.beyond, before) << "the row of " << r.mjd;
          ASSERT_GE(r.values[1], minimum) << r.mjd;
        }
        rows += static_cast<int>(table.size());
      };
      auto pick = [](std::vector<TableRow> table, int first) {
        for (TableRow& r : table) r.values.erase(r.values.begin(), r.values.begin() + first);
        return table;
      };
      const std::string afu = Read("EfKesp01.AFU"), ahu = Read("EfKesp01.AHU");
      const std::vector<TableRow> search_rows = SearchRows(afu);
      check(EphemerisTableRows(Read("SatOrb01.Eph")), 0, kArcsecond, 0.0005);
      check(PointingRows(afu), 0, 0.00005, 0.000005);
      check(PointingRows(ahu), hour, 0.00005, 0.000005);
      check(pick(search_rows, 3), 0, 0.00005, 0);
      check(pick(SearchRows(ahu), 3), hour, 0.00005, 0);
      double trip = 0, fixed = 0;
      for (std::size_t i = 0; i < search_rows.size(); ++i) {
        const TableRow& r = search_rows[i];
        const double truth = TrueRoundTrip(*orbit_, station_, r.mjd) * 1000;
        trip = std::max(trip, std::fabs(r.values[2] - truth));
        EXPECT_NEAR(r.values[2], truth,
                    0.5e-5 + 1e-6 + 2 * fit_error_ / ephemlib::kSpeedOfLight * 1000)
            << r.mjd;
        // The first pair of rows of a pass sampled more finely than the search step.
        const auto fine = [&](std::size_t k) {
          const double dt = search_rows[k].mjd - search_rows[k - 1].mjd;
          return dt > 0 && dt < 0.9 * search;
        };
        if (i > 0 && fine(i) && (i == 1 || !fine(i - 1))) ++finer;
      }
      // The state tables: the horizon position from the apparent direction, the Earth-fixed one,
      // and their changes over the second around the row.
      const auto horizon = [&](double t) {
        const Direction d = Truth(t);
        const double h = d.altitude * ephemlib::kRadiansPerDegree,
                     a = d.azimuth * ephemlib::kRadiansPerDegree;
        return ephemlib::Vec3{d.range * std::cos(h) * std::cos(a),
                              -d.range * std::cos(h) * std::sin(a), d.range * std::sin(h)};
      };
      const auto earth_fixed = [&](double t) { return orbit_->EarthFixed(t); };
      for (const auto& [name, truth] :
           {std::pair{"EfKesp01.AFX", std::function<ephemlib::Vec3(double)>(horizon)},
            std::pair{"EfKesp01.AFZ", std::function<ephemlib::Vec3(double)>(earth_fixed)}}) {
        for (const TableRow& r : StateRows(Read(name))) {
          const double half = 0.5 / kSecondsPerDay;
          const ephemlib::Vec3 p = truth(r.mjd), before = truth(r.mjd - half),
                               after = truth(r.mjd + half);
          double off = 0, speed = 0;
          for (int k = 0; k < 3; ++k) {
            off = std::max(off, std::fabs(r.values[k] - p[k]));
            speed = std::max(speed, std::fabs(r.values[3 + k] - (after[k] - before[k])));
          }
          fixed = std::max(fixed, off);
          EXPECT_LT(off, 0.0005 + BlockError(r.mjd) + 8e-6) << name << " " << r.mjd;
          EXPECT_LT(speed, 0.0000005 + 2 * fit_error_ + 1e-6) << name << " " << r.mjd;
          ++rows;
        }
      }
      std::printf(
          "%-9s %6.1f above %2d: largest deviation %.3f\" %.4f m, round trip %.2f ns, "
          "state %.4f m\n",
          c.name, c.station.latitude, minimum, directions.angle, directions.range, trip * 1e6,
          fixed * 1000);
    }
  }
  std::printf("%d rows read against the orbit; %d passes sampled more finely\n", rows, finer);
  EXPECT_GT(finer, 5);
}

// A slow satellite's approximation comes in slices, cut shorter near the perigee, and its passes
// run across them. Each pass above the minimum altitude gets one head, whose culmination lies
// inside its own rows, above the minimum and at the orbit's highest point: the elongated orbit
// from several stations over five days, against a brute-force scan of the orbit.
TEST_F(Tables, APassAcrossBlocksGetsOneHeadAtItsHighestPoint) {
  const GeodeticStation stations[] = {
      {50.0, 30.0, 200.0}, {47.07, 15.49, 540.0}, {-33.9, 151.2, 50.0}, {-25.9, 27.7, 1400.0}};
  mean_motion_ = 2.0062;
  int heads = 0, across = 0;
  for (const GeodeticStation& station : stations) {
    SCOPED_TRACE(station.latitude);
    TearDown();
    SetUp();
    if (!Prepare("elongated", station, 61401, 61406, 120, 0, 'D', 0))
      FAIL() << "the reference data of the simulated cases is absent";
    auto altitude = [&](double t) { return Truth(t).altitude; };
    for (int minimum : {10, 40}) {
      SCOPED_TRACE(minimum);
      WriteEphemerisRequest(Request(station_, 61401, 61406, 120, minimum, 'D', 0));
      ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
      const std::vector<PassRows> passes = PassBlocks(Read("EfKesp01.AFU"));
      const auto truth = BruteForcePasses(altitude, 61400.5, 61407, minimum, 30.0);
      std::vector<int> heads_of(truth.size(), 0);
      for (const PassRows& p : passes) {
        SCOPED_TRACE(p.top.mjd);
        ++heads;
        const double first = p.search.front().mjd, last = p.search.back().mjd;
        EXPECT_GE(p.top.mjd, first);
        EXPECT_LE(p.top.mjd, last);
        EXPECT_GE(p.top.values[1], minimum);
        // The rows give the altitude to 0.0001 degree, the culmination to 0.00001.
        for (const TableRow& r : p.output) EXPECT_LE(r.values[1], p.top.values[1] + 0.00006);
        // The pass of the orbit that holds the head, and its highest point.
        std::size_t k = 0;
        while (k < truth.size() && !(truth[k].first <= p.top.mjd && p.top.mjd <= truth[k].second))
          ++k;
        ASSERT_LT(k, truth.size()) << "a head outside every pass of the orbit";
        ++heads_of[k];
        const double lo = std::max(first, truth[k].first), hi = std::min(last, truth[k].second);
        double peak = -90;
        for (double t = lo; t <= hi; t += 1 / kSecondsPerDay) peak = std::max(peak, altitude(t));
        peak = std::max({peak, altitude(lo), altitude(hi)});
        EXPECT_NEAR(p.top.values[1], peak, 0.0001);
        across += std::count_if(spans_.begin(), spans_.end(),
                                [&](const auto& s) { return s.first > first && s.first < last; });
      }
      // Every pass of the orbit within the blocks of the request has exactly one head.
      for (std::size_t k = 0; k < truth.size(); ++k) {
        if (truth[k].first < 61401 || truth[k].first > 61405.5) continue;
        EXPECT_EQ(heads_of[k], 1) << "the pass from " << truth[k].first << " to "
                                  << truth[k].second;
      }
    }
  }
  std::printf("%d heads, one a pass; %d block limits inside them\n", heads, across);
  EXPECT_GT(across, 20);
}

// A pass that is above the minimum altitude for only a few seconds, made so by moving the station
// across the ground track of the lowest pass over Graz: up for five and a half seconds it is
// written with its samples a second apart, each on its whole second and at the orbit's place
// there; up for two and a half, with too few samples for its plane, it is left out, and no row
// of it lies below the minimum.
TEST_F(Tables, APassUpForSecondsIsWrittenOnWholeSeconds) {
  const std::optional<std::string> folder = SimulatedCase("low");
  if (!folder) FAIL() << "the reference data of the simulated cases is absent";
  const TrueOrbit orbit(*folder);
  mean_motion_ = 13.8;
  const double minimum = 10;
  auto altitude = [&](const GeodeticStation& s, double t) {
    const double h = LookAngles(orbit.EarthFixed(t), s).altitude;
    return h + ephemlib::RefractionAtAltitude({}, h * ephemlib::kRadiansPerDegree) /
                   ephemlib::kRadiansPerDegree;
  };
  // The pass over Graz that peaks lowest above 10.5 degrees.
  const GeodeticStation graz{47.07, 15.49, 540.0};
  auto at_graz = [&](double t) { return altitude(graz, t); };
  std::pair<double, double> lowest{0, 0};
  double lowest_peak = 90;
  for (auto pass : BruteForcePasses(at_graz, 61401.2, 61405.8, 5.0, 10.0)) {
    double peak = 0;
    for (double t = pass.first; t < pass.second; t += 1 / kSecondsPerDay)
      peak = std::max(peak, at_graz(t));
    if (peak > 10.5 && peak < lowest_peak) {
      lowest_peak = peak;
      lowest = pass;
    }
  }
  ASSERT_LT(lowest_peak, 20);
  const double from = lowest.first, to = lowest.second;
  // How long the pass stays above the minimum from a station moved north by `shift` degrees.
  auto up = [&](double shift) {
    const GeodeticStation s{graz.latitude + shift, graz.longitude, graz.height};
    double longest = 0;
    for (auto [a, b] :
         BruteForcePasses([&](double t) { return altitude(s, t); }, from, to, minimum, 1.0))
      longest = std::max(longest, (b - a) * kSecondsPerDay);
    return longest;
  };
  // The shift that lowers the pass below the minimum, away from the ground track.
  const double away = up(1.0) < up(-1.0) ? 1.0 : -1.0;
  double far = away;
  while (up(far) > 0) far *= 2;
  for (double seconds : {5.5, 2.5}) {
    SCOPED_TRACE(seconds);
    double lo = 0, hi = far;
    for (int i = 0; i < 60; ++i) ((up(0.5 * (lo + hi)) > seconds) ? lo : hi) = 0.5 * (lo + hi);
    const GeodeticStation station{graz.latitude + lo, graz.longitude, graz.height};
    TearDown();
    SetUp();
    if (!Prepare("low", station, 61401, 61406, 60, minimum, 'D', 0))
      FAIL() << "the reference data of the simulated cases is absent";
    ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
    const PassRows* grazing = nullptr;
    const std::vector<PassRows> passes = PassBlocks(Read("EfKesp01.AFU"));
    for (const PassRows& p : passes) {
      if (p.search.front().mjd > from && p.search.back().mjd < to) grazing = &p;
    }
    if (seconds < 4) {
      EXPECT_EQ(grazing, nullptr);
      for (const TableRow& r : PointingRows(Read("EfKesp01.AFU")))
        EXPECT_FALSE(r.mjd > from && r.mjd < to) << r.mjd;
      continue;
    }
    ASSERT_NE(grazing, nullptr);
    EXPECT_GE(grazing->search.size(), 5u);
    EXPECT_LE(grazing->search.size(), 6u);
    for (std::size_t i = 0; i < grazing->search.size(); ++i) {
      const TableRow& r = grazing->search[i];
      if (i > 0) {
        EXPECT_NEAR((r.mjd - grazing->search[i - 1].mjd) * kSecondsPerDay, 1.0, 1e-6);
      }
      EXPECT_GE(r.values[4], minimum);
      EXPECT_NEAR(r.values[4], Truth(r.mjd).altitude, 0.00006);
      EXPECT_NEAR(r.values[2], TrueRoundTrip(*orbit_, station_, r.mjd) * 1000, 0.6e-5);
    }
    EXPECT_GE(grazing->top.mjd, grazing->search.front().mjd);
    EXPECT_LE(grazing->top.mjd, grazing->search.back().mjd);
    double peak = 0;
    for (double t = from; t < to; t += 0.01 / kSecondsPerDay)
      peak = std::max(peak, Truth(t).altitude);
    EXPECT_NEAR(grazing->top.values[1], peak, 0.00001);
    std::printf("up for %.1f s above %.0f degrees: %zu search rows, culmination %.5f\n", seconds,
                minimum, grazing->search.size(), grazing->top.values[1]);
  }
}

// The lines of the first pass block of EfKespNN.AFU or .AHU up to its first output-step row, each
// against the form of its columns.
void ExpectPassBlockLayout(const std::string& text, bool hour_earlier) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    ASSERT_FALSE(line.empty() || line.back() != '\r') << "a line without CR LF";
    lines.push_back(line.substr(0, line.size() - 1));
  }
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("now is the Date") == std::string::npos) ++i;
  ASSERT_GT(i, 0u);
  --i;
  const std::string clock = "[ \\d]{2}\\d[ \\d]{2}\\d[ \\d]{2}\\d";
  const std::string culmination = " AK=[ \\d]{4}\\.\\d{5}   HK=[- \\d]{4}\\.\\d{5} \\(in degree\\)";
  const std::string plane = std::string(" A0=[ \\d]{4}\\.\\d\\d   H0=[- \\d]{3}\\.\\d\\d") +
                            "   B0=[- \\d]{3}\\.\\d\\d   setting  Speed  \\(-45, 0, \\+45\\)";
  const std::vector<std::string> forms{
      " ",
      " now is the Date   [ \\d]\\d\\.[ \\d]\\d\\.\\d{4}  or \\d{5} in Modified Julian Day",
      "",
      " culmination  TK=[ \\d]{3}\\dh[ \\d]{2}\\dm[ \\d]{2}\\d\\.\\d\\ds",
      "",
      hour_earlier ? culmination : culmination + "   RoK=[ \\d]{6}\\.\\d{3} \\(in km\\)",
      "",
      plane,
      " {38}/Deg/Sec/ /Deg/Sec/ /Deg/Sec/",
      " {38}[- \\d]{3}\\.\\d{3}   [- \\d]{3}\\.\\d{3}   [- \\d]{3}\\.\\d{3}",
      "",
      "  h  m  s     Gamma     Beta   2\\*Distance     Azimut  Altitude     Phase  Vis\\.",
      " {10}in Degree   Degree     in ms     in Degree    Degree        %",
      "",
      clock +
          " [- \\d]{6}\\.\\d\\d[- \\d]{6}\\.\\d\\d[ \\d]{6}\\.\\d{5}[ \\d]{7}\\.\\d{4}"
          "[- \\d]{5}\\.\\d{4}  [ \\d]{6}\\d     [NDTS]"};
  for (const std::string& form : forms) {
    ASSERT_LT(i, lines.size());
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(form)))
        << "line " << i + 1 << ": \"" << lines[i] << "\"";
    ++i;
  }
  while (i < lines.size() && lines[i] != " ") ++i;
  const std::vector<std::string> output_forms{
      " ", "  h  m  s       Azimut  Altitude       Distance     Phase   Visibility",
      "             in Degree    Degree          in km     angle    condition", "",
      clock +
          " [ \\d]{7}\\.\\d{4}[- \\d]{5}\\.\\d{4}[ \\d]{9}\\.\\d{5}[ \\d]{6}\\.\\d{3}     "
          "(Night   |TwiLight|Shadow  |Day     )" +
          (hour_earlier ? "  image" : "")};
  for (const std::string& form : output_forms) {
    ASSERT_LT(i, lines.size());
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(form)))
        << "line " << i + 1 << ": \"" << lines[i] << "\"";
    ++i;
  }
}

TEST_F(Tables, TheBuildSwitchAddsTheOneHourEarlierTables) {
  for (int build_switch : {0, 1}) {
    TearDown();
    SetUp();
    if (!Prepare("medium", {50.0, 30.0, 200.0}, 61401, 61402, 60, 0, 'D', build_switch))
      FAIL() << "the reference data of the simulated cases is absent";
    ASSERT_EQ(Run("Zelmor09"), 0) << Read("programs.log");
    ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
    for (const char* name :
         {"SatOrb01.Eph", "SatVux01.Eph", "EfKesp01.AFU", "EfKesp01.AFX", "EfKesp01.AFZ"})
      EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_EQ(fs::exists("S_Hour01.Eph"), build_switch == 1);
    EXPECT_EQ(fs::exists("EfKesp01.AHU"), build_switch == 1);
    if (build_switch == 0) continue;
    const std::string ahu = Read("EfKesp01.AHU");
    ExpectPassBlockLayout(Read("EfKesp01.AFU"), false);
    ExpectPassBlockLayout(ahu, true);
    EXPECT_NE(ahu.find(" one hour earlier  for Satellite  SIMULATED"), std::string::npos);
    EXPECT_NE(ahu.find("  image\r\n"), std::string::npos);
    // The one-hour-earlier rows are the pointing rows with their times an hour earlier.
    const std::vector<TableRow> afu = PointingRows(Read("EfKesp01.AFU"));
    const std::vector<TableRow> early = PointingRows(ahu);
    ASSERT_EQ(afu.size(), early.size());
    for (std::size_t i = 0; i < afu.size(); ++i) {
      EXPECT_NEAR(std::remainder(afu[i].mjd - early[i].mjd, 1.0), 1.0 / 24, 1e-9);
      EXPECT_EQ(afu[i].values[0], early[i].values[0]);
    }
    const std::string sky = Read("S_Hour01.Eph");
    EXPECT_EQ(sky.rfind(" sky path one hour earlier\r\n", 0), 0u);
  }
}

TEST_F(Tables, AnIntervalWithoutPassagesGivesNoVisibility) {
  if (!Prepare("medium", {50.0, 30.0, 200.0}, 61401, 61402, 60, 0, 'D', 1))
    FAIL() << "the reference data of the simulated cases is absent";
  ephemlib::ApproximationFile empty = *ephemlib::ReadApproximationFile("SApp9003.xyz");
  empty.blocks.clear();
  ephemlib::WriteApproximationFile("SApp9003.xyz", empty);
  ASSERT_EQ(Run("Zelmor09"), 0) << Read("programs.log");
  ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
  for (const char* name : {"SatOrb01.Eph", "SatVux01.Eph", "S_Hour01.Eph", "EfKesp01.AFU",
                           "EfKesp01.AFX", "EfKesp01.AHU"}) {
    const std::string text = Read(name);
    EXPECT_NE(text.find("          no visibility\r\n"), std::string::npos) << name;
  }
  EXPECT_EQ(Read("EfKesp01.AFZ").find("no visibility"), std::string::npos);
}

// Rows after the last line of the Earth rotation table are turned with its last values, and the
// console says once from which date; a table over the whole request says nothing. The tables a
// week past the last line are those of a table whose values run on unchanged, and a table of
// zeros beside ERP.cur leaves the tables of ERP.cur alone, and is named.
TEST_F(Tables, TheLastValuesOfTheEarthRotationTableHold) {
  if (!Prepare("medium", {50.0, 30.0, 200.0}, 61406, 61407, 60, 0, 'D', 0))
    FAIL() << "the reference data of the simulated cases is absent";
  const std::string header = "  MJD  x  y  UTC-UT1\r\n";
  const std::string values = " 0.2 0.35 -0.45\r\n";
  auto tables = [&](const char* erp_pgm, const std::string& pgm, const std::string& cur) {
    fs::remove("ERP.PGM");
    fs::remove("ERP.cur");
    fs::remove("programs.log");
    if (!pgm.empty()) Write(erp_pgm, pgm);
    if (!cur.empty()) Write("ERP.cur", cur);
    WriteEphemerisRequest(Request({50.0, 30.0, 200.0}, 61406, 61407, 60, 0, 'D', 0));
    EXPECT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
    return Read("EfKesp01.AFU") + Read("EfKesp01.AFX") + Read("EfKesp01.AFZ");
  };
  const std::string short_table = header + " 61398.00 0.1 0.3 -0.40\r\n 61399.00" + values;
  const std::string held = tables("ERP.PGM", short_table, "");
  const std::string note = " Earth rotation table to 25.12.2026: last values held for all the rows";
  std::string log = Read("programs.log");
  ASSERT_NE(log.find(note), std::string::npos) << log;
  EXPECT_EQ(log.find(note), log.rfind(note));

  std::string run_on = short_table;
  for (int day = 61400; day <= 61410; ++day) run_on += " " + std::to_string(day) + ".00" + values;
  EXPECT_EQ(tables("ERP.PGM", run_on, ""), held);
  EXPECT_EQ(Read("programs.log").find("Earth rotation"), std::string::npos) << Read("programs.log");
  // Without any table the rows move: the held values are used.
  const std::string none = tables("ERP.PGM", "", "");
  EXPECT_NE(none, held);
  // An impossible line refuses the whole table: the rows are those without one, and said.
  EXPECT_EQ(tables("ERP.PGM", run_on + " 61411.00 0.2 0.35 5.0\r\n", ""), none);
  log = Read("programs.log");
  EXPECT_NE(log.find(" ERP.PGM, line 15: UTC-UT1 of 5 s is not below 0.9 s; not used"),
            std::string::npos)
      << log;

  std::string zeros = header;
  for (int day = 61398; day <= 61410; ++day) zeros += " " + std::to_string(day) + ".00 0 0 0\r\n";
  const std::string current = tables("ERP.PGM", "", run_on);
  EXPECT_EQ(current, held);
  EXPECT_EQ(tables("erp.pgm", zeros, run_on), current);
  log = Read("programs.log");
  EXPECT_NE(log.find(" ERP.PGM holds only zeros, no Earth rotation values; not used"),
            std::string::npos)
      << log;

  // The protocol keeps the note, and the weather that no station sees, after the console.
  fs::remove("ERP.cur");
  fs::remove("erp.pgm");
  fs::remove("programs.log");
  Write("ERP.PGM", short_table);
  Write("RefrParm.dat", "400.0\r\n760\r\n50\r\n");
  WriteEphemerisRequest(Request({50.0, 30.0, 200.0}, 61406, 61407, 60, 0, 'D', 0));
  ASSERT_EQ(Run("Zelmor09"), 0) << Read("programs.log");
  const std::string protocol = Read("SatVux01.Eph");
  EXPECT_NE(protocol.find(note + "\r\n"), std::string::npos) << protocol;
  EXPECT_NE(protocol.find("Refrkal"), std::string::npos) << protocol;
  fs::remove("RefrParm.dat");
}

TEST_F(Tables, AnUnreadableMagnitudeLeavesThePhaseColumn) {
  magnitude_ = 5.0;
  if (!Prepare("medium", {50.0, 30.0, 200.0}, 61401, 61402, 60, 0, 'D', 0))
    FAIL() << "the reference data of the simulated cases is absent";
  ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
  EXPECT_NE(Read("EfKesp01.AFU").find("   Magn.  Vis.\r\n"), std::string::npos);
  std::string theory = Read("Zlmr9003.sao");
  theory.replace(20, 5, "  x.y");
  Write("Zlmr9003.sao", theory);
  WriteEphemerisRequest(Request(station_, 61401, 61402, 60, 0, 'D', 0));
  for (const char* program : {"Zelmor09", "Zelmor10"})
    ASSERT_EQ(Run(program), 0) << program << ": " << Read("programs.log");
  const std::string afu = Read("EfKesp01.AFU");
  EXPECT_NE(afu.find("   Phase  Vis.\r\n"), std::string::npos);
  EXPECT_EQ(afu.find("Magn."), std::string::npos);
  EXPECT_NE(Read("SatOrb01.Eph").find("You deal with the Satellite  SIMULATED"), std::string::npos);
}

// A request for a day that the calendar lacks stops each program with the file and the line,
// before anything is computed or written, and leaves the request in place.
TEST_F(Tables, ADayTheCalendarLacksIsRefused) {
  for (const CalendarDay end : {CalendarDay{31, 13, 2027}, CalendarDay{30, 2, 2027}}) {
    EphemerisRequest r = Request({50.0, 30.0, 200.0}, 61401, 61402, 60, 0, 'D', 0);
    r.end = end;
    WriteEphemerisRequest(r);
    for (const char* program : {"Zelmor08", "Zelmor09", "Zelmor10"}) {
      fs::remove("programs.log");
      EXPECT_EQ(Run(program), 1) << program;
      EXPECT_NE(Read("programs.log").find("ProgDay.Tmp, line 6: no such date"), std::string::npos)
          << program << ": " << Read("programs.log");
      EXPECT_TRUE(fs::exists("ProgDay.Tmp"));
    }
    EXPECT_FALSE(fs::exists("SApp9003.xyz"));
    EXPECT_FALSE(fs::exists("EfKesp01.AFU"));
  }
}

TEST_F(Tables, MissingInputsFailWithAMessage) {
  if (!Prepare("medium", {50.0, 30.0, 200.0}, 61401, 61402, 60, 0, 'D', 0))
    FAIL() << "the reference data of the simulated cases is absent";
  const std::string theory = Read("Zlmr9003.sao");
  fs::remove("Zlmr9003.sao");
  EXPECT_EQ(Run("Zelmor09"), 1);
  EXPECT_NE(Read("programs.log").find("Zlmr9003.sao"), std::string::npos) << Read("programs.log");
  EXPECT_FALSE(fs::exists("SatOrb01.Eph"));
  EXPECT_TRUE(fs::exists("ProgDay.Tmp"));
  Write("Zlmr9003.sao", theory);
  Write("SApp9003.xyz", Read("SApp9003.xyz").substr(0, 900));
  EXPECT_EQ(Run("Zelmor10"), 1);
  EXPECT_NE(Read("programs.log").find("SApp9003.xyz, line"), std::string::npos)
      << Read("programs.log");
}

}  // namespace
}  // namespace zelmor::ephem::testing
