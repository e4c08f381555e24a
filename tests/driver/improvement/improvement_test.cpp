// The orbit improvement's decisions and plots without the screen: the RMS of a round, the
// parameter selection, the residual statistics, the rows of the residual file and the records
// they belong to, the passages, and plots that have nothing to show.

#include <gtest/gtest.h>

#include <cmath>

#include "driver/improvement/improvement_steps.h"
#include "driver/improvement/residual_plots.h"

namespace zelmor::driver {
namespace {

TextFile Report(const std::string& rms_field) {
  // Columns 2-34 the text, 35-41 the count, 42-54 "  Points is  ", 55-64 sigma.
  std::string line = " " + std::string("  Root Mean Square in total for  ") + "    812" +
                     "  Points is  " + rms_field + "  ArcSec";
  return TextFile{"Zelmor06.Prt", {" ", "  Mean value of  Residuals", line, ""}};
}

TEST(RoundRms, ReadsTheRootLineAndRefusesABlankField) {
  auto rms = ReadRoundRms(Report("     0.734"));
  ASSERT_TRUE(rms);
  EXPECT_DOUBLE_EQ(*rms, 0.734);
  EXPECT_DOUBLE_EQ(ReadRoundRms(Report("  1000.000")).value(), 1000.0);  // still acceptable
  EXPECT_FALSE(ReadRoundRms(Report("          ")));
  EXPECT_FALSE(ReadRoundRms(Report("   *******")));
  EXPECT_FALSE(ReadRoundRms(TextFile{"Zelmor06.Prt", {"no summary"}}));
}

TEST(ParameterSelection, RowsOfTheTableGoToTheirLines) {
  // Only the sixth row (mean motion) is solved for: line 1 of SelVar.Tmp.
  auto flags = SelectionOfAnswers({'N', 'N', 'N', 'N', 'N', 'Y', 'N', 'N'});
  EXPECT_EQ(flags, (ParameterFlags{1, 0, 0, 0, 0, 0, 0, 0}));
  // Perigee (row 1) is line 5, node (row 2) line 6, eccentricity (row 4) line 2.
  flags = SelectionOfAnswers({'Y', 'Y', 'N', 'Y', 'N', 'N', 'N', 'Y'});
  EXPECT_EQ(flags, (ParameterFlags{0, 1, 0, 0, 1, 1, 0, 1}));
}

DerivativeRecord Row(double time, double residual) {
  return DerivativeRecord{time, residual, {}};
}

TEST(SavedSpread, SetsOutliersAsideAsTheStepDoes) {
  // Sixty rows of +-1 and one of 100: the first spread (13.5) sets the 100 aside, which then
  // counts as zero; the squares about the mean are divided by the rows less the rank.
  std::vector<DerivativeRecord> rows;
  for (int k = 0; k < 60; ++k) rows.push_back(Row(k, k % 2 == 0 ? 1.0 : -1.0));
  rows.push_back(Row(60, 100.0));
  const auto spread = SpreadOfResiduals(rows, false, 7);
  ASSERT_TRUE(spread);
  EXPECT_EQ(spread->rows_in_use, 60);
  EXPECT_NEAR(spread->sigma, std::sqrt(60.0 / 54.0), 1e-12);
  EXPECT_DOUBLE_EQ(spread->first_max, 1.0);
  EXPECT_DOUBLE_EQ(spread->second_min, -1.0);  // ranges give their extremes twice
  // Angles: right ascension and declination rows alternate.
  const auto angles =
      SpreadOfResiduals({Row(1, 2.0), Row(1, -0.5), Row(2, -3.0), Row(2, 0.5)}, true, 0);
  ASSERT_TRUE(angles);
  EXPECT_DOUBLE_EQ(angles->first_min, -3.0);
  EXPECT_DOUBLE_EQ(angles->second_max, 0.5);
  EXPECT_FALSE(SpreadOfResiduals({Row(1, 1.0)}, false, 0));
  // The rank of the last solution of a pass report.
  const TextFile report{"Zelmor64.PRT",
                        {" Rank of Matrix =    7", "   Vectors  -->", " Rank of Matrix =    6"}};
  EXPECT_EQ(ReportedRank(report), 6);
  EXPECT_EQ(ReportedRank(TextFile{"Zelmor64.PRT", {"nothing"}}), 0);
}

TEST(ResidualStatistics, LimitAndMark) {
  // Angles: rows alternate alpha and delta. A residual equal to the limit is not shown.
  std::vector<DerivativeRecord> rows = {Row(1, 2.0), Row(1, -3.0), Row(2, 5.0),
                                        Row(2, 1.0), Row(3, -3.0), Row(3, 0.5)};
  auto s = ComputeResidualStatistics(rows, true, 5.0);
  EXPECT_EQ(s.alpha.shown, 2);
  EXPECT_EQ(s.delta.shown, 3);
  EXPECT_EQ(s.x_extent, 2);
  EXPECT_DOUBLE_EQ(s.amplitude, 3.0);
  // |−3| in both series: the declination wins the tie, and its first such row.
  EXPECT_EQ(s.MarkedRow(), 1u);
  // Ranges: one series.
  auto r = ComputeResidualStatistics({Row(1, 1.0), Row(2, -4.0), Row(3, 9.0)}, false, 5.0);
  EXPECT_EQ(r.alpha.shown, 2);
  EXPECT_EQ(r.MarkedRow(), 1u);
  // Nothing shown at all: no amplitude, and the mark stays on the first row.
  auto none = ComputeResidualStatistics({Row(1, 7.0), Row(1, 8.0)}, true, 5.0);
  EXPECT_DOUBLE_EQ(none.amplitude, 0.0);
  EXPECT_EQ(none.x_extent, 0);
}

ObservationRecord Record(int station) {
  ObservationRecord r;
  r.station_number = station;
  return r;
}

TEST(Rejection, RowsBelongToTheRecordsInUse) {
  // A record marked in an interrupted session gave no rows: row 2 (the second observation's
  // alpha) is record 2, not record 1.
  std::vector<ObservationRecord> records = {Record(9001), Record(-9001), Record(9001), Record(17)};
  auto in_use = RecordsInUse(records);
  EXPECT_EQ(RecordOfRow(in_use, 2, true).value(), 2u);
  EXPECT_EQ(RecordOfRow(in_use, 3, true).value(), 2u);
  EXPECT_EQ(RecordOfRow(in_use, 4, true).value(), 3u);
  EXPECT_FALSE(RecordOfRow(in_use, 6, true));
  EXPECT_EQ(RecordOfRow(in_use, 1, false).value(), 2u);
  // Only marked records are dropped; a station number below 1000 is not a mark.
  MarkRejected(records[3]);
  auto kept = WithoutRejected(records);
  ASSERT_EQ(kept.size(), 2u);
  records[3] = Record(0);
  MarkRejected(records[3]);
  EXPECT_TRUE(records[3].Rejected());
  EXPECT_EQ(WithoutRejected({Record(17), Record(9001)}).size(), 2u);
}

TEST(Passages, GroupsEndAtAQuarterPeriodOrAfter143) {
  const double gap = 0.25 / 4.0;
  std::vector<DerivativeRecord> rows;
  rows.reserve(5);
  for (int i = 0; i < 3; ++i) rows.push_back(Row(100.0 + i * 0.001, 1.0));
  rows.push_back(Row(100.002 + gap, 20.0));         // exactly a gap later, and above the limit
  rows.push_back(Row(100.002 + gap + 0.001, 5.0));  // at the limit: kept
  auto groups = SplitPassages(rows, false, 5.0, gap);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].times.size(), 3u);
  EXPECT_EQ(groups[1].alpha, (std::vector<double>{0.0, 5.0}));

