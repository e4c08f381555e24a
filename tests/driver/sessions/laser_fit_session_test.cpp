// Laser-ranged satellites taken as an operator takes them (two-line set, theory, import, improve,
// rebuild, import, improve) by the real driver and computing programs, then held against what
// lies outside the fit: a further pass with the saved elements, the same improvement with six
// parameters, and the precise orbit of the arc and of the week after, turned into the theory's
// frame as the import turns the stations; and the same improvement of the ranges lengthened by
// the reflectors' offset, or with the reflectance coefficient in place of the acceleration.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/earth_rotation.h"
#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "driver/improvement/improvement_steps.h"
#include "driver/observations/observation_import.h"
#include "tests/driver/precise_orbit.h"
#include "tests/driver/scripted_display.h"
#include "tests/driver/tmux_session.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";
const fs::path kReal = fs::path(ZELMOR_REFERENCE_DATA) / "real";

using terminal_testing::Shell;
using terminal_testing::ShownSigma;

class Terminal : public terminal_testing::DriverTerminal {
 public:
  Terminal(const fs::path& dir, const fs::path& program)
      : DriverTerminal("zelmor-laser-fit-", dir, program) {}
};

int RunProgram(const std::string& program) {
  return precise_orbit::RunProgram(kBin, program);
}

// The residuals of the ranges about the elements in force.
std::vector<DerivativeRecord> SavedResiduals() {
  WriteIterationRequest(4);
  EXPECT_EQ(RunProgram("Zelmor05"), 0);
  return ReadDerivativeFile();
}

// The spread of `rows` about their mean, divided by the rows less `rank`, over the rows where
// neither set of residuals lies at five times its own spread (as the driver shows it) or more:
// the two fits measured on the same ranges.
double CommonSpread(const std::vector<DerivativeRecord>& rows, int rank,
                    const std::vector<DerivativeRecord>& other, int other_rank) {
  const double limit = 5.0 * SpreadOfResiduals(rows, false, rank).value().sigma;
  const double other_limit = 5.0 * SpreadOfResiduals(other, false, other_rank).value().sigma;
  std::vector<double> kept;
  for (std::size_t k = 0; k < rows.size() && k < other.size(); ++k) {
    if (std::fabs(rows[k].residual) < limit && std::fabs(other[k].residual) < other_limit)
      kept.push_back(rows[k].residual);
  }
  double mean = 0.0, ss = 0.0;
  for (double v : kept) mean += v / static_cast<double>(kept.size());
  for (double v : kept) ss += (v - mean) * (v - mean);
  return std::sqrt(ss / static_cast<double>(kept.size() - static_cast<std::size_t>(rank)));
}

// Four passes solving for the parameters chosen.
void FourPasses(const ParameterFlags& flags) {
  for (int pass = 1; pass <= 4; ++pass) {
    WriteIterationRequest(pass);
    ASSERT_EQ(RunProgram("Zelmor05"), 0);
    WriteParameterSelection(flags);
    ASSERT_EQ(RunProgram("Zelmor06"), 0);
  }
}

// Four passes solving for the first `count` parameters.
void FourPasses(int count) {
  ParameterFlags flags{};
  for (int k = 0; k < count; ++k) flags[static_cast<std::size_t>(k)] = 1;
  FourPasses(flags);
}

double DistanceFromPreciseOrbit(const fs::path& file, double from, double to) {
  return precise_orbit::DistanceFromPreciseOrbit(kBin, file, from, to);
}

struct LaserCase {
  const char* folder;
  const char* name;   ///< of the two-line and observation files
  double arc_sigma;   ///< metres, the bar of the spread shown
  double week = 0.0;  ///< metres, the bar of the seven-parameter orbit over the week after
  /// Metres: the orbit fitted to the precise orbit's states over the arc of the ranges, over the
  /// week after (0: no precise orbit of the week after).
  double precise_week = 0.0;
  /// Metres: the same with the reflectance coefficient solved for too (0: not measured).
  double precise_week_reflectance = 0.0;
  /// The satellite's area over its mass times its reflectivity, in units of 0.001 m^2/kg, which
  /// the radiation pressure of the coefficient lists stands for (0: not known here).
  double reflectance = 0.0;
  /// Metres: the offset of the reflectors from the centre of mass, as the case's source states
  /// it (0: not known here), by which the import lengthens the ranges.
  double offset = 0.0;
  /// Metres: the bar of the week after when the six elements and the reflectance coefficient
  /// are fitted to the ranges, the acceleration held (0: not measured).
  double reflectance_week = 0.0;
};

