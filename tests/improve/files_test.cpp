/*
 * Pins the byte layouts and text forms through which the improvement programs hand data to one
 * another. Most tests encode or format a value with known contents, check sizes, offsets or
 * columns, and then parse it back, so a writer and its reader cannot drift together unnoticed. The
 * selection tests go through real files in a scratch directory, while the others work in memory.
 * The last test covers only the rounding of a printed time.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/units.h"
#include "improve/report_lines.h"
#include "scratch.h"

namespace zelmor {
namespace {

// Copies the eight bytes out, since a double inside a string need not be aligned; offset + 8 must
// not exceed the size.
double At(const std::string& bytes, std::size_t offset) {
  double v;
  std::memcpy(&v, bytes.data() + offset, 8);
  return v;
}

TEST(ObservationRecord, LayoutOfTheBytes) {
  ObservationRecord r;
  r.time = 61400.25;
  r.measurement = {1, 2, 3};
  r.station = {4, 5, 6};
  r.momentum_differences = {7, 8, 9};
  r.angle_differences = {10, 11, 12};
  r.station_number = -1870;
  r.kind = 1;
  // 108 bytes: the time at 0, twelve doubles at 8 to 96, the station number at 104, the kind at
  // 106.
  const std::string b = EncodeObservationRecord(r);
  ASSERT_EQ(b.size(), 108u);
  EXPECT_EQ(At(b, 0), 61400.25);
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(At(b, 8 * k), k);
  // The low byte is taken unsigned and the high byte signed, so that only the latter carries the
  // sign: 178 | (-8 << 8) = -1870.
  EXPECT_EQ(static_cast<unsigned char>(b[104]) | (static_cast<signed char>(b[105]) << 8), -1870);
  EXPECT_EQ(b[106], 1);
  EXPECT_EQ(DecodeObservationRecord(b), r);
  EXPECT_TRUE(DecodeObservationRecord(b).Rejected());
}

TEST(DerivativeRecord, LayoutOfTheBytes) {
  DerivativeRecord r{61400.5, -3.25, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Ten doubles: time, residual at 8, then eight partials from 16 to 72.
  const std::string b = EncodeDerivativeRecord(r);
  ASSERT_EQ(b.size(), 80u);
  EXPECT_EQ(At(b, 8), -3.25);
  EXPECT_EQ(At(b, 72), 8.0);
  EXPECT_EQ(DecodeDerivativeRecord(b), r);
}

// The mean motion keeps 17 decimals in its 20 columns: 1e-12 rad/s would be metres in a week.
TEST(IterationResult, MeanMotionKeepsItsDigits) {
  IterationResult r{3, 61400.0, 1.2345678901234567e-3, 0.0135, 52.5, {1.0, 2.0, 3.0}};
  const std::string text = FormatIterationResult(r);
  const TextFile file = TextFile::FromBytes("Iter.tmp", text);
  ASSERT_EQ(file.lines.size(), 8u);
  EXPECT_EQ(file.lines[2], "  0.00123456789012346");
  const IterationResult back = ParseIterationResult(file);
  // Rounding at the 17th decimal loses at most 5e-18, here about 3e-18, so the tolerance holds.
  EXPECT_NEAR(back.mean_motion, r.mean_motion, 1e-17);
  EXPECT_EQ(back.pass, 3);
  EXPECT_EQ(back.angles[2], 3.0);
}

class SelectionFile : public testing::Scratch {};

TEST_F(SelectionFile, CompleteAndPartialReads) {
  // Must precede the first write: an absent file gives no value, unlike a short one.
  EXPECT_FALSE(ReadParameterSelection().has_value());
  WriteParameterSelection({1, 0, 1, 1, 0, 0, 1, 0});
  EXPECT_EQ(Read("SelVar.Tmp"), " 1\r\n 0\r\n 1\r\n 1\r\n 0\r\n 0\r\n 1\r\n 0\r\n");
  auto read = ReadParameterSelection();
  ASSERT_TRUE(read && read->Complete());
  EXPECT_EQ(read->flags[6], 1);
  // The third line is no number: the two flags before it are kept, and the selection counts as
  // incomplete.
  Write("SelVar.Tmp", " 1\r\n 1\r\n x\r\n");
  read = ReadParameterSelection();
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->Complete());
  EXPECT_EQ(read->flags.size(), 2u);
  WriteIterationRequest(2);
  EXPECT_EQ(Read("Iter.Sar"), "   2  iteration\r\n");
  EXPECT_EQ(ReadIterationRequest(), 2);
}

TEST(AccuracyTable, ReadsBackWithAndWithoutResiduals) {
  AccuracyTable t;
  t.rank = 7;
  t.residuals = std::array<double, 5>{-1.5, 2.25, -1.5, 2.25, 0.75};
  for (int k = 0; k < 8; ++k) t.rows[k] = {k + 0.5, -0.001 * k, 0.0001 * k, k % 2};
  t.observations_in_use = 398;
  t.observations = 400;
  // The case with residuals runs first because the reset discards them; without them the table is
  // one line shorter.
  for (bool with : {true, false}) {
    if (!with) t.residuals.reset();
    const TextFile file = TextFile::FromBytes("Zelmor07.Tmp", FormatAccuracyTable(t));
    EXPECT_EQ(file.lines.size(), with ? 11u : 10u);
    const AccuracyTable back = ParseAccuracyTable(file);
    EXPECT_EQ(back.rank, 7);
    EXPECT_EQ(back.residuals.has_value(), with);
    EXPECT_EQ(back.rows[5].value, 5.5);
    EXPECT_EQ(back.rows[3].flag, 1);
    EXPECT_EQ(back.observations_in_use, 398);
  }
}

// The driver reads the RMS to the millimetre: a laser fit of 3 cm keeps its plot limit.
TEST(ResidualSummary, TheDriverReadsTheRms) {
  const auto lines = FormatResidualSummary(true, 400, 0.01, 1.26);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].size(), 72u);
  // The line is cut at 72 columns, in the middle of the unit; the RMS fills columns 54 to 63
  // before it.
  EXPECT_EQ(lines[2].substr(64), " in metr");
  EXPECT_DOUBLE_EQ(*ParseReportedRms({"Zelmor06.Prt", lines}), 1.26);
  EXPECT_DOUBLE_EQ(*ParseReportedRms({"Zelmor06.Prt", FormatResidualSummary(true, 9, 0, 0.0334)}),
                   0.033);
  std::string blank = lines[2];
  // A blank RMS field reads as zero, whereas a line that is not the RMS line gives no value.
  blank.replace(54, 10, std::string(10, ' '));
  EXPECT_EQ(*ParseReportedRms({"Zelmor06.Prt", {blank}}), 0.0);
  EXPECT_FALSE(ParseReportedRms({"Zelmor06.Prt", {lines[1]}}).has_value());
}

// The time of a print line is rounded as a whole: the seconds carry into the minute, the hour
// and the day.
TEST(PrintLineTime, RoundingCarriesIntoTheLargerUnits) {
  // For example, 119.999 s rounds to 120.00 and must print as minute 2, second 0.00, not as minute
  // 1, second 60.00.
  const struct {
    double seconds;  // of day 61400
    const char* text;
  } cases[] = {{120.0 - 0.001, "     61400    0   2   0.00"},
               {3599.996, "     61400    1   0   0.00"},
               {86399.996, "     61401    0   0   0.00"},
               {3723.456, "     61400    1   2   3.46"},
               {0.004, "     61400    0   0   0.00"}};
  for (const auto& c : cases) {
    // Near day 61400 a double resolves about 0.6 microseconds, so a case must lie further than
    // that from a rounding tie.
    EXPECT_EQ(improve::DayAndTime(61400.0 + c.seconds / kSecondsPerDay), c.text) << c.seconds;
  }
}

}  // namespace
}  // namespace zelmor
