// What the correction step and the accuracy evaluation report, on residuals whose standard
// deviation is not 1: the statistics, the corrections and the formal errors, each against a least
// squares solved here, and the lines they are printed in, written out by hand.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "scratch.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

// The scaled unit of each parameter's partial, and the factor that turns it into the units of
// the element sets.
constexpr double kScales[8] = {1e-11, 1e-5, 0.002, 1e-5, 1e-5, 1e-5, 1e-8, 0.1};
constexpr double kUnits[8] = {
    kSecondsPerDay / kTwoPi, 1,          1,    1 / kTwoPi, kDegreesPerRadian,
    kDegreesPerRadian,       1 / kTwoPi, 0.001};

std::string F(double v, int width, int decimals) {
  char s[64];
  std::snprintf(s, sizeof s, "%*.*f", width, decimals, v);
  return s;
}

std::string I(long v, int width) {
  char s[64];
  std::snprintf(s, sizeof s, "%*ld", width, v);
  return s;
}

// The least-squares solution of the rows on the chosen parameters, solved by Gauss-Jordan
// elimination of the normal equations.
struct Reference {
  std::array<double, 8> y{}, variance{};  // in scaled units
  std::vector<double> post_fit;
  double sigma = 0, mean = 0;
};

Reference Solve(const std::vector<DerivativeRecord>& rows, const std::set<int>& chosen) {
  const std::vector<int> c(chosen.begin(), chosen.end());
  const std::size_t n = c.size();
  std::vector<std::vector<double>> a(n, std::vector<double>(2 * n + 1, 0.0));
  for (const DerivativeRecord& r : rows) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) a[i][j] += r.partials[c[i]] * r.partials[c[j]];
      a[i][2 * n] += r.partials[c[i]] * r.residual;
    }
  }
  for (std::size_t i = 0; i < n; ++i) a[i][n + i] = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double p = a[i][i];
    for (double& v : a[i]) v /= p;
    for (std::size_t k = 0; k < n; ++k) {
      if (k == i) continue;
      const double f = a[k][i];
      for (std::size_t j = 0; j <= 2 * n; ++j) a[k][j] -= f * a[i][j];
    }
  }
  Reference out;
  for (std::size_t i = 0; i < n; ++i) {
    out.y[c[i]] = a[i][2 * n];
    out.variance[c[i]] = a[i][n + i];
  }
  double sum = 0;
  for (const DerivativeRecord& r : rows) {
    double v = r.residual;
    for (int j : c) v -= r.partials[j] * out.y[j];
    out.post_fit.push_back(v);
    sum += v;
  }
  out.mean = sum / rows.size();
  double ss = 0;
  for (double v : out.post_fit) ss += (v - out.mean) * (v - out.mean);
  out.sigma = std::sqrt(ss / (rows.size() - n));
  return out;
}

// Rows of a linear model with a solution of 0.5 in every scaled unit, spread by a pattern of
// amplitude `noise`, over `count` rows 0.05 day apart; the partials about `gain` x 10.
std::vector<DerivativeRecord> LinearRows(int count, double noise, double gain = 1) {
  std::vector<DerivativeRecord> rows;
  for (int k = 0; k < count; ++k) {
    DerivativeRecord r{61400.0 + 0.05 * k, noise * std::sin(2.1 * k + 0.5), {}};
    for (int j = 0; j < 8; ++j) {
      r.partials[j] = gain * 10.0 * std::sin(0.37 * (k + 1) * (j + 1) + j);
      r.residual += 0.5 * r.partials[j];
    }
    rows.push_back(r);
  }
  return rows;
}

std::vector<std::string> ReportLines(const std::string& name) {
  return ReadTextFile(name).lines;
}

// The line after the first that begins with `first`, and so on: the block of `count` lines.
std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& first,
                               std::size_t count) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(first, 0) == 0)
      return {lines.begin() + i, lines.begin() + std::min(lines.size(), i + count)};
  }
  return {};
}

