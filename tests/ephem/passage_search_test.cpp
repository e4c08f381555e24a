/*
 * Tests the passage search against truths obtained in other ways: brute-force scans of orbit
 * models, an altitude curve with known crossings, and a satellite that stays up. In the scan tests
 * one function from time to direction feeds both the search and the scan, so a disagreement comes
 * from finding the limits and not from the model. The comparison runs both ways, over passes
 * missed and passages invented, and adds its matches to a shared tally. The test of the simulated
 * orbits clears that tally for each orbit and then demands a minimum, so that a run with hardly
 * any passes cannot succeed.
 */
#include "ephemlib/passage_search.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/units.h"
#include "true_orbit.h"

namespace zelmor::ephem::testing {
namespace {

struct Site {
  double latitude, longitude;
};
const Site kSites[] = {{52.2, 21.0},   {-33.9, 151.2}, {39.7, -105.0}, {0.5, 36.8},
                       {-70.0, -5.0},  {78.2, 15.6},   {19.8, -155.5}, {-25.9, 27.7},
                       {64.8, -147.7}, {35.7, 139.7},  {-53.1, -70.9}, {46.9, -71.9}};

// Every passage that a plain scan finds above the horizon is found with its rise and set, and
// every passage found is one the scan knows.
int total_matched = 0;

void ComparePassages(const std::function<Direction(double)>& look, double start, double end,
                     double n, const std::string& what) {
  auto altitude = [&](double t) { return look(t).altitude; };
  const std::vector<ephemlib::Passage> found = ephemlib::FindPassages(
      [&](UniversalTime t) {
        const Direction d = look(t.mjd);
        return ephemlib::Sight{d.altitude, d.range};
      },
      {start}, {end}, n);
  const std::vector<std::pair<double, double>> truth =
      BruteForcePasses(altitude, start - 0.5 / n, end + 1.0 / n, ephemlib::kPassageAltitude, 5.0);
  int matched = 0;
  for (auto [rise, set] : truth) {
    if (set < start || rise > end) continue;  // outside what was asked
    double peak = -90;
    for (double t = rise; t <= set; t += (set - rise) / 50) peak = std::max(peak, altitude(t));
    const ephemlib::Passage* match = nullptr;
    for (const ephemlib::Passage& p : found) {
      // Two intervals share time when each begins before the other ends. If several passages
      // overlap the pass, the last one is compared.
      if (p.rise.mjd < set && p.set.mjd > rise) match = &p;
    }
    if (peak < 0.0 && !match) continue;  // a graze below the horizon may go unseen
    // A failed assertion returns from this helper only: the site adds nothing to the tally and the
    // caller goes on with the next one.
    ASSERT_NE(match, nullptr) << what << " pass at " << rise << " peak " << peak;
    EXPECT_NEAR(match->rise.mjd, rise, 0.3 / kSecondsPerDay) << what << " rise at " << rise;
    EXPECT_NEAR(match->set.mjd, set, 0.3 / kSecondsPerDay) << what << " set at " << set;
    ++matched;
  }
  // The other direction uses the whole truth, passes outside the request included, since a passage
  // found may reach over its limits.
  for (const ephemlib::Passage& p : found) {
    bool known = false;
    for (auto [rise, set] : truth) known = known || (p.rise.mjd < set && p.set.mjd > rise);
    EXPECT_TRUE(known) << what << " passage at " << p.rise.mjd << " that the scan does not know";
    EXPECT_GT(p.set.mjd, p.rise.mjd);
  }
  total_matched += matched;
}

TEST(PassageSearch, FindsThePassagesOfTheSimulatedOrbitsThatABruteForceScanFinds) {
  struct Case {
    const char* name;
    double n;
  };
  for (const Case& c :
       {Case{"low", 13.8}, Case{"medium", 6.47}, Case{"critical", 11.0}, Case{"eccentric", 9.3}}) {
    const std::optional<std::string> folder = SimulatedCase(c.name);
    if (!folder) FAIL() << "the reference data of the simulated cases is absent";
    const TrueOrbit orbit(*folder);
    total_matched = 0;
    for (const Site& site : kSites) {
      const GeodeticStation station{site.latitude, site.longitude, 100.0};
      auto look = [&](double t) {
        Direction d = LookAngles(orbit.EarthFixed(t), station);
        // The refraction function works in radians and the altitude is in degrees, hence both
        // conversions.
        d.altitude += ephemlib::ApproximateRefraction(d.altitude * ephemlib::kRadiansPerDegree) /
                      ephemlib::kRadiansPerDegree;
        return d;
      };
      // The margins keep the scan inside the orbit's data: the slowest case, n = 6.47, needs 0.08
      // day before the start and 0.15 day after the end.
      ComparePassages(look, orbit.first() + 0.6, orbit.last() - 1.1, c.n,
                      std::string(c.name) + " at " + std::to_string(site.latitude) + "," +
                          std::to_string(site.longitude));
    }
    EXPECT_GT(total_matched, 100) << c.name;
  }
}

// A Keplerian orbit whose node and perigee turn as the Earth's flattening makes them, seen from
// the rotating Earth: an independent model for a scan over five weeks.
struct PrecessingOrbit {
  double a, e, i, n;  // km, -, rad, rev/day
  ephemlib::Vec3 EarthFixed(double t) const {
    const double j2 = 1.08263e-3, re = 6378.137, mu = 398600.4418;
    const double w = std::sqrt(mu / (a * a * a));
    // k is in radians a day. For a = 7335 km, e = 0.02 and i = 50 degrees it is about 0.107, so
    // the node moves west by some 3.9 degrees a day.
    const double p = a * (1 - e * e), k = 1.5 * j2 * re * re / (p * p) * w * kSecondsPerDay;
    const double node = 0.3 - k * std::cos(i) * (t - 61400);
    const double perigee = 1.1 + k * (2 - 2.5 * std::sin(i) * std::sin(i)) * (t - 61400);
    const double M = 0.7 + w * kSecondsPerDay * (t - 61400);
    double E = M;
    // Each round shrinks the error of Kepler's equation at least by the factor e. With e up to
    // 0.2, thirty rounds go far below double precision; an e near 1 would need more.
    for (int it = 0; it < 30; ++it) E = M + e * std::sin(E);
    const double xv = a * (std::cos(E) - e), yv = a * std::sqrt(1 - e * e) * std::sin(E);
    const double cw = std::cos(perigee), sw = std::sin(perigee), cn = std::cos(node),
                 sn = std::sin(node), ci = std::cos(i), si = std::sin(i);
    const double x = (cw * cn - sw * sn * ci) * xv + (-sw * cn - cw * sn * ci) * yv;
    const double y = (cw * sn + sw * cn * ci) * xv + (-sw * sn + cw * cn * ci) * yv;
    const double z = sw * si * xv + cw * si * yv;
    // The Earth turns by slightly more than 2 pi in a day because the angle is counted against the
    // stars. The return turns the inertial vector back by theta.
    const double theta = 1.75 + 6.300388098984891 * (t - 61400);
    return {x * std::cos(theta) + y * std::sin(theta), -x * std::sin(theta) + y * std::cos(theta),
            z};
  }
};

TEST(PassageSearch, FiveWeeksOverManyStationsAgreeWithABruteForceScan) {
  for (const PrecessingOrbit& orbit :
       {PrecessingOrbit{7335, 0.02, 50 * ephemlib::kRadiansPerDegree, 0},
        PrecessingOrbit{12163, 0.014, 53 * ephemlib::kRadiansPerDegree, 0},
        PrecessingOrbit{9500, 0.2, 34 * ephemlib::kRadiansPerDegree, 0}}) {
    // Kepler's third law gives 13.82, 6.47 and 9.38 revolutions a day for the three orbits.
    const double n =
        kSecondsPerDay / (kTwoPi * std::sqrt(orbit.a * orbit.a * orbit.a / 398600.4418));
    for (const Site& site : kSites) {
      const GeodeticStation station{site.latitude, site.longitude, 0.0};
      auto look = [&](double t) { return LookAngles(orbit.EarthFixed(t), station); };
      ComparePassages(look, 61400.0, 61435.0, n,
                      "a=" + std::to_string(orbit.a) + " at " + std::to_string(site.latitude));
    }
  }
}

TEST(PassageSearch, AGrazingPassageEndsWithinItself) {
  // n = 10: the scan step is 86.4 s. A passage of 40 s peaking at -1.2 degrees is caught by one
  // sample; its set must not be taken from the long passage two hours later.
  const double c = 61400.1 + 5.0 / kSecondsPerDay, w = 40.0 / kSecondsPerDay;
  auto altitude = [&](double t) {
    if (std::fabs(t - c) < w) return -1.7 + 0.5 * std::cos(kPi * (t - c) / w);
    // The cosine is zero 0.005 day from the middle, so this passage also starts and ends at -1.7
    // degrees, the altitude at which the short one crosses 20 s either side of c.
    if (std::fabs(t - 61400.2) < 0.005)
      return 30.0 * std::cos(3.14159 * (t - 61400.2) / 0.01) - 1.7;
    return -40.0;
  };
  const std::vector<ephemlib::Passage> found =
      ephemlib::FindPassages([&](UniversalTime t) { return ephemlib::Sight{altitude(t.mjd)}; },
                             {61400.0}, {61400.3}, 10.0);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NEAR(found[0].rise.mjd, c - w / 2, 0.01 / kSecondsPerDay);
  EXPECT_NEAR(found[0].set.mjd, c + w / 2, 0.01 / kSecondsPerDay);
  EXPECT_NEAR(found[1].rise.mjd, 61400.195, 0.01 / kSecondsPerDay);
}

TEST(PassageSearch, ASatelliteThatNeverSetsGetsBlocksThatFit) {
  const std::vector<ephemlib::Passage> found = ephemlib::FindPassages(
      [](UniversalTime) {
        return ephemlib::Sight{40.0, 20000.0};
      },
      {61400.0}, {61402.0}, 3.0);
  ASSERT_EQ(found.size(), 1u);
  // With no crossing to find, the rise is a limit set by the search, 0.4 of a revolution before
  // the start.
  EXPECT_NEAR(found[0].rise.mjd, 61400.0 - 0.4 / 3, 1e-6);
  EXPECT_GE(found[0].set.mjd, 61402.0 + 1.0 / 3);
  const TimeOffsetTable offsets({{0.0, 37.0}});
  const auto blocks = ephemlib::BlockLimits(found, offsets, ephemlib::LongestBlock(3.0));
  // The passage must be cut into the fewest blocks that respect the longest length.
  ASSERT_EQ(blocks.size(),
            static_cast<std::size_t>(
                std::ceil((found[0].set.mjd - found[0].rise.mjd) / ephemlib::LongestBlock(3.0))));
  // Blocks are in theory time, which this one-entry table puts 37 s ahead of universal time.
  EXPECT_NEAR(blocks.front().first.mjd, found[0].rise.mjd + 37.0 / kSecondsPerDay, 1e-9);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_LE(blocks[i].second.mjd - blocks[i].first.mjd, ephemlib::LongestBlock(3.0) + 1e-12);
    EXPECT_GT(blocks[i].second.mjd, blocks[i].first.mjd);
    if (i > 0) {
      // Exact equality is meant: neighbours share the same limit, so no instant falls between
      // them.
      EXPECT_EQ(blocks[i].first.mjd, blocks[i - 1].second.mjd);
    }
  }
}

TEST(PassageSearch, SlowSatellitesGetSlicesWithoutGaps) {
  const std::vector<ephemlib::Passage> slices = ephemlib::SliceInterval({61400.0}, {61403.0}, 2.0);
  ASSERT_FALSE(slices.empty());
  EXPECT_NEAR(slices.front().rise.mjd, 61399.7, 1e-6);
  EXPECT_NEAR(slices.front().set.mjd - slices.front().rise.mjd, 0.15, 1e-6);
  // The slices run on until one begins more than 0.3 day after the end, and only the last may do
  // so.
  EXPECT_GT(slices.back().rise.mjd, 61403.3);
  EXPECT_LT(slices[slices.size() - 2].rise.mjd, 61403.3);
  for (std::size_t i = 1; i < slices.size(); ++i)
    EXPECT_EQ(slices[i].rise.mjd, slices[i - 1].set.mjd);
  // Lead and length do not both scale with 1/n: doubling the 0.3 and 0.15 day of n = 2 would put
  // this set at 61399.7.
  EXPECT_NEAR(ephemlib::SliceInterval({61400.0}, {61403.0}, 1.0)[0].set.mjd, 61399.95, 1e-6);
}

}  // namespace
}  // namespace zelmor::ephem::testing
