// How far a theory built straight from a two-line set lies from the set's own propagator over
// the days after its epoch: the figures the README gives for the thirty reference sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "driver/elements/two_line_sets.h"
#include "tests/driver/scripted_display.h"
#include "tests/driver/set_propagator.h"
#include "tests/driver/set_theory.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;
using testing::BuiltTheory;
using zelmor::testing::SetPropagator;

// The propagator's resonance terms of the one-day orbits and of the eccentric half-day ones are
// not written out in the tests' copy, so those sets have no outside reference here.
bool Resonant(double revolutions_a_day, double e) {
  return (revolutions_a_day > 0.8 && revolutions_a_day < 1.2) ||
         (revolutions_a_day > 1.89 && revolutions_a_day < 2.12 && e >= 0.5);
}

struct Distances {
  double day1 = 0, day3 = 0, largest = 0;  // km; the largest between the first and third day
};

Distances Measure(const BuiltTheory& theory, const SetPropagator& model) {
  auto distance = [&](double mjd) {
    const orbitlib::Vector3 r = theory.Position(mjd);
    const zelmor::testing::Vec s = model.Position(mjd);
    return std::hypot(r.x - s[0], r.y - s[1], r.z - s[2]);
  };
  const double epoch = model.epoch_mjd();
  Distances d{distance(epoch + 1.0), distance(epoch + 3.0), 0.0};
  for (int k = 0; k <= 2 * 144; ++k)
    d.largest = std::max(d.largest, distance(epoch + 1.0 + k / 144.0));
  return d;
}

TEST(TwoLineAccuracy, TheoryFromASetFollowsItsPropagatorForThreeDays) {
  const fs::path file = fs::path(ZELMOR_REFERENCE_DATA) / "real" / "tle-2026" / "mixed.tle";
  if (!fs::exists(file)) FAIL() << "reference data absent";
  const TextFile tle = TextFile::FromBytes("mixed.tle", ReadFileBytes(file.string()).value());
  const std::vector<TwoLineSet> sets = ReadTwoLineSets(tle);
  ASSERT_EQ(sets.size(), 30u);
  testing::WorkingDirectory dir("two-line-accuracy");
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    fs::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  // The largest distances (km) of the fast sets, of the other slow ones, and of XMM-NEWTON.
  Distances fast, slow, xmm;
  auto widen = [](Distances& into, const Distances& d) {
    into.day1 = std::max(into.day1, d.day1);
    into.day3 = std::max(into.day3, d.day3);
    into.largest = std::max(into.largest, d.largest);
  };
  int measured = 0;
  for (const TwoLineSet& set : sets) {
    const double n = std::stod(set.line2.substr(52, 11));
    const double e = std::stod("0." + set.line2.substr(26, 7));
    if (Resonant(n, e)) continue;
    const SetPropagator model(set.line1, set.line2);
    const double epoch = model.epoch_mjd();
    const BuiltTheory theory(ConvertNoradSet(set, "mixed.tle").elements, 1, epoch - 1.0,
                             epoch + 4.0);
    ASSERT_TRUE(theory.ok()) << set.name_line;
    const Distances d = Measure(theory, model);
    std::printf("%-26s %11.8f  1 d %9.3f  3 d %9.3f  largest %9.3f km\n", set.name_line.c_str(), n,
                d.day1, d.day3, d.largest);
    const bool is_xmm = set.name_line.rfind("XMM-NEWTON", 0) == 0;
    widen(is_xmm ? xmm : n > 6.0 ? fast : slow, d);
    ++measured;
  }
  std::printf("above 6 rev/day: %.1f km; slower: %.1f km; XMM-NEWTON: %.1f km (%d sets)\n",
              fast.largest, slow.largest, xmm.largest, measured);
  EXPECT_EQ(measured, 22);
  // The README's figures, held at 1.5 times.
  EXPECT_LT(fast.largest, 1.5 * 5.6);
  EXPECT_LT(slow.largest, 1.5 * 55.0);
  EXPECT_LT(xmm.largest, 1.5 * 510.0);
}

}  // namespace
}  // namespace zelmor::driver
