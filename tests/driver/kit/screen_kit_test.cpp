/*
 * Checks the text-screen kit against a scripted display: highlight and page arithmetic, the frame,
 * the vertical menu and the running of programs. A test queues keys and clicks first, then makes
 * the call that reads them, and judges by the result, the screen rows or the events left over.
 * Leaving the driver arrives as a DriverExit exception, so a test can catch it and go on with the
 * same display.
 */
#include "driver/kit/screen_kit.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/files.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

using testing::Extended;
using testing::Plain;
using testing::ScriptedDisplay;
namespace scan = platform::scan;

// Items count from 1 down the columns, so 1 to 7 stand in the first and 8 to 14 in the second: Tab
// from 3 gives 3 + 7 = 10. With no column further on, a sideways move goes to the end of the list
// (12 to 14, 5 to 1), while Tab swaps back (10 to 3).
TEST(MoveHighlight, GridMovesOfFourteenItemsInTwoColumns) {
  struct Case {
    int from;
    Move move;
    int to;
  };
  const Case cases[] = {
      {3, Move::kTabColumn, 10},   {10, Move::kTabColumn, 3},     {5, Move::kNextColumn, 12},
      {12, Move::kNextColumn, 14}, {5, Move::kPreviousColumn, 1}, {12, Move::kPreviousColumn, 5},
      {1, Move::kUp, 14},          {14, Move::kDown, 1},          {10, Move::kColumnTop, 8},
      {3, Move::kColumnBottom, 7}, {9, Move::kColumnBottom, 14},  {6, Move::kLast, 14},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoveHighlight(c.from, 14, 7, c.move, true), c.to) << c.from;
  }
  // Thirteen items in two columns of seven: Tab from row 7 of column 1 has no partner.
  EXPECT_EQ(MoveHighlight(7, 13, 7, Move::kTabColumn, true), 13);
  // Pagers stop at their ends.
  EXPECT_EQ(MoveHighlight(1, 7, 0, Move::kUp, false), 1);
  EXPECT_EQ(MoveHighlight(7, 7, 0, Move::kDown, false), 7);
}

TEST(PageFor, SevenSetsSixToAPage) {
  EXPECT_EQ(PageFor(1, 7, 6, {}).first, 1);
  EXPECT_EQ(PageFor(1, 7, 6, {}).last, 6);
  // Entry 7 lies past the shown span 1 to 6, so the page ends on it and starts at 7 - 6 + 1 = 2,
  // still full.
  const PageSpan last = PageFor(7, 7, 6, {1, 6});
  EXPECT_EQ(last.first, 2);
  EXPECT_EQ(last.last, 7);
  // A current entry on the page shown keeps that page.
  EXPECT_EQ(PageFor(3, 7, 6, last).first, 2);
}

TEST(TrimBlanks, KeepsInnerBlanks) {
  EXPECT_EQ(TrimBlanks("  two  words "), "two  words");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks(""), "");
}

TEST(DrawFrame, LeavesTheInsideAsItWas) {
  ScriptedDisplay display;
  Ui ui(display);
  // Screen columns 2 to 26 make a frame 25 wide with 23 inside. WriteAt counts from the window's
  // corner, so its 2, 2 is screen column 3, row 4, just within the border.
  ui.Window(2, 3, 26, 5);
  ui.WriteAt(2, 2, "inside text");
  ui.DrawFrame();
  EXPECT_EQ(display.Row(3), " \xC9" + std::string(23, '\xCD') + "\xBB");
  EXPECT_EQ(display.Row(4),
            " \xBA"
            "inside text" +
                std::string(12, ' ') + "\xBA");
  EXPECT_EQ(display.Row(5), " \xC8" + std::string(23, '\xCD') + "\xBC");
}

class MenuTest : public ::testing::Test {
 protected:
  MenuResult Run(int start = 2) {
    ui.Window(54, 3, 78, 7);
    return RunVerticalMenu(ui, items, start);
  }
  // Must be declared before ui, which is built from it: members are initialised in order of
  // declaration.
  ScriptedDisplay display;
  Ui ui{display};
  std::vector<std::string> items = {" one", " two", " three"};
};

// From item 2, Up twice passes 1 and wraps to 3; Down twice passes 3 and wraps to 1.
TEST_F(MenuTest, HighlightWrapsBothWays) {
  display.Keys({Extended(scan::kUp), Extended(scan::kUp), Plain(13)});
  EXPECT_EQ(Run().choice, 3);
  display.Keys({Extended(scan::kDown), Extended(scan::kDown), Plain(13)});
  EXPECT_EQ(Run(2).choice, 1);
}

TEST_F(MenuTest, ClickMovesThenChooses) {
  display.Click(60, 6);  // item 3 is on screen row 3 + 3
  display.Click(60, 6);
  EXPECT_EQ(Run().choice, 3);
}

// A right click ends a pause for any key, and nothing else.
TEST_F(MenuTest, OnlyThePausesTakeARightClick) {
  // These clicks fall on item 3 and on the title panel, where a left click would move the
  // highlight or leave the menu. Enter still returning 2 shows that neither happened.
  display.RightClick(60, 6);
  display.RightClick(60, 1);
  display.Keys({Plain(13)});
  EXPECT_EQ(Run().choice, 2);
  display.RightClick(60, 6);
  EXPECT_NO_THROW(ui.WaitKeyOrClick()) << "the pause waits on after the right click";
}

