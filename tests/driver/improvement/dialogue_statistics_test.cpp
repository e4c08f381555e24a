// The figures that the driver itself works out in the improvement dialogue, held to the same
// figures worked out here from the residual files the passes left: the spread of the residuals
// of vectors that the initial-vector start shows, and the residual limit of the plots that the
// fourth pass run again from the accuracy table sets.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "driver/elements/element_entry.h"
#include "driver/improvement/improvement.h"
#include "driver/session.h"
#include "tests/driver/improvement/test_satellite.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;
using testing::Ok;
using testing::Plain;
using testing::PrepareSatellite;
using testing::WaitingDisplay;
using testing::WorkingDirectory;
using testing::WriteTestTheory;

// The sample standard deviation of `values` about their mean, the divisor their count less
// `less`.
double Spread(const std::vector<double>& values, double less) {
  double mean = 0;
  for (double v : values) mean += v;
  mean /= static_cast<double>(values.size());
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / (static_cast<double>(values.size()) - less));
}

// Residuals of three vectors whose positions (m) and velocities (m/s) lie about means of their
// own: a spread that leaves out the mean, or the one degree of freedom it takes, or mixes the
// two kinds, comes out otherwise.
std::vector<DerivativeRecord> VectorRows(double scale) {
  const double position[] = {12.0, -3.5, 7.25, 0.5, 4.0, -9.0, 2.0, 6.5, -1.25};
  const double velocity[] = {0.011, 0.004, -0.002, 0.009, 0.013, 0.001, 0.006, -0.004, 0.008};
  std::vector<DerivativeRecord> rows;
  for (int v = 0; v < 3; ++v) {
    for (int j = 0; j < 3; ++j) rows.push_back({61400.0, scale * position[3 * v + j], {}});
    for (int j = 0; j < 3; ++j) rows.push_back({61400.0, scale * velocity[3 * v + j], {}});
  }
  return rows;
}

TEST(VectorStart, ShowsTheSpreadOfTheResidualsItKeeps) {
  WorkingDirectory dir("vector-spread");
  fs::copy_file(fs::path(ZELMOR_REFERENCE_DATA) / "simulated" / "medium" / "vectors.irv",
                "vectors.irv");
  // The programs stood in for: the theory program writes a theory data file, each pass rewrites
  // it; the passes start from residuals four times those of the elements they save.
  auto run = std::make_shared<int>(0);
  auto last = std::make_shared<std::vector<DerivativeRecord>>();
  WaitingDisplay display;
  display.run = [run, last, &display](const std::string& name) {
    // Each program prints a line into the window, as the real ones do.
    display.Screen().Write(name + "\r\n");
    if (name == "Zelmor02.Exe") {
      WriteTestTheory("9003", "9003", 61400.0);
    } else if (name == "Zelmor05.Exe") {
      WriteDerivativeFile(VectorRows((*run)++ == 0 ? 4.0 : 1.0));
      *last = ReadDerivativeFile();
    } else if (name == "Zelmor06.Exe") {
      std::ofstream(PathForWriting(TheoryDataFileName("9003")), std::ios::app) << "a pass\r\n";
    }
    return Ok();
  };
  Ui ui(display);
  Session session(ui);
  for (char key : {kEnter, kEnter, ' ', ' '}) display.answers.push_back(Plain(key));
  EXPECT_EQ(ChooseSatelliteFormat(session), FormatMenuOutcome::kVectorStart);

  // The last residual file is that of the saved elements.
  std::vector<double> position, velocity;
  const std::vector<DerivativeRecord>& rows = *last;
  ASSERT_EQ(rows.size(), 18u);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    (k % 6 < 3 ? position : velocity).push_back(rows[k].residual);
  }
  const double p = Spread(position, 1), v = Spread(velocity, 1);
  EXPECT_NEAR(session.improvement.saved_sigma, p, 1e-12 * p);
  char expected[96];
  // In the columns of the passes' lines, the whole line inside the window's frame.
  std::snprintf(expected, sizeof expected, "%5d points :%11.3f m%11.4f m/s", 3, p, v);
  EXPECT_NE(display.screens.find(expected), std::string::npos) << "no \"" << expected << "\" in\n"
                                                               << display.screens;
  // The passes began from four times the spread, and the kept one is the saved elements'.
  EXPECT_NEAR(session.improvement.start_sigma, 4 * p, 1e-9 * p);
  EXPECT_EQ(display.screens.find("failed"), std::string::npos);
}