class Reports : public testing::ZonalTheory {
 protected:
  void SetUp() override {
    ZonalTheory::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run("Zelmor04"), 0);
    WriteIterationRequest(1);
    ASSERT_EQ(Run("Zelmor05"), 0);
    iteration_ = ReadIterationResult();
  }
  void Kind(int kind) { Write("SatNumF.in", I(kind, 4) + "\r\n9003\r\n"); }

  IterationResult iteration_;
};

TEST_F(Reports, CorrectionStepReportsTheStatisticsOfItsSolution) {
  for (int kind : {1, 0}) {
    SCOPED_TRACE(kind);
    Kind(kind);
    const std::vector<DerivativeRecord> rows = LinearRows(40, 0.3);
    WriteDerivativeFile(rows);
    WriteIterationResult(iteration_);
    ASSERT_EQ(Run("Zelmor06"), 0) << Read("programs.log");
    const std::vector<std::string> report = ReportLines("Zelmor61.PRT");
    const bool ranges = kind == 1;
    const int decimals = 3;
    const std::string unit_mean = ranges ? " in metr" : "  Arcsec";
    const std::string unit_rms = ranges ? " in metr" : "  ArcSec";

    // Before the solution: the mean and the root mean square about it, divided by m - 1.
    double sum = 0, ss = 0;
    for (const DerivativeRecord& r : rows) sum += r.residual;
    const double mean = sum / 40;
    for (const DerivativeRecord& r : rows) ss += (r.residual - mean) * (r.residual - mean);
    EXPECT_EQ(Block(report, "   Mean value", 2),
              (std::vector<std::string>{"   Mean value of  Residuals  for       40  Points is  " +
                                            F(mean, 10, decimals) + unit_mean,
                                        "   Root Mean Square in total for       40  Points is  " +
                                            F(std::sqrt(ss / 39), 10, decimals) + unit_rms}));

    // After it: six parameters for angles; for ranges the seven of the default, and the
    // reflectance coefficient too, which the rows determine (half a unit in each column).
    const std::set<int> chosen =
        ranges ? std::set<int>{0, 1, 2, 3, 4, 5, 6, 7} : std::set<int>{0, 1, 2, 3, 4, 5};
    const Reference ref = Solve(rows, chosen);
    ASSERT_GT(ref.sigma, 0.1);
    double a_min = 1e6, a_max = -1e6, d_min = 1e6, d_max = -1e6;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const bool second = !ranges && k % 2 == 1;
      (second ? d_min : a_min) = std::min(second ? d_min : a_min, ref.post_fit[k]);
      (second ? d_max : a_max) = std::max(second ? d_max : a_max, ref.post_fit[k]);
    }
    std::vector<std::string> expected = {
        " a System of Orbits Parameters is obtained", "          Iteration Number   1",
        " with the Use of " + I(ranges ? 40 : 20, 5) + " from" + I(ranges ? 40 : 20, 5) +
            (ranges ? " laser Observ." : " optical Observ."),
        " on Interval  61400.00 -  61401.95  in MJD"};
    const std::string indent(15, ' ');
    if (ranges) {
      expected.push_back(" the Values for resulting Residuals in metr :");
      expected.push_back(indent + "       -" + F(a_min, 10, 2) + " : " + F(a_max, 10, 2));
      expected.push_back(indent + "standard deviation   -" + F(ref.sigma, 11, 3) + "  in metr");
    } else {
      expected.push_back(" the Values for resulting Residuals in ArcSec :");
      expected.push_back(indent + "              alfa   -" + F(a_min, 10, 2) + " : " +
                         F(a_max, 10, 2));
      expected.push_back(indent + "             delta   -" + F(d_min, 10, 2) + " : " +
                         F(d_max, 10, 2));
      expected.push_back(indent + "standard deviation   -" + F(ref.sigma, 11, 3) + "   ArcSec");
    }
    // The block ends the report: its closing empty line is the file's last line end.
    EXPECT_EQ(Block(report, " a System", expected.size() + 1), expected);

    // The corrections, 1P E15.3: the scaled solution times each parameter's unit.
    const std::vector<std::string> solution = Block(report, "  <   n  e  i   > :", 3);
    ASSERT_EQ(solution.size(), 3u);
    for (int j = 0; j < 7; ++j) {
      const std::string& line = solution[j / 3];
      const double printed = std::stod(line.substr(19 + 15 * (j % 3), 15));
      const double x = j < 6 || ranges ? ref.y[j] * kScales[j] : 0.0;
      EXPECT_NEAR(printed, j == 6 ? x / kTwoPi : x, std::fabs(x) * 1e-3 + 1e-30) << j;
    }

    // The summary the driver reads: the post-fit mean and sigma.
    EXPECT_EQ(ReadTextFile(std::string(kResidualSummaryName)).lines,
              (std::vector<std::string>{
                  " ",
                  "   Mean value of  Residuals  for       40  Points is  " +
                      F(ref.mean, 10, decimals) + unit_mean,
                  "   Root Mean Square in total for       40  Points is  " +
                      F(ref.sigma, 10, decimals) + unit_rms,
              }));
    fs::remove("Zelmor61.PRT");
  }
}

