// The real driver and the real computing programs on the real cases of the reference data, as the
// operator works: a laser-ranged satellite from its two-line set (theory, import of the normal
// points, improvement, rebuild, improvement), then its 1064 nm passes fitted on their own; and a
// GPS satellite from its initial vectors, fitted to photographic positions. Each standard
// deviation is held at 1.5 times the figure that the README gives for the case.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "tests/driver/precise_orbit.h"
#include "tests/driver/scripted_display.h"
#include "tests/driver/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBin = fs::path(ZELMOR_BINARY_DIR) / "bin";
const fs::path kReal = fs::path(ZELMOR_REFERENCE_DATA) / "real";

using zelmor::terminal_testing::Quote;
using zelmor::terminal_testing::Shell;
using zelmor::terminal_testing::ShownSigma;

class Terminal : public zelmor::terminal_testing::DriverTerminal {
 public:
  Terminal(const fs::path& dir, const fs::path& program)
      : DriverTerminal("zelmor-real-fit-", dir, program) {}
};

// A working directory with the project's coefficient lists and time tables, and the named files
// of a case (source name, name in the directory).
class CaseDirectory : public zelmor::terminal_testing::RealCaseDirectory {
 public:
  CaseDirectory(const std::string& folder,
                const std::vector<std::pair<std::string, std::string>>& files)
      : RealCaseDirectory("zelmor-real-fit-" + folder + "-", kReal / folder, files) {}
};

void NeedPrograms() {
  for (const char* program :
       {"Zelmor", "Zelmor02", "Zelmor03", "Zelmor04", "Zelmor05", "Zelmor06"}) {
    if (!fs::exists(kBin / program)) FAIL() << program << " is not built";
  }
  if (Shell("command -v tmux").empty()) FAIL() << "tmux is not installed";
}

struct LaserCase {
  const char* folder;
  const char* satellite;  ///< the stem of the case's files
  double sigma;           ///< metres, the figure of the full theory
  bool infrared;          ///< whether the case has 1064 nm passes
  /// What the last screen says the ranges made of the default parameters: 0 nothing (the
  /// default seven), 1 the reflectance coefficient solved for too, 2 that with the acceleration
  /// held. Their area, mass and reflectivity put LAGEOS at 0.785 of the coefficient lists'
  /// radiation pressure, Etalon at 1.26 and Ajisai at about 6.
  int choice = 0;
  /// The satellite's mass, cross-section and reflectivity as CRefl.Tmp gives them (empty: none).
  const char* reflection = "";
};

void PrintTo(const LaserCase& c, std::ostream* out) {
  *out << c.folder;
}

class LaserFit : public ::testing::TestWithParam<LaserCase> {};

TEST_P(LaserFit, TheFullTheoryFitsTheRangesToTheFigure) {
  NeedPrograms();
  if (HasFatalFailure()) return;
  const LaserCase& c = GetParam();
  const std::string sat = c.satellite;
  // The infrared file comes second in the chooser.
  std::vector<std::pair<std::string, std::string>> files = {{"ERP.PGM", "ERP.PGM"},
                                                            {"StnDoi.Pgm", "StnDoi.Pgm"},
                                                            {sat + ".tle", sat + ".tle"},
                                                            {sat + ".obs", sat + ".obs"}};
  if (c.infrared) files.emplace_back("infrared/" + sat + ".obs", sat + "ir.obs");
  const CaseDirectory dir(c.folder, files);
  if (*c.reflection != '\0') std::ofstream(dir.path() / "CRefl.Tmp") << c.reflection;

  Terminal t(dir.path(), kBin / "Zelmor");
  const zelmor::terminal_testing::RangeFitScreens screens =
      zelmor::terminal_testing::FitRangesFromTwoLineSet(t, sat + ".tle");
  const double first = ShownSigma(screens.first);
  const double full = ShownSigma(screens.full);
  std::printf("%s: %.3f m with the first theory, %.3f m with the full one (figure %g m)\n",
              c.folder, first, full, c.sigma);
  EXPECT_LT(full, 1.5 * c.sigma);
  EXPECT_EQ(screens.full.find("reflectance solved for too:") != std::string::npos, c.choice >= 1)
      << screens.full;
  EXPECT_EQ(screens.full.find(", the acceleration held") != std::string::npos, c.choice == 2)
      << screens.full;
  if (!c.infrared) return;
  // The 1064 nm passes alone, from the fitted orbit.
  t.Keys("Enter");
  t.WaitFor("to improve Orbit");
  t.Keys("Up Enter");
  t.WaitFor(sat + "ir.obs");
  t.Keys("Down Enter");
  const double infrared = ShownSigma(t.WaitFor("choice of Process", 900s));
  std::printf("%s: %.3f m for the 1064 nm passes\n", c.folder, infrared);
  EXPECT_LT(infrared, 1.5 * c.sigma);
}