// Twenty-one laser residuals (m) about a mean of their own.
std::vector<DerivativeRecord> RangeRows(double scale) {
  std::vector<DerivativeRecord> rows;
  for (int k = 0; k < 21; ++k) {
    rows.push_back({61000.5 + k * 1e-3, scale * (0.3 + std::sin(1.7 * k) + 0.2 * (k % 3)), {}});
  }
  return rows;
}

TEST(VaryParameters, TheFourthPassRunAgainSetsTheLimitOfThePlots) {
  WorkingDirectory dir("vary-limit");
  PrepareSatellite();
  // Zelmor05's runs: the four passes and the measurement of their elements, then the fourth pass
  // run again from the table and the measurement of what it saved, whose residuals are half
  // those it began with. Zelmor06 reports a rank of 3 and an RMS of its own that the driver
  // does not take; Zelmor07 gives a table of laser ranges.
  const std::vector<double> scales = {2, 2, 2, 2, 2, 1.6, 0.8};
  auto run = std::make_shared<std::size_t>(0);
  auto last = std::make_shared<std::vector<DerivativeRecord>>();
  WaitingDisplay display;
  display.run = [&, run, last](const std::string& name) {
    if (name == "Zelmor05.Exe") {
      WriteDerivativeFile(RangeRows(scales[std::min(*run, scales.size() - 1)]));
      *last = ReadDerivativeFile();
      ++*run;
    } else if (name == "Zelmor06.Exe") {
      std::ofstream(PathForWriting(TheoryDataFileName("TEST")), std::ios::app) << "a pass\r\n";
      std::string line = std::string(52, ' ') + "       9.999" + " in metr";
      line.replace(3, 4, "Root");
      std::ofstream("Zelmor06.Prt") << " \r\n mean\r\n" << line << "\r\n\r\n";
      std::ofstream("Zelmor64.PRT") << " Rank of Matrix =    3\r\n";
    } else if (name == "Zelmor07.Exe") {
      std::ofstream table("Zelmor07.Tmp");
      table << "  3\n -1.5 1.5 -1.5 1.5 9.999\n";
      for (int row = 0; row < 8; ++row) table << " 1.0 0.0 0.0 " << (row < 3 ? 1 : 0) << "\n";
      table << " 21 21\n";
    }
    return Ok();
  };
  Ui ui(display);
  Session session(ui);
  ImprovementState state;
  // " to vary parameters ", 'W' at the first answer, then " to continue        ".
  display.answers.push_back(testing::Extended(platform::scan::kUp));
  display.Answer(kEnter);
  display.Answer('W');
  display.Answer(kEnter);
  EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
  ASSERT_EQ(*run, 7u) << "the fourth pass was not run again";

  std::vector<double> residuals;
  for (const DerivativeRecord& r : *last) residuals.push_back(r.residual);
  ASSERT_EQ(residuals.size(), 21u);
  const double sigma = Spread(residuals, 3);
  EXPECT_NEAR(state.saved_sigma, sigma, 1e-12 * sigma);
  EXPECT_NEAR(state.residual_limit, 5 * sigma, 1e-12 * sigma);
  char expected[64];
  std::snprintf(expected, sizeof expected, "standard deviation   - %12.3f  in metr", sigma);
  EXPECT_NE(display.screens.find(expected), std::string::npos) << "no \"" << expected << "\" in\n"
                                                               << display.screens;
}

}  // namespace
}  // namespace zelmor::driver
