// Ranges and angles made from a simulated orbit, with noise, a drift of the mean anomaly and a
// few outliers, fitted from a start some kilometres off; the orbit is then measured against the
// same orbit's vectors. The observations come from the tests' own reduction (sky.h), so that a
// fault of the system's reduction models shows in the fit instead of cancelling out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "orbitlib/reduction.h"
#include "scratch.h"
#include "sky.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;
namespace sky = testing::sky;
using sky::Vec;

// Theory time minus UTC of the simulated days.
constexpr double kOffsetDays = 37.0 / kSecondsPerDay;
constexpr double kDrift = 5e-7;  // rad/day^2, added to the mean anomaly
constexpr double kStart = 61400.0;
constexpr double kEarthRotation = 7.2921158546e-05;  // rad/s, the rate of the sidereal time
constexpr double kLatitude = 47.92 * kPi / 180;

const std::vector<std::string> kAllLists = {"ZON.PGM",      "TES.PGM",  "LUS.PGM",  "NUT.PGM",
                                            "NonDirPt.PGM", "PRES.PGM", "TITU.PGM", "TIOC.PGM"};

// An Earth-fixed vector turned by the mean sidereal time of the universal time `utc` into the
// frame in which the import gives the stations (with UT1 = UTC and no polar motion).
Vec ToTheoryFrame(const std::array<double, 3>& fixed, double utc, double scale = 1.0) {
  const double g = sky::MeanSiderealTime(utc), c = std::cos(g), s = std::sin(g);
  return {scale * (fixed[0] * c - fixed[1] * s), scale * (fixed[0] * s + fixed[1] * c),
          scale * fixed[2]};
}

double Elevation(const Vec& station, const Vec& rho) {
  return std::asin(sky::Dot(station, rho) / (sky::Length(station) * sky::Length(rho)));
}

