/*
 * Checks that an approximation file survives formatting and parsing, that damaged text is reported
 * with its line, which requests a file can serve, and which grid times WalkBlocks visits. Block
 * fits a made-up smooth orbit and Sample puts such blocks under one fixed header, so the tests
 * need no data files and differ in their block times and in the text they alter.
 */
#include "ephemlib/approximation_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "common/units.h"
#include "ephemlib/block_walk.h"

namespace zelmor::ephemlib {
namespace {

// The motion in x and y is a circle of 7000 km at 90 radians per day, one turn in about 100
// minutes; a block of 0.01 day covers 0.9 radian of it.
ChebyshevBlock Block(double start, double end) {
  return FitChebyshevBlock(TheoryTime{start}, TheoryTime{end}, [](TheoryTime t) {
    return Vec3{7000 * std::cos(t.mjd * 90), 7000 * std::sin(t.mjd * 90), 1234.5 + t.mjd};
  });
}

ApproximationFile Sample(std::vector<ChebyshevBlock> blocks) {
  ApproximationFile file;
  file.header.satellite_name = "LAGEOS-2            ";
  file.header.magnitude = 99.0;
  file.header.station_number = 1868;
  file.header.minimum_altitude = 20;
  file.header.station_field = "  KOMSOMOLSK  ";
  file.header.x = -2686062.1;
  file.header.y = 3426447.7;
  file.header.z = 4617622.9;
  file.blocks = std::move(blocks);
  return file;
}

TEST(ApproximationFile, WritesItsLayoutAndReadsItBack) {
  ApproximationFile file = Sample({Block(61400.1, 61400.11), Block(61400.2, 61400.21)});
  const std::string bytes = FormatApproximationFile(file);
  TextFile text = TextFile::FromBytes("SApp9003.xyz", bytes);
  // Six header lines, then 33 for each block: the "   8   9" line, two time limits, and for each
  // of three axes an index line and nine coefficients.
  ASSERT_EQ(text.lines.size(), 6u + 2 * 33);
  EXPECT_EQ(text.lines[0], "LAGEOS-2             99.0  satellite and stdmag , a try to use approx");
  EXPECT_EQ(text.lines[1], "1868                20");
  EXPECT_EQ(text.lines[2], "  KOMSOMOLSK  ");
  EXPECT_EQ(text.lines[3], "   -2686062.100000");
  EXPECT_EQ(text.lines[6], "   8   9");
  EXPECT_EQ(text.lines[7], "    61400.1000000000");
  EXPECT_EQ(text.lines[9], "   1");
  EXPECT_EQ(text.lines[10].size(), 29u);
  ApproximationFile back = ParseApproximationFile(text);
  ASSERT_EQ(back.blocks.size(), 2u);
  EXPECT_EQ(back.header.station_number, 1868);
  EXPECT_EQ(back.header.station_field, "  KOMSOMOLSK  ");
  const TheoryTime t{61400.205};
  // The moment is the middle of the second block. 1e-9 km on a radius of 7000 km asks the printed
  // coefficients to keep about 13 digits.
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(back.blocks[1].Position(t)[k], file.blocks[1].Position(t)[k], 1e-9);
}

TEST(ApproximationFile, BadFilesNameTheLine) {
  const std::string good = FormatApproximationFile(Sample({Block(61400.1, 61400.11)}));
  struct Case {
    std::string from, to;
    int line;
  };
  for (const Case& c : {Case{"    61400.1100000000", "    61400.1000000000", 7},
                        Case{"   8   9", "   8   7", 7}, Case{"\r\n   3\r\n", "\r\n   4\r\n", 30},
                        Case{"   -2686062.100000", "   -2686062.1x0000", 4}}) {
    std::string bad = good;
    const std::size_t at = bad.find(c.from);
    ASSERT_NE(at, std::string::npos);
    bad.replace(at, c.from.size(), c.to);
    try {
      ParseApproximationFile(TextFile::FromBytes("SApp9003.xyz", bad));
      ADD_FAILURE() << c.to;
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
    }
  }
  // A truncated block is an error too, not a shorter file.
  std::string cut = good.substr(0, good.size() - 40);
  // The 40 bytes are more than one 29-character coefficient line with its line end.
  EXPECT_THROW(ParseApproximationFile(TextFile::FromBytes("SApp9003.xyz", cut)), InputError);
  // A header alone is a file without passages.
  std::string header = good.substr(0, good.find("   8   9"));
  EXPECT_TRUE(ParseApproximationFile(TextFile::FromBytes("SApp9003.xyz", header)).blocks.empty());
}

TEST(ApproximationFile, ReuseTestAllowsHalfADayForPassagesAndNoneForSlices) {
  const ApproximationFile file = Sample({Block(61400.3, 61400.31), Block(61406.6, 61406.61)});
  const double x = -2686062.1, y = 3426447.7, z = 4617622.9;
  struct Case {
    double dx, start, end, n;
    bool serves;
  };
  // n is 12 in the passage requests and 2 in the slice requests. The slice request from 61400.3
  // starts exactly at the first block's limit, which counts as covered.
  for (const Case& c : {
           Case{0, 61400, 61407, 12, true},         // passes within half a day of both ends
           Case{199999.9, 61400, 61407, 12, true},  // a station just inside 200 km
           Case{200000.5, 61400, 61407, 12, false},
           Case{0, 61399.7, 61407, 12, false},    // starts 0.6 day before the first pass
           Case{0, 61400, 61407.2, 12, false},    // ends 0.59 day after the last pass
           Case{0, 61400, 61408, 12, false},      // a file made for one day less
           Case{0, 61400.5, 61406, 12, true},     // a shorter interval inside
           Case{5e6, 61400.3, 61406.6, 2, true},  // slices: any station, inside the blocks
           Case{0, 61400.2, 61406.6, 2, false},   // slices must cover the start...
           Case{0, 61400.3, 61406.7, 2, false},   // ...and the end
       }) {
    CoverageRequest request{x + c.dx, y, z, TheoryTime{c.start}, TheoryTime{c.end}, c.n};
    EXPECT_EQ(ApproximationServes(file, request), c.serves)
        << c.dx << " " << c.start << " " << c.end << " " << c.n;
  }
  // Without blocks there is nothing to cover the interval, even for the very same station.
  EXPECT_FALSE(
      ApproximationServes(Sample({}), {x, y, z, TheoryTime{61400}, TheoryTime{61401}, 12}));
}

TEST(BlockWalk, GridSeparatorsAndOffset) {
  // Two blocks; the offset of 60 s moves the theory time one grid step on.
  const ApproximationFile file = Sample({Block(61400.0, 61400.01), Block(61400.02, 61400.03)});
  // 60 s is 0.0007 day and the grid step 0.005 day. Row 2 at 0.0100 has theory time 0.0107, past
  // the first block; rows 4 and 5 give 0.0207 and 0.0257, inside the second; row 6 gives 0.0307,
  // past its end.
  const TimeOffsetTable offsets({{0.0, 60.0}});
  std::vector<std::string> events;
  BlockSeparators separators;
  WalkBlocks(
      file, offsets, UniversalTime{61400.0}, UniversalTime{61401.0}, 432,
      [&](const WalkRow& row) {
        EXPECT_NEAR(row.theory_time.mjd - row.time.mjd, 60.0 / kSecondsPerDay, 1e-9);
        EXPECT_TRUE(row.block->Contains(row.theory_time));
        events.push_back(
            std::to_string(std::lround((row.time.mjd - 61400.0) * kSecondsPerDay / 432)) +
            (separators.AfterBlockChange() ? "*" : ""));
        // RowWritten has to follow the AfterBlockChange query: it ends the state that gives row 4
        // its star, so row 5 has none.
        separators.RowWritten();
      },
      [&] {
        if (separators.BlockChange()) events.push_back("|");
      });
  // Rows at multiples of 432 s (0.005 day) whose theory time lies in a block.
  EXPECT_EQ(events, (std::vector<std::string>{"0", "1", "|", "4*", "5"}));
}

}  // namespace
}  // namespace zelmor::ephemlib