TEST(LaserFitSession, SavedSpreadSixAgainstSevenParametersAndThePreciseOrbit) {
  for (const char* program :
       {"Zelmor", "Zelmor02", "Zelmor03", "Zelmor04", "Zelmor05", "Zelmor06"}) {
    if (!fs::exists(kBin / program)) FAIL() << program << " is not built";
  }
  if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
  // The bars of the fit's spread and of the week after where the case has its own (0: none).
  // LAGEOS: 0.2827 m^2 over 406.965 kg (1) and 405.38 kg (2), a reflectivity of 1.13.
  // The reflectors' offsets as the sources of the cases state them.
  const LaserCase cases[] = {{"lageos1-2026", "lageos1", 0.35, 3.0, 3.81, 0.89, 0.785, 0.245},
                             {"etalon1-2026", "etalon1", 0.0, 35.0, 11.5, 6.32, 0.0, 0.57, 11.5},
                             {"lageos2-2016", "lageos2", 0.0},
                             {"lageos2-2026", "lageos2", 0.0, 3.5, 3.84, 0.71, 0.788, 0.245},
                             {"ajisai-2026", "ajisai", 0.0, 81.0, 36.5, 17.4, 0.0, 0.99},
                             {"stella-2026", "stella", 0.0, 317.0, 245.0, 0.0, 0.0, 0.075}};
  for (const LaserCase& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path data = kReal / c.folder;
    if (!fs::exists(data / "orbit.txt")) FAIL() << "reference data absent";
    const std::string tle = std::string(c.name) + ".tle", obs = std::string(c.name) + ".obs";
    const terminal_testing::RealCaseDirectory scratch(
        "zelmor-laser-fit-" + std::string(c.name) + "-", data,
        {{"ERP.PGM", "ERP.PGM"}, {"StnDoi.Pgm", "StnDoi.Pgm"}, {tle, tle}, {obs, obs}});
    const fs::path& dir = scratch.path();

    std::string fitted;
    {
      Terminal t(dir, kBin / "Zelmor");
      fitted = terminal_testing::FitRangesFromTwoLineSet(t, tle).full;
      t.Keys("Enter");
      t.WaitFor("to improve Orbit");
    }

    const fs::path old = fs::current_path();
    fs::current_path(dir);
    const SatelliteNumber satellite = ReadSatelliteNumber(1);
    WriteSatelliteNumber({1, satellite.code});
    const std::string theory = TheoryDataFileName(satellite.code);
    const std::string fitted_theory = ReadFileBytes(theory).value();

    // The spread shown is that of the saved elements: a further pass finds it again.
    const double shown = ShownSigma(fitted);
    if (c.arc_sigma > 0.0) {
      EXPECT_LT(shown, c.arc_sigma) << fitted;
    }
    WriteIterationRequest(1);
    EXPECT_EQ(RunProgram("Zelmor05"), 0);
    EXPECT_EQ(RunProgram("Zelmor06"), 0);
    std::string report;
    for (const std::string& line : ReadTextFile("Zelmor61.PRT").lines) report += line + "\n";
    const double further = ShownSigma(report);
    EXPECT_NEAR(further / shown, 1.0, 0.05) << shown << " shown, " << further << " further";
    ReplaceFile(theory, fitted_theory);

    // The same improvement of the rebuilt theory with six parameters, the acceleration held.
    const std::vector<DerivativeRecord> seven_rows = SavedResiduals();
    TheoryDataFile rebuilt = *ReadTheoryDataFile(satellite.code);
    rebuilt.improved.reset();
    WriteTheoryDataFile(satellite.code, rebuilt);
    FourPasses(6);
    const std::vector<DerivativeRecord> six_rows = SavedResiduals();
    ASSERT_EQ(six_rows.size(), seven_rows.size());
    const double seven = CommonSpread(seven_rows, 7, six_rows, 6);
    const double six = CommonSpread(six_rows, 6, seven_rows, 7);
    EXPECT_LE(seven, six) << "seven parameters fit worse than six";
    const std::string six_theory = ReadFileBytes(theory).value();

    // The precise orbit over the arc of the ranges and over the week after.
    const std::vector<ObservationRecord> ranges =
        ReadObservationFile(SatelliteFileName("SObs", satellite.code, ".sap"));
    const bool later = fs::exists(data / "later.txt");
    double arc[2], week[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
      ReplaceFile(theory, k == 0 ? six_theory : fitted_theory);
      arc[k] =
          DistanceFromPreciseOrbit(data / "orbit.txt", ranges.front().time, ranges.back().time);
      if (later) week[k] = DistanceFromPreciseOrbit(data / "later.txt", 0.0, 1e9);
    }
    if (c.week > 0.0) {
      EXPECT_TRUE(later) << "the case has no precise orbit of the week after";
      EXPECT_LT(week[1], c.week) << "the prediction drifts from the precise orbit";
    }
    std::printf("%s: shown %.3f m, further pass %.3f m; six parameters %.3f m, seven %.3f m\n",
                c.folder, shown, further, six, seven);
    std::printf("%s: orbit over the arc %.2f m (six %.2f m)", c.folder, arc[1], arc[0]);
    if (later) {
      std::printf(", the week after %.2f m (six %.2f m)\n", week[1], week[0]);
    } else {
      std::printf(", no precise orbit of the week after\n");
    }

    // What the theory itself carries through the week after: the same orbit fitted to the
    // precise orbit's states every three hours over the arc of the ranges, with seven parameters
    // and with the reflectance coefficient too. Where this holds and the fit to the ranges does
    // not, the ranges are the cause; where the reflectance makes the difference, the radiation
    // pressure of the default coefficient (0.001 m^2/kg) is not the satellite's, and the
    // coefficient found is its own area, mass and reflectivity.
    for (int count : {7, 8}) {
      const double bar = count == 7 ? c.precise_week : c.precise_week_reflectance;
      if (!later || bar == 0.0) continue;
      ReplaceFile(theory, fitted_theory);
      WriteObservationFile("irvsdata.tmp",
                           precise_orbit::PreciseStates(data / "orbit.txt", ranges.front().time,
                                                        ranges.back().time, 0.125));
      WriteSatelliteNumber({-1, satellite.code});
      EXPECT_EQ(RunProgram("Zelmor04"), 0);
      FourPasses(count);
      RemoveFile("irvsdata.tmp");
      WriteSatelliteNumber({1, satellite.code});
      const double precise = DistanceFromPreciseOrbit(data / "later.txt", 0.0, 1e9);
      const double reflectance = ReadTheoryDataFile(satellite.code)->CurrentReflectance();
      std::printf(
          "%s: fitted to the precise orbit's states with %d parameters, the week after "
          "%.2f m (figure %g m), reflectance %.3f\n",
          c.folder, count, precise, bar, reflectance);
      EXPECT_LT(precise, 1.5 * bar);
      if (count == 8 && c.reflectance > 0.0) {
        EXPECT_NEAR(reflectance / c.reflectance, 1.0, 0.1);
      }
    }

    // What the ranges themselves make of the week after. They are measured to the reflectors,
    // short of the centre of mass that the theory follows by the satellite's offset, and the
    // import lengthens them by it: left at the reflectors, the same seven-parameter improvement
    // of the rebuilt theory shows what the offset costs, and a wrong sign would show as a gain.
    // And where the theory's radiation pressure is not the satellite's, the acceleration takes up
    // what the reflectance coefficient would: the six elements and the coefficient fitted to the
    // ranges show it.
    const std::string sobs = SatelliteFileName("SObs", satellite.code, ".sap");
    const std::vector<ObservationRecord> imported = ReadObservationFile(sobs);
    for (int variant = 0; variant < 2; ++variant) {
      const double bar = variant == 0 ? week[1] : c.reflectance_week;
      // The offset decides the week after where the rest of the model holds to the decimetre:
      // the two LAGEOS, whose area, mass and reflectivity are known.
      if (!later || bar == 0.0 || (variant == 0 && c.reflectance == 0.0)) continue;
      ReplaceFile(theory, fitted_theory);
      TheoryDataFile start = *ReadTheoryDataFile(satellite.code);
      start.improved.reset();
      WriteTheoryDataFile(satellite.code, start);
      ParameterFlags flags = {1, 1, 1, 1, 1, 1, 1, 0};
      if (variant == 0) {
        std::vector<ObservationRecord> at_reflectors = imported;
        for (ObservationRecord& r : at_reflectors) r.measurement[0] -= c.offset;
        WriteObservationFile(sobs, at_reflectors);
      } else {
        flags = {1, 1, 1, 1, 1, 1, 0, 1};
      }
      FourPasses(flags);
      WriteObservationFile(sobs, imported);
      const double predicted = DistanceFromPreciseOrbit(data / "later.txt", 0.0, 1e9);
      std::printf("%s: the ranges %s, the week after %.2f m (figure %g m)\n", c.folder,
                  variant == 0 ? "left at the reflectors, seven parameters"
                               : "with six elements and the reflectance coefficient",
                  predicted, bar);
      if (variant == 0) {
        EXPECT_GT(predicted, bar) << "the ranges fit better short of the centre of mass";
      } else {
        EXPECT_LT(predicted, 1.5 * bar);
      }
    }
    fs::current_path(old);
  }
}

}  // namespace
}  // namespace zelmor::driver
