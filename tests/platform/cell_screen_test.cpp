/*
 * Checks a text screen held in memory by writing through a window and reading back characters and
 * colour attributes. Window bounds, At and RowText count from 1 on the whole screen, while the
 * cursor counts from 1 inside the window. Cells cuts out a span of columns, often one wider than
 * the window, so that a spill past its edge shows up.
 */
#include "platform/cell_screen.h"

#include <gtest/gtest.h>

namespace zelmor::platform {
namespace {

std::string Cells(const CellScreen& s, int row, int from, int to) {
  return s.RowText(row).substr(static_cast<std::size_t>(from - 1),
                               static_cast<std::size_t>(to - from + 1));
}

TEST(CellScreen, WritesWrapAndScrollInsideTheWindowOnly) {
  CellScreen s;
  s.SetWindow(11, 3, 14, 4);  // 4 columns, 2 rows
  s.SetBackgroundColour(1);
  s.ClearWindow();
  s.Write("abcdefg");
  EXPECT_EQ(Cells(s, 3, 10, 15), " abcd ");
  EXPECT_EQ(Cells(s, 4, 10, 15), " efg  ");
  EXPECT_EQ(s.CursorColumn(), 4);
  EXPECT_EQ(s.CursorRow(), 2);
  // Writing the last cell of the window scrolls at once.
  s.Write("h");
  EXPECT_EQ(Cells(s, 3, 11, 14), "efgh");
  EXPECT_EQ(Cells(s, 4, 11, 14), "    ");
  // The row scrolled in takes the current colours: background 1 in the high four bits and
  // foreground 7 give 0x17.
  EXPECT_EQ(s.At(11, 4).attribute, 0x17);
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 2);
  // Cells outside the window never change.
  EXPECT_EQ(s.RowText(2), std::string(80, ' '));
  EXPECT_EQ(s.At(10, 3).attribute, 0x07);
}

TEST(CellScreen, CarriageReturnOverprintsAndNewLineScrolls) {
  CellScreen s;
  s.SetWindow(1, 1, 20, 2);
  s.Write("record 1\rrecord 22\r\nsecond\nthird");
  EXPECT_EQ(Cells(s, 1, 1, 10), "second    ");
  EXPECT_EQ(Cells(s, 2, 1, 10), "third     ");
  s.Write("\rX\tY\bZ");
  // The tab moves from column 2 to column 9 without erasing "hird"; the backspace then steps back
  // onto Y, and Z replaces it.
  EXPECT_EQ(Cells(s, 2, 1, 10), "Xhird   Z ");
}

TEST(CellScreen, InsertLinePushesTheWindowDownAndLosesItsLastLine) {
  CellScreen s;
  s.SetWindow(1, 1, 5, 3);
  // One short of the 15 cells, since filling the last one would scroll the window.
  s.Write("11111222223333");
  s.GotoXY(1, 2);
  s.SetBackgroundColour(2);
  s.InsertLine();
  EXPECT_EQ(Cells(s, 1, 1, 6), "11111 ");
  EXPECT_EQ(Cells(s, 2, 1, 6), "      ");
  EXPECT_EQ(s.At(1, 2).attribute, 0x27);
  EXPECT_EQ(Cells(s, 3, 1, 6), "22222 ");
}

TEST(CellScreen, RefusesBadWindowsAndCursorPositions) {
  CellScreen s;
  s.SetWindow(54, 3, 78, 10);
  s.SetWindow(0, 1, 10, 10);
  s.SetWindow(10, 5, 5, 10);
  s.SetWindow(1, 1, 81, 25);
  EXPECT_EQ(s.Window().left, 54);
  EXPECT_EQ(s.Window().bottom, 10);
  s.GotoXY(3, 2);
  s.GotoXY(26, 1);  // beyond the 25 columns of the window
  EXPECT_EQ(s.CursorColumn(), 3);
  EXPECT_EQ(s.CursorRow(), 2);
  s.Write("x");
  // Window column 3 is screen column 54 + 3 - 1 = 56, and row 2 is 3 + 2 - 1 = 4.
  EXPECT_EQ(s.At(56, 4).character, 'x');
}

}  // namespace
}  // namespace zelmor::platform