// The accuracy evaluation: each parameter's value, proposed correction and formal error in the
// units of the element sets, the error being sigma times the root of its diagonal element of the
// inverse normal matrix.
TEST_F(Reports, AccuracyEvaluationGivesTheFormalErrorsOfItsSolution) {
  for (int kind : {1, 0}) {
    SCOPED_TRACE(kind);
    Kind(kind);
    const std::vector<DerivativeRecord> rows = LinearRows(40, 0.7);
    WriteDerivativeFile(rows);
    WriteIterationResult(iteration_);
    ASSERT_EQ(Run("Zelmor07"), 0) << Read("programs.log");
    const bool ranges = kind == 1;
    // The rows determine the reflectance coefficient: ranges solve it with the default seven.
    const std::set<int> chosen =
        ranges ? std::set<int>{0, 1, 2, 3, 4, 5, 6, 7} : std::set<int>{0, 1, 2, 3, 4, 5};
    const Reference ref = Solve(rows, chosen);
    ASSERT_GT(ref.sigma, 0.2);
    const AccuracyTable table = ParseAccuracyTable(ReadTextFile(std::string(kAccuracyTableName)));
    EXPECT_EQ(table.rank, static_cast<int>(chosen.size()));
    EXPECT_EQ(table.observations_in_use, ranges ? 40 : 20);
    EXPECT_EQ(table.observations, ranges ? 40 : 20);
    ASSERT_TRUE(table.residuals);
    EXPECT_NEAR((*table.residuals)[4], ref.sigma, 0.006);
    const TheoryDataFile theory = ReadTheoryDataFile("9003").value();
    const double y[8] = {iteration_.mean_motion,         iteration_.eccentricity,
                         iteration_.inclination,         iteration_.angles[0],
                         iteration_.angles[1],           iteration_.angles[2],
                         theory.CurrentElements().drift, theory.CurrentReflectance()};
    // Rows in the table's order: perigee, node, inclination, eccentricity, mean anomaly, mean
    // motion, acceleration, reflectance.
    const int order[8] = {4, 5, 2, 1, 3, 0, 6, 7};
    std::vector<std::string> printed;
    for (int r = 0; r < 8; ++r) {
      const int j = order[r];
      SCOPED_TRACE(j);
      const bool solved = chosen.count(j) > 0;
      double value = kUnits[j] * y[j];
      if (j == 4) value -= 90;
      if (j == 5) value += 90;
      if (value > 360 && j == 5) value -= 360;
      const double correction = kUnits[j] * ref.y[j] * kScales[j];
      const double error = kUnits[j] * kScales[j] * std::sqrt(ref.variance[j]) * ref.sigma;
      EXPECT_NEAR(table.rows[r].value, value, 1e-9 * std::fabs(value) + 1e-10);
      EXPECT_NEAR(table.rows[r].correction, correction, 1e-6 * std::fabs(correction) + 1e-10);
      EXPECT_NEAR(table.rows[r].error, error, 1e-6 * error + 1e-10);
      EXPECT_EQ(table.rows[r].flag, solved ? 1 : 0);
      if (solved) {
        EXPECT_GT(error, 0.0);
      }
    }
    for (int j = 0; j < 8; ++j) {
      double value = kUnits[j] * y[j] + (j == 4 ? -90 : j == 5 ? 90 : 0);
      if (j == 5 && value > 360) value -= 360;
      printed.push_back(" " + F(value, 20, 10) + F(kUnits[j] * ref.y[j] * kScales[j], 20, 10) +
                        F(kUnits[j] * kScales[j] * std::sqrt(ref.variance[j]) * ref.sigma, 20, 10));
    }

    double a_min = 1e6, a_max = -1e6, d_min = 1e6, d_max = -1e6;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const bool second = !ranges && k % 2 == 1;
      (second ? d_min : a_min) = std::min(second ? d_min : a_min, ref.post_fit[k]);
      (second ? d_max : a_max) = std::max(second ? d_max : a_max, ref.post_fit[k]);
    }
    std::vector<std::string> expected;
    if (ranges) {
      expected = {
          " with the use of    40 from   40  laser observations",
          " the Values for resulting Residuals in metr :",
          "     for range   from" + F(a_min, 10, 2) + "  to" + F(a_max, 10, 2) + "  in metr",
          "            standard deviation    :" + F(ref.sigma, 10, 2) + "  in metr", ""};
    } else {
      const std::string indent(15, ' ');
      expected = {" with the use of    20 from   20  photo observations",
                  " the Values for resulting Residuals in ArcSec :",
                  indent + "              alfa   -" + F(a_min, 10, 2) + " : " + F(a_max, 10, 2),
                  indent + "             delta   -" + F(d_min, 10, 2) + " : " + F(d_max, 10, 2),
                  indent + "standard deviation   -" + F(ref.sigma, 11, 3) + "   ArcSec",
                  ""};
    }
    expected.push_back(" parametr :                    correction      RMS evaluation");
    expected.insert(expected.end(), printed.begin(), printed.end());
    const std::vector<std::string> report = ReportLines("Zelmor07.PRT");
    EXPECT_EQ(Block(report, " with the use of", expected.size()), expected);
    // The report begins with the six mean values of the pass.
    ASSERT_GE(report.size(), 8u);
    EXPECT_EQ(report[0], " elem");
    EXPECT_EQ(report[2], " " + F(iteration_.eccentricity, 20, 10));
  }
}

