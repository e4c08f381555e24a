// The drag of the element sets that carry a change of period, measured against the general-
// perturbation model of two-line sets: a decaying satellite's draconic and osculating sets made
// from that model's states, as an operator makes them, must predict as its two-line set does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/files.h"
#include "common/mean_element_file.h"
#include "common/time.h"
#include "common/units.h"
#include "driver/astro.h"
#include "driver/elements/conversions.h"
#include "driver/elements/element_sets.h"
#include "driver/elements/two_line_sets.h"
#include "orbitlib/position.h"
#include "tests/driver/scripted_display.h"
#include "tests/driver/set_propagator.h"
#include "tests/driver/set_theory.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;
using zelmor::testing::SetPropagator;

double Distance(const double a[3], const double b[3]) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The published test cases of the model: the report's set 88888 (a perigee below 220 km, the
// simplified drag) and the Vanguard set 00005 (the full drag terms).
TEST(SetPropagator, PublishedTestCases) {
  struct Case {
    const char* line1;
    const char* line2;
    double tolerance;  // km
    // Minutes from the epoch, position (km) and velocity (km/s).
    std::vector<std::array<double, 7>> states;
  };
  // The report's figures of 88888 came from constants rounded otherwise: metres apart.
  const Case cases[] = {
      {"1 88888U          80275.98708465  .00073094  13844-3  66816-4 0     8",
       "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518   105",
       0.02,
       {{0, 2328.97048951, -5995.22076416, 1719.97067261, 2.91207230, -0.98341546, -7.09081703},
        {360, 2456.10705566, -6071.93853760, 1222.89727783, 2.67938992, -0.44829041, -7.22879231},
        {720, 2567.56195068, -6112.50384522, 713.96397400, 2.44024599, 0.09810869, -7.31995916},
        {1080, 2663.09078980, -6115.48229980, 196.39640427, 2.19611958, 0.65241995, -7.36282432},
        {1440, 2742.55133057, -6079.67144775, -326.38095856, 1.94850229, 1.21106251, -7.35619372}}},
      {"1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753",
       "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667",
       1e-3,
       {{0, 7022.46529266, -1400.08296755, 0.03995155, 1.893841015, 6.405893759, 4.534807250},
        {360, -7154.03120202, -3783.17682504, -3536.19412294, 4.741887409, -4.151817765,
         -2.093935425}}},
  };
  for (const Case& c : cases) {
    const SetPropagator model(c.line1, c.line2);
    for (const std::array<double, 7>& row : c.states) {
      const SetPropagator::State s = model.At(row[0]);
      EXPECT_LT(Distance(s.r.data(), &row[1]), c.tolerance) << c.line2 << " at " << row[0];
      EXPECT_LT(Distance(s.v.data(), &row[4]), c.tolerance / 1000) << c.line2 << " at " << row[0];
    }
  }
}

constexpr double kMinutesPerDay = 1440.0;

// Osculating Keplerian elements of a state for the gravity parameter of the osculating sets.
struct Kepler {
  double axis, e, inclination, node, perigee;  // km and degrees
};
Kepler KeplerOf(const SetPropagator::State& s) {
  constexpr double mu = 398600.47;
  const double* r = s.r.data();
  const double* v = s.v.data();
  const double rn = std::hypot(r[0], r[1], r[2]);
  const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2],
                       r[0] * v[1] - r[1] * v[0]};
  const double hn = std::hypot(h[0], h[1], h[2]);
  const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  double ev[3];
  for (int k = 0; k < 3; ++k) ev[k] = ((v2 - mu / rn) * r[k] - rv * v[k]) / mu;
  const double node = std::atan2(h[0], -h[1]);
  // The perigee from the ascending node along the motion.
  const double nx = std::cos(node), ny = std::sin(node);
  const double along = ev[0] * nx + ev[1] * ny;
  const double across =
      (h[0] * (ny * ev[2]) - h[1] * (nx * ev[2]) + h[2] * (nx * ev[1] - ny * ev[0])) / hn;
  Kepler k;
  k.axis = 1.0 / (2.0 / rn - v2 / mu);
  k.e = std::hypot(ev[0], ev[1], ev[2]);
  k.inclination = std::acos(h[2] / hn) * kDegreesPerRadian;
  k.node = std::fmod(node * kDegreesPerRadian + 360.0, 360.0);
  k.perigee = std::fmod(std::atan2(across, along) * kDegreesPerRadian + 360.0, 360.0);
  return k;
}

// A two-line set of a decaying satellite, its model and the sets an operator makes from the
// model's states at an ascending node just after the set's epoch.
// The date and the clock of a set, as an operator types them.
template <class Set>
void SetClock(Set& s, const CalendarDate& d) {
  s.day = d.day;
  s.month = d.month;
  s.year = d.year;
  s.hour = static_cast<int>(d.seconds / 3600.0);
  s.minute = static_cast<int>((d.seconds - 3600.0 * s.hour) / 60.0);
  s.seconds = d.seconds - 3600.0 * s.hour - 60.0 * s.minute;
}