INSTANTIATE_TEST_SUITE_P(RealCases, LaserFit,
                         ::testing::Values(LaserCase{"lageos2-2016", "lageos2", 0.044, false, 2},
                                           LaserCase{"lageos2-2026", "lageos2", 0.063, true, 1},
                                           LaserCase{"lageos1-2026", "lageos1", 0.083, true, 1},
                                           LaserCase{"etalon1-2026", "etalon1", 0.38, true, 2},
                                           LaserCase{"ajisai-2026", "ajisai", 3.8, true, 1},
                                           LaserCase{"stella-2026", "stella", 14.8, true, 0},
                                           // LAGEOS: 0.2827 m^2, reflectivity 1.13.
                                           LaserCase{"lageos1-2026", "lageos1", 0.083, false, 1,
                                                     "406.965\r\n0.2827\r\n1.13\r\n"},
                                           LaserCase{"lageos2-2026", "lageos2", 0.063, false, 1,
                                                     "405.38\r\n0.2827\r\n1.13\r\n"}),
                         [](const ::testing::TestParamInfo<LaserCase>& param) {
                           std::string name;
                           for (const char* p = param.param.folder; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return *param.param.reflection != '\0' ? name + "Reflection" : name;
                         });

// The GPS satellite from its initial vectors (the full theory and a fit to them), then its
// photographic positions imported and fitted, and the fitted orbit held against the precise one
// over the day it covers. Eight vectors over 21 hours do not determine an acceleration: carried
// into the fit of the angles, which does not solve for it, the one they gave took the orbit 1.5 km
// from the precise one.
TEST(PhotographicFit, AGpsSatelliteFromItsVectorsFitsItsPositionsToTheFigure) {
  NeedPrograms();
  if (HasFatalFailure()) return;
  const CaseDirectory dir("gps28-optical-2020", {{"ERP.PGM", "ERP.PGM"},
                                                 {"StatAD.Pgm", "StatAD.Pgm"},
                                                 {"gps28.irv", "gps28.irv"},
                                                 {"gps28.obs", "gps28.obs"}});
  Terminal t(dir.path(), kBin / "Zelmor");
  t.WaitFor("Satellite Format");
  t.Keys("Enter");
  t.WaitFor("gps28.irv");
  t.Keys("Enter");
  const std::string start = t.WaitFor("Any Key for continue", 900s);
  EXPECT_NE(start.find("the acceleration held: these vectors do not determine it"),
            std::string::npos)
      << start;
  t.Keys("Space");
  t.WaitFor("to improve Orbit");
  t.Keys("Up Enter");
  t.WaitFor("observations file");
  t.Keys("Enter");
  const double sigma = ShownSigma(t.WaitFor("choice of Process", 900s));
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  const zelmor::SatelliteNumber satellite = zelmor::ReadSatelliteNumber(1);
  const double drift = zelmor::ReadTheoryDataFile(satellite.code)->CurrentElements().drift;
  const double orbit = zelmor::driver::precise_orbit::DistanceFromPreciseOrbit(
      kBin, kReal / "gps28-optical-2020" / "orbit.txt", 0.0, 1e9);
  fs::current_path(old);
  std::printf("gps28-optical-2020: %.3f\" (figure 0.44\"), orbit %.0f m from the precise one\n",
              sigma, orbit);
  EXPECT_LT(sigma, 1.5 * 0.44);
  EXPECT_EQ(drift, 0.0) << "an acceleration the vectors do not determine is carried";
  EXPECT_LT(orbit, 500.0);
}

}  // namespace