TEST_F(MenuTest, QuitKeysAndTheRightTitlePanel) {
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and could not share one list.
  for (auto feed : {+[](ScriptedDisplay& d) { d.Keys({Plain('q')}); },
                    +[](ScriptedDisplay& d) { d.Keys({Plain(27)}); },
                    +[](ScriptedDisplay& d) { d.Click(60, 1); }}) {
    feed(display);
    const MenuResult r = Run();
    EXPECT_EQ(r.choice, std::nullopt) << "the menu was left";
  }
}

TEST_F(MenuTest, ExitKeysEndTheDriver) {
  for (Key k : {Plain('x'), Extended(scan::kF10), Extended(scan::kAltX)}) {
    display.Keys({k});
    EXPECT_THROW(Run(), DriverExit);
  }
}

TEST(PollUserAbort, OnlyTheStopKeysStop) {
  ScriptedDisplay display;
  Ui ui(display);
  // In PC extended codes F10 is 68, the character 'D', and PgDn is 81, the character 'Q'. A poll
  // that mixed up plain and extended keys would stop on these.
  display.Keys({Plain('d'), Plain('D'), Extended(scan::kPgDn)});
  EXPECT_NO_THROW(ui.PollUserAbort());
  for (Key k : {Extended(scan::kF10), Plain(27), Plain('q'), Plain('x')}) {
    display.Keys({k});
    try {
      ui.PollUserAbort();
      // Reached only when the poll returns, since a stop throws past it.
      ADD_FAILURE() << "no stop";
    } catch (const DriverExit& e) {
      ASSERT_EQ(e.message.size(), 1u);
      EXPECT_EQ(e.message[0], " a process has been stoped by the User");
    }
  }
}

TEST(RunComputingProgram, FailedStartEndsTheDriverWithItsMessage) {
  ScriptedDisplay display;
  display.run = [](const std::string&) {
    platform::ProgramOutcome o;
    o.kind = platform::ProgramOutcome::Kind::kNotStarted;
    o.failure = platform::ProgramOutcome::Failure::kNotFound;
    return o;
  };
  Ui ui(display);
  try {
    ui.RunComputingProgram("Zelmor02.Exe");
    ADD_FAILURE() << "no end";
  } catch (const DriverExit& e) {
    EXPECT_EQ(e.code, 0);
    ASSERT_EQ(e.message.size(), 4u);
    EXPECT_EQ(e.message[0], "unsuccessful attempt to call program  Zelmor02.Exe");
    EXPECT_EQ(e.message[1], "value for DosError variable  2");
  }
}

// The DOS number of each failed start, and the words where the legend does not explain it: a
// file that is no program is not "no memory".
TEST(RunComputingProgram, FailedStartsSayWhatHappened) {
  using Failure = platform::ProgramOutcome::Failure;
  struct Case {
    Failure failure;
    int error_number;
    const char* number_line;
    const char* reason;  // the fifth line, none when empty
  };
  // The number depends on more than the failure kind: kNotExecutable gives 11 for ENOEXEC but 5
  // for EACCES. Number 8 needs no fifth line, as the legend already explains it.
  for (const Case& c : {
           Case{Failure::kNoMemory, ENOMEM, "value for DosError variable  8", ""},
           Case{Failure::kNotExecutable, ENOEXEC, "value for DosError variable 11",
                "./Zelmor02 cannot be run: it is not an executable program (Exec format error)"},
           Case{Failure::kNotExecutable, EACCES, "value for DosError variable  5",
                "./Zelmor02 cannot be run: it is not an executable program (Permission denied)"},
           Case{Failure::kOther, EIO, "value for DosError variable  5", "./Zelmor02: I/O error"},
       }) {
    platform::ProgramOutcome o;
    o.kind = platform::ProgramOutcome::Kind::kNotStarted;
    o.failure = c.failure;
    o.error_number = c.error_number;
    o.reason = c.reason;
    const std::vector<std::string> lines = StartFailureMessage("Zelmor02.Exe", o);
    SCOPED_TRACE(c.number_line);
    ASSERT_EQ(lines.size(), *c.reason ? 5u : 4u);
    EXPECT_EQ(lines[1], c.number_line);
    EXPECT_EQ(lines[3], "          DOSError = 8  if there is no memory for run");
    if (*c.reason) {
      EXPECT_EQ(lines[4], std::string("          ") + c.reason);
    }
  }
}

TEST(RunComputingProgram, AFailedRunIsReportedAndWaitsForAKey) {
  for (auto kind :
       {platform::ProgramOutcome::Kind::kExited, platform::ProgramOutcome::Kind::kSignalled}) {
    ScriptedDisplay display;
    display.keys_wait = false;
    display.run = [kind](const std::string&) {
      platform::ProgramOutcome o;
      o.kind = kind;
      o.code = kind == platform::ProgramOutcome::Kind::kExited ? 3 : 11;
      return o;
    };
    Ui ui(display);
    ui.Window(2, 14, 78, 24);
    // Queued before the run, because the call itself waits for it; an empty queue afterwards
    // proves that the note was held until a key came.
    display.Keys({Plain(' ')});
    EXPECT_FALSE(ui.RunComputingProgram("Zelmor05.Exe"));
    EXPECT_TRUE(display.events.empty()) << "the note waits for the key";
    bool noted = false;
    for (int row = 14; row <= 24; ++row) {
      noted = noted || display.Row(row).find("Zelmor05.Exe") != std::string::npos;
    }
    EXPECT_TRUE(noted);
  }
  ScriptedDisplay display;
  Ui ui(display);
  EXPECT_TRUE(ui.RunComputingProgram("Zelmor05.Exe"));
}

}  // namespace
}  // namespace zelmor::driver
