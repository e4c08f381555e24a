#include "common/time.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zelmor {
namespace {

TEST(TimeOffsets, LastPairNotLaterThanTheDateApplies) {
  auto table = TimeOffsetTable::Parse(TextFile::FromBytes(
      "Delta_TA.PGM", "header\r\n50000 29\r\n51000 30 extra\r\n52000\r\n31\r\n"));
  ASSERT_EQ(table.entries().size(), 3u);
  EXPECT_EQ(table.OffsetDays(49999.9), 0.0);
  EXPECT_EQ(table.OffsetDays(50000.0), 29 / 86400.0);
  EXPECT_EQ(table.OffsetDays(51000.0 - 1 / 86400.0), 29 / 86400.0);
  EXPECT_EQ(table.OffsetDays(60000.0), 31 / 86400.0);
  EXPECT_DOUBLE_EQ(table.ToTheory(UniversalTime{52000.5}).mjd, 52000.5 + 31 / 86400.0);
  EXPECT_DOUBLE_EQ(table.ToUniversal(TheoryTime{52000.5}).mjd, 52000.5 - 31 / 86400.0);
}

TEST(TimeOffsets, EveryPairOfALongTableIsKept) {
  std::string text = "offsets\n";
  for (int k = 0; k < 28; ++k)
    text += std::to_string(41317 + 200 * k) + " " + std::to_string(10 + k) + "\n";
  auto table = TimeOffsetTable::Parse(TextFile::FromBytes("Delta_TA.PGM", text));
  EXPECT_EQ(table.entries().size(), 28u);
  EXPECT_EQ(table.OffsetDays(70000), 37 / 86400.0);
}

TEST(TimeOffsets, DescendingTableTakesTheLastQualifyingPairInOrder) {
  auto table = TimeOffsetTable::Parse(
      TextFile::FromBytes("Delta_TA.PGM", "h\n52000 31\n51000 30\n50000 29\n"));
  EXPECT_EQ(table.OffsetDays(52500), 29 / 86400.0);
}

// A last pair cut short by the end of the file ends the table; a value that is no number is an
// error naming its line.
TEST(TimeOffsets, APairCutShortEndsTheTable) {
  for (const char* text : {"h\n50000 29\n51000 30\n52000\n", "h\n50000 29\n51000 30\n52000",
                           "h\n50000 29\n51000 30\n\n"}) {
    const TimeOffsetTable table = TimeOffsetTable::Parse(TextFile::FromBytes("Delta_TA.PGM", text));
    ASSERT_EQ(table.entries().size(), 2u) << text;
    EXPECT_EQ(table.OffsetDays(60000.0), 30 / 86400.0);
  }
  try {
    TimeOffsetTable::Parse(TextFile::FromBytes("Delta_TA.PGM", "h\n50000 29\n51000 x\n"));
    FAIL();
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 3);
  }
}

}  // namespace
}  // namespace zelmor
