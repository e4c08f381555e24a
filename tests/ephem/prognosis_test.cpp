// The whole chain on the simulated cases: a theory built from the rough elements, fitted to the
// initial vectors, then the prognosis and the tables of a station, checked against the orbit.
#include "ephem/prognosis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/theory_data_file.h"
#include "common/units.h"
#include "ephem/run_inputs.h"
#include "ephemlib/calendar.h"
#include "work_dir.h"

namespace zelmor::ephem::testing {
namespace {

namespace fs = std::filesystem;

class Chain : public WorkDir {
 protected:
  // The theory of the case fitted to its vectors, as the driver runs the programs.
  bool Fit(const std::string& name, const char* left_out = nullptr) {
    const std::optional<std::string> folder = SimulatedCase(name);
    if (!folder || !CopyLists()) return false;
    if (left_out) fs::remove(left_out);
    orbit_.emplace(*folder);
    fs::copy_file(*folder + "/ElmSao.Tmp", "ElmSao.Tmp");
    std::ifstream in(*folder + "/vectors.irv");
    std::vector<ObservationRecord> records;
    for (std::string a, b; std::getline(in, a) && std::getline(in, b);) {
      std::istringstream first(a), second(b);
      int y, mo, d, h, mi, number, u1, u2;
      double s;
      ObservationRecord r;
      first >> y >> mo >> d >> h >> mi >> s >> r.measurement[0] >> r.measurement[1] >>
          r.measurement[2];
      second >> number >> u1 >> u2 >> r.station[0] >> r.station[1] >> r.station[2];
      r.time = ephemlib::DateToMjd(d, mo, y) + (h + (mi + s / 60.0) / 60.0) / 24.0;
      r.station_number = number;
      r.kind = -1;
      records.push_back(r);
    }
    code_ = std::to_string(records.front().station_number);
    code_.insert(0, 4 - code_.size(), '0');
    Write("SatNumF.in", "  -1\r\n" + code_ + "\r\n");
    WriteObservationFile("irvsdata.tmp", records);
    // A program that fails is a failure of the test, not a reason to skip it.
    auto run = [&](const char* program) {
      if (Run(program) == 0) return true;
      ADD_FAILURE() << program << " failed: " << Read("programs.log");
      return false;
    };
    for (const char* p : {"Zelmor02", "Zelmor03", "Zelmor04"}) {
      if (!run(p)) return false;
    }
    for (int pass = 1; pass <= 4; ++pass) {
      WriteIterationRequest(pass);
      if (!run("Zelmor05") || !run("Zelmor06")) return false;
    }
    mean_motion_ = ReadTheoryDataFile(code_)->CurrentElements().mean_motion;
    return true;
  }

  // The largest distance (km) of the approximation file's positions from the orbit, and their
  // RMS, sampled every minute inside the blocks within the orbit's days.
  std::pair<double, double> ApproximationError() const {
    const ephemlib::ApproximationFile file =
        *ephemlib::ReadApproximationFile(ephemlib::ApproximationFileName(code_));
    const TimeOffsetTable offsets = TimeOffsetTable::Read();
    double worst = 0, sum = 0;
    long n = 0;
    for (const ephemlib::ChebyshevBlock& block : file.blocks) {
      for (double t = std::ceil(offsets.ToUniversal(block.start()).mjd * 1440) / 1440;
           t <= offsets.ToUniversal(block.end()).mjd; t += 1.0 / 1440) {
        if (t < orbit_->first() + 0.01 || t > orbit_->last() - 0.01) continue;
        const ephemlib::Vec3 p = block.Position(offsets.ToTheory({t}));
        const ephemlib::SiderealAngle s = TableSiderealAngle(t);
        const ephemlib::Vec3 e = orbit_->EarthFixed(t);
        const double d = std::hypot(
            std::hypot(p[0] * s.cos + p[1] * s.sin - e[0], -p[0] * s.sin + p[1] * s.cos - e[1]),
            p[2] - e[2]);
        worst = std::max(worst, d);
        sum += d * d;
        ++n;
      }
    }
    return {worst, n ? std::sqrt(sum / n) : 0.0};
  }

  Direction Truth(double t, const GeodeticStation& station) const {
    Direction d = LookAngles(orbit_->EarthFixed(t), station);
    d.altitude += ephemlib::RefractionAtAltitude({}, d.altitude * ephemlib::kRadiansPerDegree) /
                  ephemlib::kRadiansPerDegree;
    return d;
  }