class SyntheticFit : public testing::Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    if (!fs::exists(Simulated()) || !HaveLists()) return;
    orbit_ = std::make_unique<testing::ReferenceOrbit>(Simulated() / "medium" / "orbit.txt");
    // The mean motion of the case, for the along-track shift that the drift makes.
    mean_motion_ = 6.46952408 * kTwoPi;
    // A station on a sphere, whose vertical is its radius.
    const double lon = 19.89 * kPi / 180, r = 6367444.0;
    station_ = {r * std::cos(kLatitude) * std::cos(lon), r * std::cos(kLatitude) * std::sin(lon),
                r * std::sin(kLatitude)};
  }
  bool Ready() const { return orbit_ != nullptr; }

  // The truth in the theory's frame (km, km/s): the simulated orbit decaying as under a drag that
  // gains the mean anomaly kDrift tau^2, so ahead along the track and lower by 2/3 of the relative
  // gain in mean motion.
  std::array<Vec, 2> Truth(double utc) const {
    const double tau = utc - kStart;
    const double gain = 2.0 * kDrift * tau / mean_motion_;
    const double shifted = utc + kDrift * tau * tau / mean_motion_;
    const double g = sky::MeanSiderealTime(shifted), s = std::sin(g), c = std::cos(g);
    const auto r = orbit_->At(shifted), v = orbit_->At(shifted, true);
    // Earth-fixed velocity plus the rotation of the frame, then both turned by the sidereal angle.
    const double ax = v[0] - kEarthRotation * r[1], ay = v[1] + kEarthRotation * r[0];
    const double fr = 0.001 * (1.0 - 2.0 * gain / 3.0), fv = 0.001 * (1.0 + gain / 3.0);
    return {Vec{fr * (r[0] * c - r[1] * s), fr * (r[0] * s + r[1] * c), fr * r[2]},
            Vec{fv * (ax * c - ay * s), fv * (ax * s + ay * c), fv * v[2]}};
  }
  Vec TruthPosition(double utc) const { return Truth(utc)[0]; }

  // Theory from the case's rough elements moved some kilometres along and across the track.
  void TheoryFromOffStart(int kind) {
    CopyLists(kAllLists);
    TextFile el = ReadTextFile((Simulated() / "medium" / "ElmSao.Tmp").string());
    auto shifted = [&](int line, double by) {
      char text[32];
      std::snprintf(text, sizeof text, "%20.9f", std::stod(el.lines[line]) + by);
      el.lines[line] = text;
    };
    shifted(2, 0.03);     // node, degrees: 6 km
    shifted(6, 0.00010);  // mean anomaly, revolutions: 7.6 km
    std::string text;
    for (const std::string& l : el.lines) text += l + "\r\n";
    Write("ElmSao.Tmp", text);
    Write("SatNumF.in", (kind == 1 ? "   1" : "   0") + std::string("\r\n9003\r\n"));
    ASSERT_EQ(Run("Zelmor02"), 0);
    ASSERT_EQ(Run("Zelmor03"), 0);
  }

  // Ranges of the station every minute above 10 degrees over five days, with 5 cm of noise and
  // five outliers of 15 m: the mean of the two legs of the light, from the station and back to
  // it, at the moment of reflection, lengthened by the delay of the troposphere.
  std::vector<ObservationRecord> Ranges() const {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    const sky::Weather weather{0.5321, 1013.2, 293.1, 50};
    std::vector<ObservationRecord> out;
    for (double t = kStart + 0.01; t < kStart + 5.0; t += 60.0 / kSecondsPerDay) {
      const Vec sat = TruthPosition(t);
      const Vec st = ToTheoryFrame(station_, t, 0.001);
      const double elevation = Elevation(st, sky::Minus(sat, st));
      if (elevation < 10 * kPi / 180) continue;
      double legs = 0;
      for (const double sense : {-1.0, 1.0}) {
        double leg = sky::Length(sky::Minus(sat, st));
        for (int k = 0; k < 3; ++k) {
          const double at = t + sense * leg / sky::kLightKmPerSecond / kSecondsPerDay;
          leg = sky::Length(sky::Minus(sat, ToTheoryFrame(station_, at, 0.001)));
        }
        legs += leg / 2;
      }
      ObservationRecord r;
      r.time = t;
      r.measurement = {1000.0 * legs + sky::TroposphericDelay(weather, elevation, kLatitude, 0.0) +
                           noise(random),
                       5321.0 * 1e6 + 10132.0, 2931.0 * 1e6 + 50.0};
      r.station = {1000 * st[0], 1000 * st[1], 1000 * st[2]};
      r.station_number = 1870;
      r.kind = 1;
      out.push_back(r);
    }
    for (std::size_t k = 1; k <= 5; ++k) out[k * out.size() / 6].measurement[0] += 15.0;
    return out;
  }

  // Right ascension and declination of J2000 every 4 minutes above 15 degrees, with 1" of noise
  // and four outliers of 30"; the direction in which the light that reaches the station left the
  // satellite, without aberration, and times in theory time as the import gives them.
  std::vector<ObservationRecord> Angles() const {
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0 / 206264.8);
    std::vector<ObservationRecord> out;
    for (double t = kStart + 0.01; t < kStart + 5.0; t += 240.0 / kSecondsPerDay) {
      const Vec st = ToTheoryFrame(station_, t, 0.001);
      Vec rho = sky::Minus(TruthPosition(t), st);
      if (Elevation(st, rho) < 15 * kPi / 180) continue;
      for (int k = 0; k < 4; ++k) {
        const double tl = t - sky::Length(rho) / sky::kLightKmPerSecond / kSecondsPerDay;
        rho = sky::Minus(TruthPosition(tl), st);
      }
      const Vec w = sky::Times(sky::ToJ2000(t + kOffsetDays + kMjdToJulianDate), rho);
      ObservationRecord r;
      r.time = t + kOffsetDays;
      double ra = std::atan2(w[1], w[0]);
      if (ra < 0) ra += kTwoPi;
      const double dec = std::asin(w[2] / sky::Length(w));
      r.measurement = {kJ2000, ra + noise(random) / std::cos(dec), dec + noise(random)};
      r.station = {1000 * st[0], 1000 * st[1], 1000 * st[2]};
      r.station_number = 1870;
      r.kind = 0;
      out.push_back(r);
    }
    for (std::size_t k = 1; k <= 4; ++k) out[k * out.size() / 5].measurement[2] += 30.0 / 206264.8;
    return out;
  }

  // The truth's vectors every 3 hours, Earth-fixed as initial vectors are. The vector pass turns
  // them with the improvement's own sidereal time, which is not that of the import; they are
  // turned here with the same, so that the pass measures the orbit in the stations' frame.
  std::vector<ObservationRecord> TruthVectors() const {
    std::vector<ObservationRecord> vectors;
    for (double t = kStart; t <= kStart + 5.0 + 1e-9; t += 0.125) {
      ObservationRecord r;
      r.time = t;
      const auto [p, v] = Truth(t);
      const double g = sky::MeanSiderealTime(t), s = std::sin(g), c = std::cos(g);
      const double x = p[0] * c + p[1] * s, y = -p[0] * s + p[1] * c;
      r.measurement = {1000 * x, 1000 * y, 1000 * p[2]};
      r.station = {1000 * (v[0] * c + v[1] * s + kEarthRotation * y),
                   1000 * (-v[0] * s + v[1] * c - kEarthRotation * x), 1000 * v[2]};
      r.station_number = 9003;
      r.kind = -1;
      vectors.push_back(r);
    }
    return vectors;
  }

  // The fitted orbit against the truth's vectors: the 3-D RMS of a vector pass (metres).
  double OrbitError() {
    const std::vector<ObservationRecord> vectors = TruthVectors();
    const std::string kind_file = Read("SatNumF.in");
    Write("SatNumF.in", "  -1\r\n9003\r\n");
    WriteObservationFile("irvsdata.tmp", vectors);
    EXPECT_EQ(Run("Zelmor04"), 0);
    WriteIterationRequest(4);
    EXPECT_EQ(Run("Zelmor05"), 0);
    const double rms = testing::PositionRms(ReadDerivativeFile());
    Write("SatNumF.in", kind_file);
    return rms;
  }

  // The sigma of the last pass report against the RMS of a further pass without the rows that
  // the fit left out (five sigma and more).
  void CompareSigma(const char* what) {
    double reported = 0;
    for (const std::string& line : ReadTextFile("Zelmor64.PRT").lines) {
      const auto at = line.find("standard deviation   -");
      if (at != std::string::npos) reported = std::stod(line.substr(at + 22, 11));
    }
    ASSERT_GT(reported, 0.0);
    WriteIterationRequest(4);
    ASSERT_EQ(Run("Zelmor05"), 0);
    double sum = 0;
    int n = 0;
    for (const DerivativeRecord& r : ReadDerivativeFile()) {
      if (std::fabs(r.residual) >= 5 * reported) continue;
      sum += r.residual * r.residual;
      ++n;
    }
    const double further = std::sqrt(sum / n);
    std::printf("%s: reported sigma %.4f, further pass %.4f\n", what, reported, further);
    EXPECT_NEAR(reported / further, 1.0, 0.1);
  }

  // The six mean values of a fit to the truth's vectors, at the first day of the data.
  IterationResult TrueValues() {
    const fs::path here = fs::current_path();
    fs::create_directory("truth");
    fs::current_path("truth");
    CopyLists(kAllLists);
    fs::copy_file(Simulated() / "medium" / "ElmSao.Tmp", "ElmSao.Tmp");
    Write("SatNumF.in", "  -1\r\n9003\r\n");
    WriteObservationFile("irvsdata.tmp", TruthVectors());
    for (const char* p : {"Zelmor02", "Zelmor03", "Zelmor04"}) EXPECT_EQ(Run(p), 0);
    FourPasses();
    WriteIterationRequest(4);
    EXPECT_EQ(Run("Zelmor05"), 0);
    const IterationResult out = ReadIterationResult();
    fs::current_path(here);
    return out;
  }

  // Zelmor07's errors against the differences of the fitted values from the true ones, which a
  // fit to the truth's vectors gives to better than a metre. Returns the formal error of the
  // acceleration (rad/day^2).
  double CompareErrors(const char* what) {
    const IterationResult truth = TrueValues();
    const IterationResult fitted = ReadIterationResult();
    EXPECT_EQ(truth.epoch_mjd, fitted.epoch_mjd);
    EXPECT_EQ(Run("Zelmor07"), 0);
    const AccuracyTable table = ParseAccuracyTable(ReadTextFile(std::string(kAccuracyTableName)));
    // Table rows: perigee, node, inclination, eccentricity, mean anomaly, mean motion.
    const double true_error[6] = {
        (fitted.angles[1] - truth.angles[1]) * kDegreesPerRadian,
        (fitted.angles[2] - truth.angles[2]) * kDegreesPerRadian,
        fitted.inclination - truth.inclination,
        fitted.eccentricity - truth.eccentricity,
        (fitted.angles[0] - truth.angles[0]) / kTwoPi,
        (fitted.mean_motion - truth.mean_motion) * kSecondsPerDay / kTwoPi};
    double log_ratio = 0;
    for (int k = 0; k < 6; ++k) {
      const double err = table.rows[k].error;
      std::printf("%s: row %d true error %.3e, formal error %.3e\n", what, k, true_error[k], err);
      EXPECT_LT(std::fabs(true_error[k]), 5 * err);
      log_ratio += std::log(std::max(std::fabs(true_error[k]), 1e-30) / err) / 6;
    }
    EXPECT_GT(log_ratio, std::log(0.1));
    return table.rows[6].error * kTwoPi;
  }

  double Drift() {
    return ParseTheoryDataFile(ReadTextFile(TheoryDataFileName("9003"))).CurrentElements().drift;
  }

  std::unique_ptr<testing::ReferenceOrbit> orbit_;
  double mean_motion_ = 0;
  std::array<double, 3> station_{};
};