class DecayingSatellite : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path file = fs::path(ZELMOR_REFERENCE_DATA) / "real" / "tle-2026" / "mixed.tle";
    ASSERT_TRUE(fs::exists(file)) << "reference data absent";
    const TextFile tle = TextFile::FromBytes("mixed.tle", ReadFileBytes(file.string()).value());
    for (const TwoLineSet& s : ReadTwoLineSets(tle)) {
      if (s.name_line.rfind("ISS (ZARYA)", 0) == 0) set_ = s;
    }
    ASSERT_FALSE(set_.line1.empty());
    model_.emplace(set_.line1, set_.line2);
    epoch_ = model_->epoch_mjd();
    // The ascending nodes of the eight revolutions before and after the first one after the
    // epoch; their times fitted by t0 + P k + dP k^2 / 2 give the draconic period at node 0
    // and its change per revolution.
    std::vector<double> nodes;
    for (double t = epoch_ - 0.6; nodes.size() < 17; t = nodes.back() + 0.01) {
      nodes.push_back(NodeAfter(t));
      if (nodes.size() == 9 && nodes[8] < epoch_) nodes.erase(nodes.begin());
    }
    double sums[3][4] = {};
    for (int k = -8; k <= 8; ++k) {
      const double f[3] = {1.0, static_cast<double>(k), 0.5 * k * k};
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) sums[a][b] += f[a] * f[b];
        sums[a][3] += f[a] * (nodes[static_cast<std::size_t>(k + 8)] - nodes[8]) * kMinutesPerDay;
      }
    }
    // Gaussian elimination of the three normal equations.
    for (int a = 0; a < 3; ++a) {
      for (int b = a + 1; b < 3; ++b) {
        const double q = sums[b][a] / sums[a][a];
        for (int c = a; c < 4; ++c) sums[b][c] -= q * sums[a][c];
      }
    }
    double x[3];
    for (int a = 2; a >= 0; --a) {
      x[a] = sums[a][3];
      for (int b = a + 1; b < 3; ++b) x[a] -= sums[a][b] * x[b];
      x[a] /= sums[a][a];
    }
    node_ = nodes[8];
    draconic_period_ = x[1];
    period_change_ = x[2];
  }

  SetPropagator::State StateAt(double mjd) const {
    return model_->At((mjd - epoch_) * kMinutesPerDay);
  }

  // The first ascending node after `mjd`, to a microsecond.
  double NodeAfter(double mjd) const {
    const double step = 1.0 / kMinutesPerDay;
    double a = mjd;
    while (!(StateAt(a).r[2] < 0.0 && StateAt(a + step).r[2] >= 0.0)) a += step;
    double b = a + step;
    while (b - a > 1e-11) {
      const double m = 0.5 * (a + b);
      (StateAt(m).r[2] < 0.0 ? a : b) = m;
    }
    return 0.5 * (a + b);
  }

  OsculatingSet Osculating() const {
    const Kepler k = KeplerOf(StateAt(node_));
    OsculatingSet s;
    s.name = "ISS";
    // The time of the set is three hours ahead of universal time.
    SetClock(s, MjdToDate(node_ + 3.0 / 24.0));
    s.period_change = period_change_;
    s.axis = k.axis;
    s.eccentricity = k.e;
    s.inclination = k.inclination;
    s.node = k.node;
    s.perigee = k.perigee;
    return s;
  }

  DraconicSet Draconic() const {
    const Kepler k = KeplerOf(StateAt(node_));
    DraconicSet s;
    SetClock(s, MjdToDate(node_));
    s.period = draconic_period_;
    s.period_change = period_change_;
    s.inclination = k.inclination;
    s.node = k.node;
    s.l = k.e * std::cos(k.perigee * kRadiansPerDegree);
    s.h = k.e * std::sin(k.perigee * kRadiansPerDegree);
    return s;
  }

  // The distance (km) of the theory built from `elements` from the model, at whole days on
  // from the two-line set's epoch: 1, 2, 3, and the largest between the first and the third
  // day, sampled every ten minutes.
  std::array<double, 4> Errors(const MeanElements& elements) const {
    const testing::BuiltTheory theory(elements, 1, epoch_ - 1.0, epoch_ + 4.0);
    if (!theory.ok()) return {1e9, 1e9, 1e9, 1e9};
    auto distance = [&](double mjd) {
      const orbitlib::Vector3 r = theory.Position(mjd);
      const double position[3] = {r.x, r.y, r.z};
      return Distance(position, StateAt(mjd).r.data());
    };
    std::array<double, 4> out = {distance(epoch_ + 1), distance(epoch_ + 2), distance(epoch_ + 3),
                                 0.0};
    out[3] = std::max({out[0], out[1], out[2]});
    for (double t = epoch_ + 1.0; t <= epoch_ + 3.0; t += 10.0 / kMinutesPerDay) {
      out[3] = std::max(out[3], distance(t));
    }
    return out;
  }

  TwoLineSet set_;
  std::optional<SetPropagator> model_;
  double epoch_ = 0;
  double node_ = 0, draconic_period_ = 0, period_change_ = 0;
};

TEST_F(DecayingSatellite, SetsWithAChangeOfPeriodPredictAsTheTwoLineSet) {
  const fs::path bin = fs::path(ZELMOR_BINARY_DIR) / "bin";
  for (const char* program : {"Zelmor02", "Zelmor03"}) {
    ASSERT_TRUE(fs::exists(bin / program)) << program << " is not built";
  }
  // The satellite decays: its period shortens by about 5 ms each revolution.
  EXPECT_LT(period_change_, -6e-5);
  testing::WorkingDirectory dir("drag-sets");
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    fs::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  struct Kind {
    const char* name;
    MeanElements elements;
    double limit;  // km
  };
  const Kind kinds[] = {
      {"two-line", ConvertNoradSet(set_, "mixed.tle").elements, 5.0},
      {"osculating", ConvertOsculatingSet(Osculating()), 5.0},
      {"draconic", DraconicToMean(Draconic(), "ISS"), 25.0},
  };
  for (const Kind& kind : kinds) {
    const std::array<double, 4> e = Errors(kind.elements);
    std::printf("%-10s  1 d %8.3f km  2 d %8.3f km  3 d %8.3f km  largest %8.3f km\n", kind.name,
                e[0], e[1], e[2], e[3]);
    EXPECT_LT(e[3], kind.limit) << kind.name;
  }
}

}  // namespace
}  // namespace zelmor::driver