  // Rows beyond the printed precision (degrees, km) plus the orbit's error (km).
  int Beyond(const std::vector<TableRow>& rows, const GeodeticStation& station, double angle,
             double range, double orbit) const {
    int beyond = 0;
    for (const TableRow& r : rows) {
      if (r.mjd < orbit_->first() + 0.01 || r.mjd > orbit_->last() - 0.01) continue;
      const Direction truth = Truth(r.mjd, station);
      const double extra = orbit / truth.range / ephemlib::kRadiansPerDegree;
      const double daz = std::fabs(std::remainder(r.values[0] - truth.azimuth, 360.0)) *
                         std::cos(truth.altitude * ephemlib::kRadiansPerDegree);
      if (daz > angle + extra || std::fabs(r.values[1] - truth.altitude) > angle + extra ||
          std::fabs(r.values[2] - truth.range) > range + orbit)
        ++beyond;
    }
    return beyond;
  }

  std::optional<TrueOrbit> orbit_;
  std::string code_;
  double mean_motion_ = 0;
};

constexpr double kArcsecond = 1.0 / 3600;

// The progress line keeps its columns up to 9999 positions and then widens its count, which
// never turns into asterisks.
TEST(Prognosis, TheProgressLineCountsPastTenThousand) {
  const std::array<double, 6> e{1.5, 1e-6, 2e-5, 0.01, -0.02, 0.003};
  EXPECT_EQ(NodeLine(99, TheoryTime{61401.25}, e),
            "   99  61401.2500      1.50 0.0000010  0.000020   0.01000  -0.02000  0.003000");
  for (long node : {9999L, 10000L, 123456L}) {
    const std::string line = NodeLine(node, TheoryTime{61401.25}, e);
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
    EXPECT_EQ(std::stol(line.substr(0, line.size() - 72)), node) << line;
    EXPECT_EQ(line.substr(line.size() - 72), NodeLine(99, TheoryTime{61401.25}, e).substr(5));
  }
}

TEST_F(Chain, FittedOrbitsGiveTablesWithinTheirError) {
  struct Case {
    const char* name;
    double figure;  ///< metres, the 3-D RMS of a correct fit
  };
  const GeodeticStation stations[] = {
      {50.0, 30.0, 200.0}, {-33.9, 151.2, 50.0}, {39.7, -105.0, 1600.0}};
  const Case cases[] = {{"medium", 0.8},    {"low", 2.6},        {"critical", 0.8},
                        {"eccentric", 1.7}, {"navigation", 3.2}, {"synchronous", 92}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) {
      TearDown();
      SetUp();
    }
    if (!Fit(c.name)) FAIL() << "reference data or coefficient lists absent";
    std::size_t rows = 0;
    for (const GeodeticStation& station : stations) {
      SCOPED_TRACE(station.latitude);
      WriteEphemerisRequest(Request(station, 61401, 61406, 60, 10, 'D', 0));
      ASSERT_EQ(Run("Zelmor08"), 0) << Read("programs.log");
      ASSERT_EQ(Run("Zelmor09"), 0) << Read("programs.log");
      const auto [worst, rms] = ApproximationError();
      const std::vector<TableRow> ephemeris = EphemerisTableRows(Read("SatOrb01.Eph"));
      rows += ephemeris.size();
      EXPECT_EQ(Beyond(ephemeris, station, kArcsecond, 0.0005, worst), 0);
      std::printf("%-12s station %6.1f: approximation %.2f m RMS, %.2f m at most; %zu rows", c.name,
                  station.latitude, rms * 1000, worst * 1000, ephemeris.size());
      // The positions come within a few times the fit's own figure of the orbit.
      EXPECT_LT(rms * 1000, std::max(6.0, 2 * c.figure));
      if (mean_motion_ > 4.9) {
        ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
        const std::vector<TableRow> pointing = PointingRows(Read("EfKesp01.AFU"));
        const std::vector<TableRow> states = StateRows(Read("EfKesp01.AFZ"));
        EXPECT_EQ(Beyond(pointing, station, 0.00005, 0.000005, worst), 0);
        double sum = 0;
        long n = 0;
        for (const TableRow& r : states) {
          if (r.mjd < orbit_->first() + 0.01 || r.mjd > orbit_->last() - 0.01) continue;
          const ephemlib::Vec3 e = orbit_->EarthFixed(r.mjd);
          for (int k = 0; k < 3; ++k) sum += std::pow(r.values[k] - e[k], 2);
          ++n;
        }
        ASSERT_GT(n, 50);
        const double afz = std::sqrt(sum / n) * 1000;
        std::printf(", AFZ %.2f m RMS over %ld rows", afz, n);
        // The README's figure for these tables is 0.5 to 1.6 m.
        EXPECT_LT(afz, 1.5 * 1.6);
      } else {
        WriteEphemerisRequest(Request(station, 61401, 61406, 60, 10, 'D', 0));
      }
      std::printf("\n");
      for (const char* name : {"SatOrb01.Eph", "SatVux01.Eph", "EfKesp01.AFU", "EfKesp01.AFX",
                               "EfKesp01.AFZ", "ProgDay.Tmp"})
        fs::remove(name);
    }
    EXPECT_GT(rows, 500u);
  }
}

// The fitted orbits: every Earth-fixed row of the pointing tables, those of the passes sampled
// more finely included, is the orbit at its printed time within the approximation's own distance
// from the orbit at that moment (the fit's few metres) and the printed metre, at several stations
// and minimum altitudes.
TEST_F(Chain, EarthFixedRowsAreWithinTheOrbitsErrorAtTheirTimes) {
  const GeodeticStation stations[] = {
      {47.07, 15.49, 540.0}, {50.0, 30.0, 200.0}, {-33.9, 151.2, 50.0}};
  for (const char* name : {"low", "critical", "eccentric"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    if (!Fit(name)) FAIL() << "reference data or coefficient lists absent";
    long rows = 0;
    double worst = 0, worst_orbit = 0;
    for (const GeodeticStation& station : stations) {
      SCOPED_TRACE(station.latitude);
      WriteEphemerisRequest(Request(station, 61401, 61406, 60, 0, 'D', 0));
      ASSERT_EQ(Run("Zelmor08"), 0) << Read("programs.log");
      const ephemlib::ApproximationFile file =
          *ephemlib::ReadApproximationFile(ephemlib::ApproximationFileName(code_));
      const TimeOffsetTable offsets = TimeOffsetTable::Read();
      for (int minimum : {0, 10, 30, 60}) {
        SCOPED_TRACE(minimum);
        WriteEphemerisRequest(Request(station, 61401, 61406, 60, minimum, 'D', 0));
        ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
        for (const TableRow& r : StateRows(Read("EfKesp01.AFZ"))) {
          if (r.mjd < orbit_->first() + 0.01 || r.mjd > orbit_->last() - 0.01) continue;
          const TheoryTime tt = offsets.ToTheory({r.mjd});
          const auto block = std::find_if(file.blocks.begin(), file.blocks.end(),
                                          [&](const auto& b) { return b.Contains(tt); });
          ASSERT_NE(block, file.blocks.end()) << r.mjd;
          const ephemlib::Vec3 p = block->Position(tt), e = orbit_->EarthFixed(r.mjd);
          const ephemlib::SiderealAngle s = TableSiderealAngle(r.mjd);
          const ephemlib::Vec3 q{p[0] * s.cos + p[1] * s.sin, -p[0] * s.sin + p[1] * s.cos, p[2]};
          for (int k = 0; k < 3; ++k) {
            const double orbit = std::fabs(q[k] - e[k]);
            // Printed to the metre; the times exact to a microsecond.
            EXPECT_LE(std::fabs(r.values[k] - e[k]), orbit + 0.0005 + 1e-5) << r.mjd;
            worst = std::max(worst, std::fabs(r.values[k] - e[k]));
            worst_orbit = std::max(worst_orbit, orbit);
          }
          ++rows;
        }
      }
    }
    std::printf(
        "%-9s %ld Earth-fixed rows, at most %.2f m from the orbit, which the "
        "approximation is %.2f m from at most\n",
        name, rows, worst * 1000, worst_orbit * 1000);
    EXPECT_GT(rows, 1000);
  }
}

// The elongated orbit fitted to its vectors, whose prognosis comes in slices cut shorter near the
// perigee: from each station one head a pass of the orbit above the minimum altitude, its
// culmination inside its rows and above the minimum.
TEST_F(Chain, TheElongatedOrbitsPassesGetOneHeadEach) {
  if (!Fit("elongated", "TES.PGM")) FAIL() << "reference data or coefficient lists absent";
  const GeodeticStation stations[] = {
      {50.0, 30.0, 200.0}, {47.07, 15.49, 540.0}, {-25.9, 27.7, 1400.0}};
  for (const GeodeticStation& station : stations) {
    SCOPED_TRACE(station.latitude);
    const int minimum = 10;
    WriteEphemerisRequest(Request(station, 61401, 61406, 120, minimum, 'D', 0));
    ASSERT_EQ(Run("Zelmor08"), 0) << Read("programs.log");
    ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
    const std::size_t blocks =
        ephemlib::ReadApproximationFile(ephemlib::ApproximationFileName(code_))->blocks.size();
    const std::vector<PassRows> passes = PassBlocks(Read("EfKesp01.AFU"));
    // The theory is within a few kilometres of the orbit, a few hundredths of a degree at this
    // distance: a pass's limits are known to a few minutes.
    auto altitude = [&](double t) { return Truth(t, station).altitude; };
    const auto truth =
        BruteForcePasses(altitude, orbit_->first() + 0.01, orbit_->last() - 0.01, minimum, 30.0);
    std::vector<int> heads(truth.size(), 0);
    for (const PassRows& p : passes) {
      SCOPED_TRACE(p.top.mjd);
      EXPECT_GE(p.top.mjd, p.search.front().mjd);
      EXPECT_LE(p.top.mjd, p.search.back().mjd);
      EXPECT_GE(p.top.values[1], minimum);
      for (std::size_t k = 0; k < truth.size(); ++k)
        heads[k] += truth[k].first <= p.top.mjd && p.top.mjd <= truth[k].second;
    }
    int passes_within = 0;
    for (std::size_t k = 0; k < truth.size(); ++k) {
      if (truth[k].first < 61401 || truth[k].second > 61405.5) continue;
      ++passes_within;
      EXPECT_EQ(heads[k], 1) << "the pass from " << truth[k].first << " to " << truth[k].second;
    }
    std::printf(
        "elongated at %5.1f: %zu blocks, %zu heads; %d passes of the orbit inside the "
        "request\n",
        station.latitude, blocks, passes.size(), passes_within);
    for (const char* name : {"EfKesp01.AFU", "EfKesp01.AFX", "EfKesp01.AFZ", "ProgDay.Tmp"})
      fs::remove(name);
  }
}

// Every block of the approximation file reproduces the theory it approximates, for every orbit,
// the elongated one with its fast perigee included; and the tables then follow the orbit.
TEST_F(Chain, EveryBlockReproducesTheTheory) {
  struct Case {
    const char* name;
    const char* left_out;  ///< a coefficient list the case is fitted without
  };
  const GeodeticStation station{47.07, 15.49, 540.0};
  for (const Case& c :
       {Case{"medium", nullptr}, Case{"medium-zonal", nullptr}, Case{"medium-gravity", nullptr},
        Case{"low", nullptr}, Case{"critical", nullptr}, Case{"eccentric", nullptr},
        Case{"navigation", nullptr}, Case{"synchronous", nullptr}, Case{"circular", nullptr},
        Case{"elongated", "TES.PGM"}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (!Fit(c.name, c.left_out)) FAIL() << "reference data or coefficient lists absent";
    WriteEphemerisRequest(Request(station, 61401, 61406, 60, 10, 'D', 0));
    ASSERT_EQ(Run("Zelmor08"), 0) << Read("programs.log");
    const ephemlib::ApproximationFile file =
        *ephemlib::ReadApproximationFile(ephemlib::ApproximationFileName(code_));
    const TimeOffsetTable offsets = TimeOffsetTable::Read();
    const Prognosis prognosis(*ReadTheoryDataFile(code_), code_, offsets, TheoryTime{61399},
                              TheoryTime{61409});
    double worst = 0;
    for (const ephemlib::ChebyshevBlock& block : file.blocks) {
      double off = 0;
      for (int i = 0; i <= 300; ++i) {
        const TheoryTime t{block.start().mjd + (block.end().mjd - block.start().mjd) * i / 300};
        const ephemlib::Vec3 p = block.Position(t), q = prognosis.Position(t);
        off = std::max(off, std::hypot(std::hypot(p[0] - q[0], p[1] - q[1]), p[2] - q[2]));
      }
      // A block leaves out at most 10 cm of the positions it stands for.
      EXPECT_LT(off * 1000, 0.1) << "block " << block.start().mjd << " to " << block.end().mjd;
      worst = std::max(worst, off);
    }
    std::printf("%-15s %4zu blocks, within %.4f m of the theory\n", c.name, file.blocks.size(),
                worst * 1000);
    if (std::string(c.name) != "elongated") continue;
    // The theory's own distance from the orbit over the days of the tables bounds their rows.
    double orbit_error = 0;
    for (double t = 61401; t <= orbit_->last() - 0.01; t += 1.0 / 1440) {
      const ephemlib::Vec3 p = prognosis.Position(offsets.ToTheory({t}));
      const ephemlib::SiderealAngle s = SiderealAt({t});
      const ephemlib::Vec3 e = orbit_->EarthFixed(t);
      orbit_error =
          std::max(orbit_error, std::hypot(std::hypot(p[0] * s.cos + p[1] * s.sin - e[0],
                                                      -p[0] * s.sin + p[1] * s.cos - e[1]),
                                           p[2] - e[2]));
    }
    ASSERT_EQ(Run("Zelmor09"), 0) << Read("programs.log");
    const std::vector<TableRow> rows = EphemerisTableRows(Read("SatOrb01.Eph"));
    ASSERT_GT(rows.size(), 500u);
    const int beyond = Beyond(rows, station, kArcsecond, 0.0005, orbit_error);
    std::printf("elongated: the theory within %.0f m of the orbit; %d of %zu rows beyond that\n",
                orbit_error * 1000, beyond, rows.size());
    EXPECT_EQ(beyond, 0);
  }
}

// Over five weeks of the low orbit from Graz, every pass that a brute-force scan of the theory
// finds above the minimum altitude, the grazing ones included, is in the pointing table.
TEST_F(Chain, FiveWeeksOfPointingTablesHoldEveryPassAboveTheMinimum) {
  if (!Fit("low")) FAIL() << "reference data or coefficient lists absent";
  const GeodeticStation graz{47.07, 15.49, 540.0};
  const double start = 61401, end = 61436;
  WriteEphemerisRequest(Request(graz, start, end, 60, 10, 'D', 0));
  ASSERT_EQ(Run("Zelmor08"), 0) << Read("programs.log");
  ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
  const std::vector<TableRow> culminations = Culminations(Read("EfKesp01.AFU"));
  const TimeOffsetTable offsets = TimeOffsetTable::Read();
  const Prognosis prognosis(*ReadTheoryDataFile(code_), code_, offsets, TheoryTime{start - 2},
                            TheoryTime{end + 3});
  const ephemlib::Vec3 xyz = graz.Cartesian();
  const ephemlib::Station station(xyz[0], xyz[1], xyz[2],
                                  graz.latitude * ephemlib::kRadiansPerDegree);
  const ephemlib::Refraction refraction = ephemlib::Refraction::Weather({});
  // The full theory wherever its mean motion alone comes near the limit: the short-periodic
  // terms move a low satellite by a few kilometres, a few hundredths of a degree.
  auto altitude = [&](double t) {
    const TheoryTime tt = offsets.ToTheory({t});
    const double mean =
        ephemlib::Topocentric(SiderealAt({t}), prognosis.MeanPosition(tt), station, refraction)
            .altitude;
    if (mean < 8.0) return mean;
    return ephemlib::Topocentric(SiderealAt({t}), prognosis.Position(tt), station, refraction)
        .altitude;
  };
  int passes = 0, missing = 0;
  double lowest = 90;
  for (auto [rise, set] : BruteForcePasses(altitude, start, end + 0.1, 10.0, 10.0)) {
    if (rise > end || set < start + 0.01) continue;
    ++passes;
    bool found = false;
    for (const TableRow& top : culminations) {
      for (double t : {top.mjd, top.mjd + 1}) found = found || (t >= rise && t <= set);
    }
    EXPECT_TRUE(found) << "the pass from " << rise << " to " << set << " is missing";
    missing += !found;
    double peak = 0;
    for (double t = rise; t <= set; t += 2.0 / kSecondsPerDay) peak = std::max(peak, altitude(t));
    lowest = std::min(lowest, peak);
  }
  std::printf("%d passes above 10 degrees in five weeks, the lowest peaking at %.2f; %d missing\n",
              passes, lowest, missing);
  EXPECT_GT(passes, 150);
}

TEST_F(Chain, ThePrognosisIsReusedOnlyWhileItCoversTheRequest) {
  if (!Fit("medium")) FAIL() << "reference data or coefficient lists absent";
  const GeodeticStation station{50.0, 30.0, 200.0};
  WriteEphemerisRequest(Request(station, 61401, 61404, 60, 10, 'D', 0));
  // Work files of an interrupted run neither survive nor feed the new prognosis.
  Write("MomEvent.tmp", "  1    61401.0000000000\r\n  2    61401.5000000000\r\n");
  Write("Correct.tmp", std::string(800, '\x7f'));
  ASSERT_EQ(Run("Zelmor08"), 0);
  EXPECT_FALSE(fs::exists("MomEvent.tmp"));
  EXPECT_FALSE(fs::exists("Correct.tmp"));
  const std::string name = ephemlib::ApproximationFileName(code_);
  const std::string first = Read(name);
  fs::remove(name + ".kept");
  fs::last_write_time(name, fs::last_write_time(name) - std::chrono::hours(1));
  const auto stamp = fs::last_write_time(name);
  // A shorter interval and a station 150 km away are served by the same file.
  const GeodeticStation near{51.0, 31.0, 200.0};
  WriteEphemerisRequest(Request(near, 61402, 61403, 60, 10, 'D', 0));
  fs::remove("programs.log");
  ASSERT_EQ(Run("Zelmor08"), 0);
  EXPECT_EQ(fs::last_write_time(name), stamp);
  EXPECT_EQ(Read("programs.log"), "") << "a reused prognosis shows nothing";
  // One day more is not: its passages are missing from the file.
  WriteEphemerisRequest(Request(station, 61401, 61405, 60, 10, 'D', 0));
  ASSERT_EQ(Run("Zelmor08"), 0);
  EXPECT_NE(fs::last_write_time(name), stamp);
  const ephemlib::ApproximationFile longer = *ephemlib::ReadApproximationFile(name);
  EXPECT_GT(longer.blocks.back().end().mjd, 61404.5);
  // A damaged file is made anew, not reused.
  Write(name, first.substr(0, first.size() / 2));
  ASSERT_EQ(Run("Zelmor08"), 0) << Read("programs.log");
  EXPECT_EQ(ephemlib::ReadApproximationFile(name)->blocks.size(), longer.blocks.size());
}

TEST_F(Chain, PassagesOfFiveWeeksAreThoseOfABruteForceScan) {
  if (!Fit("low")) FAIL() << "reference data or coefficient lists absent";
  const TheoryDataFile data = *ReadTheoryDataFile(code_);
  const TimeOffsetTable offsets = TimeOffsetTable::Read();
  const double start = 61401, end = 61436;
  const Prognosis prognosis(data, code_, offsets, TheoryTime{start - 2}, TheoryTime{end + 3});
  int compared = 0;
  for (const GeodeticStation& g :
       {GeodeticStation{50.0, 30.0, 200.0}, GeodeticStation{-33.9, 151.2, 50.0},
        GeodeticStation{39.7, -105.0, 1600.0}, GeodeticStation{0.3, 10.0, 0.0},
        GeodeticStation{-60, -60, 0}}) {
    const ephemlib::Vec3 xyz = g.Cartesian();
    const ephemlib::Station station(xyz[0], xyz[1], xyz[2],
                                    g.latitude * ephemlib::kRadiansPerDegree);
    const std::vector<ephemlib::Passage> found = PrognosisPassages(
        prognosis, station, offsets, EarthRotationTable(), {start}, {end}, mean_motion_);
    auto altitude = [&](double t) {
      return ephemlib::Topocentric(SiderealAt({t}), prognosis.MeanPosition(offsets.ToTheory({t})),
                                   station, ephemlib::Refraction::Approximate())
          .altitude;
    };
    const auto truth =
        BruteForcePasses(altitude, start, end + 0.2, ephemlib::kPassageAltitude, 10.0);
    for (auto [rise, set] : truth) {
      if (rise > end || set < start + 0.1) continue;
      const ephemlib::Passage* match = nullptr;
      for (const ephemlib::Passage& p : found) {
        if (p.rise.mjd < set && p.set.mjd > rise) match = &p;
      }
      ASSERT_NE(match, nullptr) << "passage at " << rise;
      EXPECT_NEAR(match->rise.mjd, rise, 0.3 / kSecondsPerDay);
      EXPECT_NEAR(match->set.mjd, set, 0.3 / kSecondsPerDay);
      ++compared;
    }
    std::size_t inside = 0;
    for (const ephemlib::Passage& p : found) inside += p.rise.mjd < end && p.set.mjd > start + 0.1;
    std::size_t expected = 0;
    for (auto [rise, set] : truth) expected += rise < end && set > start + 0.1;
    EXPECT_EQ(inside, expected);
  }
  std::printf("%d passages of five weeks compared\n", compared);
  EXPECT_GT(compared, 500);
}

}  // namespace
}  // namespace zelmor::ephem::testing