// Which parameters the accuracy evaluation solves for, as its table's flags show them.
TEST_F(Reports, AccuracyEvaluationChoosesItsParametersByItsRules) {
  struct Case {
    const char* what;
    int kind, rows;
    double gain;                              // of the partials: residuals of thousands from 150 on
    std::optional<ParameterFlags> selection;  // SelVar.Tmp
    ParameterFlags flags;
    bool selection_kept;
  };
  const ParameterFlags node_and_perigee{0, 0, 0, 1, 1, 1, 0, 0};
  // The rows hold half a unit of every column, the reflectance coefficient's too: ranges that
  // determine it solve it with the default seven, as the passes do.
  const Case cases[] = {
      {"ranges", 1, 40, 1, std::nullopt, {1, 1, 1, 1, 1, 1, 1, 1}, false},
      {"angles", 0, 40, 1, std::nullopt, {1, 1, 1, 1, 1, 1, 0, 0}, false},
      {"vectors", -1, 40, 1, std::nullopt, {0, 0, 0, 0, 0, 1, 0, 0}, false},
      {"a short arc", 1, 10, 1, std::nullopt, {0, 0, 0, 1, 0, 0, 0, 0}, false},
      {"the operator's choice", 1, 40, 1, node_and_perigee, node_and_perigee, false},
      {"the operator's choice of the default seven",
       1,
       40,
       1,
       ParameterFlags{1, 1, 1, 1, 1, 1, 1, 0},
       {1, 1, 1, 1, 1, 1, 1, 0},
       false},
      {"the operator's choice on a short arc", 0, 10, 1, node_and_perigee, node_and_perigee, false},
      {"a residual of 3600 or more", 1, 10, 1000, node_and_perigee, {1, 1, 1, 1, 1, 1, 1, 1}, true},
      {"a residual of 3600 or more, angles",
       0,
       10,
       1000,
       node_and_perigee,
       {1, 1, 1, 1, 1, 1, 0, 0},
       true},
      {"residuals below 3600", 1, 40, 80, node_and_perigee, node_and_perigee, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kind(c.kind);
    const std::vector<DerivativeRecord> rows = LinearRows(c.rows, 0.3, c.gain);
    double largest = 0;
    for (const DerivativeRecord& r : rows) largest = std::max(largest, std::fabs(r.residual));
    ASSERT_EQ(largest >= 3600, c.gain > 150) << largest;
    WriteDerivativeFile(rows);
    WriteIterationResult(iteration_);
    fs::remove(std::string(kParameterSelectionName));
    if (c.selection) WriteParameterSelection(*c.selection);
    ASSERT_EQ(Run("Zelmor07"), 0) << Read("programs.log");
    const AccuracyTable table = ParseAccuracyTable(ReadTextFile(std::string(kAccuracyTableName)));
    const int order[8] = {4, 5, 2, 1, 3, 0, 6, 7};
    ParameterFlags flags{};
    for (int r = 0; r < 8; ++r) flags[order[r]] = table.rows[r].flag;
    EXPECT_EQ(flags, c.flags);
    if (c.selection) {
      EXPECT_EQ(fs::exists(std::string(kParameterSelectionName)), c.selection_kept);
    }
    EXPECT_EQ(table.residuals.has_value(), c.kind != -1);
  }
}

// The print file of the fourth pass: a line for each observation with its residual, and for
// angles the interval, the count and the extremes of the residuals.
TEST_F(Reports, FourthPassPrintsEveryResidual) {
  const std::vector<ObservationRecord> vectors = ReadObservationFile("irvsdata.tmp");
  ASSERT_GT(vectors.size(), 20u);
  const std::array<double, 3> station{4194426.0, 1162694.0, 4647246.0};
  for (int kind : {1, 0}) {
    SCOPED_TRACE(kind);
    std::vector<ObservationRecord> records;
    for (const ObservationRecord& v : vectors) {
      ObservationRecord r;
      r.kind = kind;
      r.station = station;
      r.station_number = 7839;
      double d[3], range = 0;
      for (int k = 0; k < 3; ++k) {
        d[k] = v.measurement[k] - station[k];
        range += d[k] * d[k];
      }
      range = std::sqrt(range);
      // Seconds and minutes of every observation differ from the vectors' whole hours.
      r.time = v.time + (17 * 60 + 23.25) / kSecondsPerDay;
      if (kind == 1) {
        r.measurement = {range, 5321.0 * 1e6 + 10132.0, 2931.0 * 1e6 + 50.0};
      } else {
        r.measurement = {kJ2000, std::atan2(d[1], d[0]) + kPi, std::asin(d[2] / range)};
      }
      records.push_back(r);
    }
    WriteObservationFile("SObs9003.Sap", records);
    Kind(kind);
    ASSERT_EQ(Run("Zelmor04"), 0) << Read("programs.log");
    WriteIterationRequest(4);
    ASSERT_EQ(Run("Zelmor05"), 0) << Read("programs.log");
    const std::vector<DerivativeRecord> rows = ReadDerivativeFile();
    const std::vector<std::string> print = ReportLines("zelmor05.prt");
    ASSERT_EQ(rows.size(), records.size() * (kind == 0 ? 2 : 1));
    ASSERT_FALSE(print.empty());
    EXPECT_EQ(print[0], " Orbits Improvement   4  Iteration");
    if (kind == 1) {
      ASSERT_EQ(print.size(), 1 + records.size());
      for (std::size_t k = 0; k < records.size(); ++k) {
        EXPECT_EQ(print[1 + k], " " + I(static_cast<long>(k + 1), 6) + I(7839, 7) +
                                    F(records[k].time, 15, 5) + F(rows[k].residual, 15, 3));
      }
      continue;
    }
    ASSERT_EQ(print.size(), 2 + records.size() + 4);
    EXPECT_EQ(print[1],
              "    N Station Day in MJD Hour Min Sec      Residuals in ArcSec    Longitude");
    double a_min = 1e6, a_max = -1e6, d_min = 1e6, d_max = -1e6;
    for (std::size_t k = 0; k < records.size(); ++k) {
      const std::string& line = print[2 + k];
      ASSERT_EQ(line.size(), 1u + 4 + 8 + 1 + 10 + 1 + 4 + 4 + 7 + 11 + 11 + 13) << line;
      // The time of the row in universal time: the record's less TAI - UTC, 37 s.
      const double u = records[k].time - 37.0 / kSecondsPerDay;
      const double day = std::floor(u), seconds = (u - day) * kSecondsPerDay;
      EXPECT_EQ(line.substr(0, 33), " " + I(static_cast<long>(k + 1), 4) + I(7839, 8) + " " +
                                        I(static_cast<long>(day), 10) + " " +
                                        I(static_cast<long>(seconds / 3600), 4) +
                                        I(static_cast<long>(std::fmod(seconds, 3600) / 60), 4));
      EXPECT_NEAR(std::stod(line.substr(33, 7)), std::fmod(seconds, 60.0), 0.006);
      EXPECT_EQ(line.substr(40, 22),
                F(rows[2 * k].residual, 11, 2) + F(rows[2 * k + 1].residual, 11, 2));
      const double longitude = std::stod(line.substr(62));
      EXPECT_GE(longitude, 0.0);
      EXPECT_LE(longitude, 360.0);
      a_min = std::min(a_min, rows[2 * k].residual);
      a_max = std::max(a_max, rows[2 * k].residual);
      d_min = std::min(d_min, rows[2 * k + 1].residual);
      d_max = std::max(d_max, rows[2 * k + 1].residual);
    }
    const std::size_t end = 2 + records.size();
    EXPECT_EQ(print[end], " in File  SOrbObs.Sap  in Interval" +
                              F(records.front().time - 1e-8, 10, 3) + " - " +
                              F(records.back().time + 1e-8, 10, 3));
    EXPECT_EQ(print[end + 1], "  are" + I(static_cast<long>(records.size()), 7) + "  Observations");
    EXPECT_EQ(print[end + 2],
              " Residuals in ArcSec :   alfa" + F(a_min, 10, 2) + " : " + F(a_max, 10, 2));
    EXPECT_EQ(print[end + 3],
              "                     :  delta" + F(d_min, 10, 2) + " : " + F(d_max, 10, 2));
  }
}

// A computing program that meets a missing required file or a bad field says so on the standard
// error, naming the file, and ends with exit code 1.
TEST_F(Reports, AFailedInputIsARunTimeErrorWithExitCodeOne) {
  struct Case {
    const char* program;
    const char* file;
    std::string text;  // written in place of the file; empty: the file is removed
  };
  const Case cases[] = {{"Zelmor07", "Iter.tmp", ""},
                        {"Zelmor06", "Iter.tmp", "   1\r\n   x\r\n"},
                        {"Zelmor05", "Iter.Sar", "  xy  iteration\r\n"},
                        {"Zelmor04", "SThr9003.Seq", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string saved = Read(c.file);
    if (c.text.empty()) {
      fs::remove(c.file);
    } else {
      Write(c.file, c.text);
    }
    fs::remove("programs.log");
    const std::string command =
        std::string(ZELMOR_BINARY_DIR) + "/bin/" + c.program + " >programs.out 2>programs.err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string error = Read("programs.err");
    EXPECT_EQ(error.rfind("run-time error ", 0), 0u) << error;
    std::string lower = error, file = c.file;
    for (std::string* t : {&lower, &file})
      for (char& ch : *t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(lower.find(file), std::string::npos) << error;
    Write(c.file, saved);
  }
}

}  // namespace
}  // namespace zelmor