TEST_F(SyntheticFit, RangesGiveBackTheOrbitAndTheDrift) {
  if (!Ready()) FAIL() << "reference data or coefficient lists absent";
  TheoryFromOffStart(1);
  WriteObservationFile("SObs9003.Sap", Ranges());
  const double start_error = OrbitError();
  // Two improvements, each with the short-periodic terms of the elements it starts from.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Run("Zelmor04"), 0);
    FourPasses();
  }
  const double error = OrbitError();
  std::printf("ranges: orbit error from %.1f m to %.3f m, drift %.4g (true %.4g)\n", start_error,
              error, Drift(), kDrift);
  EXPECT_GT(start_error, 3000.0);
  EXPECT_LT(error, 1.6);
  EXPECT_NEAR(Drift(), kDrift, 0.05 * kDrift);
  CompareSigma("ranges");
}

TEST_F(SyntheticFit, AnglesGiveBackTheOrbitAndTheDrift) {
  if (!Ready()) FAIL() << "reference data or coefficient lists absent";
  TheoryFromOffStart(0);
  WriteObservationFile("SObs9003.Sap", Angles());
  const double start_error = OrbitError();
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Run("Zelmor04"), 0);
    FourPasses();
  }
  // The acceleration is not among the defaults for angles: the operator adds it and has the
  // fourth pass run again.
  for (int again = 0; again < 3; ++again) {
    WriteParameterSelection({1, 1, 1, 1, 1, 1, 1, 0});
    WriteIterationRequest(4);
    ASSERT_EQ(Run("Zelmor05"), 0);
    ASSERT_EQ(Run("Zelmor06"), 0);
  }
  const double error = OrbitError();
  std::printf("angles: orbit error from %.1f m to %.3f m, drift %.4g (true %.4g)\n", start_error,
              error, Drift(), kDrift);
  EXPECT_GT(start_error, 3000.0);
  EXPECT_LT(error, 25.0);
  CompareSigma("angles");
  WriteParameterSelection({1, 1, 1, 1, 1, 1, 1, 0});
  const double drift_error = CompareErrors("angles");
  std::printf("angles: drift error %.3g, formal %.3g\n", Drift() - kDrift, drift_error);
  EXPECT_LT(std::fabs(Drift() - kDrift), 3 * drift_error);
}

}  // namespace
}  // namespace zelmor