  std::vector<DerivativeRecord> long_pass;
  for (int i = 0; i < 150; ++i) {
    long_pass.push_back(Row(100.0 + i * 1e-4, 1.0));
    long_pass.push_back(Row(100.0 + i * 1e-4, -1.0));
  }
  groups = SplitPassages(long_pass, true, 5.0, gap);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].times.size(), 143u);
  EXPECT_EQ(groups[1].times.size(), 7u);
  EXPECT_EQ(groups[1].delta.front(), -1.0);
}

TEST(Plots, DrawWithoutPointsOrExtent) {
  platform::Canvas canvas;
  DrawResidualPlot(canvas, {}, true, 1.0);
  DrawResidualPlot(canvas, {Row(1, 9.0), Row(1, 9.0)}, true, 1.0);
  PassageGroup single;
  single.times = {100.0};
  single.alpha = {0.0};
  single.delta = {0.0};
  single.smallest = single.largest = 0.0;
  DrawPassageGroup(canvas, single, 1, true);
  DrawPassageGroup(canvas, PassageGroup{}, 2, false);
  SUCCEED();
}

TEST(Plots, PointsAndMarkWhereTheScalesPutThem) {
  platform::Canvas canvas;
  // Two ranges: +2 and -4 m; the amplitude 4 spans half the axis height.
  auto buttons = DrawResidualPlot(canvas, {Row(1, 2.0), Row(2, -4.0)}, false, 10.0);
  int h = 8;
  int x0 = 50, x_end = canvas.MaxX() - 20;
  int y_top = 3 * h + 5, y_bottom = canvas.MaxY() - 9 * h - 10;
  int y0 = y_top + (y_bottom - y_top) / 2;
  double x_scale = (x_end - x0 - 5) / 2.0, y_scale = (y_bottom - y0 - 5) / 4.0;
  EXPECT_EQ(canvas.PixelAt(x0 + static_cast<int>(std::lround(x_scale)),
                           y0 - static_cast<int>(std::lround(2.0 * y_scale))),
            14);
  EXPECT_EQ(canvas.PixelAt(x0 + static_cast<int>(std::lround(2 * x_scale)),
                           y0 + static_cast<int>(std::lround(4.0 * y_scale))),
            14);
  EXPECT_GT(buttons.escape.right, buttons.escape.left);
  // Angles: the largest residual is marked by a disc of radius 3 with lines around it.
  DrawResidualPlot(canvas, {Row(1, 1.0), Row(1, -1.0), Row(2, 0.5), Row(2, 3.0)}, true, 10.0);
  double ys = (y_bottom - y0 - 5) / 3.0;
  int mx = x0 + static_cast<int>(std::lround(2 * (x_end - x0 - 5) / 2.0));
  int my = y0 - static_cast<int>(std::lround(3.0 * ys));
  EXPECT_EQ(canvas.PixelAt(mx + 3, my), 15);
  EXPECT_EQ(canvas.PixelAt(mx + 7, my), 7);
}

}  // namespace
}  // namespace zelmor::driver
