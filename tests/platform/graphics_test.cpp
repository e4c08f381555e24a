/*
 * Draws on an in-memory canvas and reads single pixels back, mostly in pairs just inside and just
 * outside an edge. Drawing calls take viewport coordinates, while PixelAt and the remembered texts
 * use those of the whole canvas. Colour, fill style and viewport stay set between calls, so the
 * order of the setters matters within a test.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zelmor::platform {
namespace {

TEST(Canvas, BarsRectanglesAndLinesLandOnTheirPixels) {
  Canvas c;
  EXPECT_EQ(c.MaxX(), 639);
  EXPECT_EQ(c.MaxY(), 479);
  EXPECT_EQ(c.PixelAt(0, 0), 0);
  c.SetFillStyle(FillStyle::kSolid, 1);
  c.Bar(5, 5, 634, 400);
  c.SetColour(14);
  c.Rectangle(5, 5, 634, 400);
  EXPECT_EQ(c.PixelAt(5, 5), 14);
  EXPECT_EQ(c.PixelAt(634, 200), 14);
  EXPECT_EQ(c.PixelAt(6, 6), 1);
  EXPECT_EQ(c.PixelAt(4, 4), 0);
  EXPECT_EQ(c.PixelAt(635, 401), 0);
  c.SetColour(7);
  c.Line(50, 100, 50, 300);
  c.Line(50, 200, 620, 200);
  EXPECT_EQ(c.PixelAt(50, 100), 7);
  EXPECT_EQ(c.PixelAt(50, 300), 7);
  EXPECT_EQ(c.PixelAt(620, 200), 7);
  EXPECT_EQ(c.PixelAt(51, 150), 1);
  c.PutPixel(300, 300, 15);
  EXPECT_EQ(c.PixelAt(300, 300), 15);
  c.SetFillStyle(FillStyle::kEmpty, 4);
  c.Bar(290, 290, 310, 310);  // an empty fill leaves the picture
  EXPECT_EQ(c.PixelAt(300, 300), 15);
}

TEST(Canvas, DiscsPolygonsAndCircles) {
  Canvas c;
  c.SetColour(14);
  c.SetFillStyle(FillStyle::kSolid, 14);
  c.PieSlice(100, 100, 0, 360, 2);
  EXPECT_EQ(c.PixelAt(100, 100), 14);
  EXPECT_EQ(c.PixelAt(102, 100), 14);
  EXPECT_EQ(c.PixelAt(100, 98), 14);
  EXPECT_EQ(c.PixelAt(99, 99), 14);
  EXPECT_EQ(c.PixelAt(101, 101), 14);
  EXPECT_EQ(c.PixelAt(103, 100), 0);
  // (101, 101) is about 1.4 pixels from the centre and is filled; (102, 102) is about 2.8 away,
  // outside radius 2 though within its bounding square.
  EXPECT_EQ(c.PixelAt(102, 102), 0);

  c.SetColour(1);
  c.SetFillStyle(FillStyle::kSolid, 0);
  // Bar paints in the fill colour, so this blanks the canvas with 0 while drawing colour 1 stays
  // set for the outline of the polygon.
  c.Bar(0, 0, 639, 479);
  c.SetFillStyle(FillStyle::kSolid, 9);
  const Point quad[] = {{200, 100}, {200, 200}, {203, 210}, {203, 90}};
  c.FillPolygon(quad);
  EXPECT_EQ(c.PixelAt(201, 150), 9);
  EXPECT_EQ(c.PixelAt(200, 150), 1);  // the outline in the drawing colour
  EXPECT_EQ(c.PixelAt(199, 150), 0);
  EXPECT_EQ(c.PixelAt(204, 150), 0);

  c.SetColour(12);
  c.Circle(400, 300, 10);
  EXPECT_EQ(c.PixelAt(410, 300), 12);
  EXPECT_EQ(c.PixelAt(400, 290), 12);
  EXPECT_EQ(c.PixelAt(400, 300), 0);
}

TEST(Canvas, ViewportShiftsAndClips) {
  Canvas c;
  c.SetColour(15);
  c.SetViewport(100, 100, 199, 149, true);
  c.Line(0, 0, 300, 0);
  EXPECT_EQ(c.PixelAt(100, 100), 15);
  // The line would run to x = 100 + 300 = 400; clipping ends it at 199, the last column of the
  // viewport.
  EXPECT_EQ(c.PixelAt(199, 100), 15);
  EXPECT_EQ(c.PixelAt(200, 100), 0);
  c.SetViewport(100, 100, 199, 149, false);
  c.Line(0, 10, 300, 10);
  // Without clipping the origin is still shifted, so local y = 10 is row 110, but the line runs on
  // past column 199.
  EXPECT_EQ(c.PixelAt(250, 110), 15);
  c.Clear();
  EXPECT_EQ(c.PixelAt(150, 110), 0);
}

TEST(Canvas, TextsAreDrawnInTheFontAndRemembered) {
  Canvas c;
  // 11 characters of 8 pixels each.
  EXPECT_EQ(c.TextWidth("Test Height"), 88);
  EXPECT_EQ(c.TextHeight("Test Height"), 8);
  c.SetViewport(10, 20, 639, 479, true);
  c.SetColour(14);
  c.OutText(0, 0, "T");
  // The crossbar of a T runs along its top rows; the cell beside it stays empty.
  int lit = 0;
  // Counts the columns of the 8-pixel cell lit in either of its top two rows, so the exact shape
  // of the letter may vary.
  for (int x = 10; x < 18; ++x) lit += c.PixelAt(x, 20) == 14 || c.PixelAt(x, 21) == 14;
  EXPECT_GE(lit, 5);
  for (int y = 20; y < 28; ++y) EXPECT_EQ(c.PixelAt(18, y), 0);
  ASSERT_EQ(c.Texts().size(), 1u);
  EXPECT_EQ(c.Texts()[0].x, 10);
  EXPECT_EQ(c.Texts()[0].y, 20);
  EXPECT_EQ(c.Texts()[0].colour, 14);
  // A bar over a text removes it; a text only partly covered stays.
  c.OutText(100, 100, "Quit");
  c.SetFillStyle(FillStyle::kSolid, 2);
  // Local (-10, -20) to (50, 50) is (0, 0) to (60, 70) on the canvas, which covers the whole cell
  // of the T but not "Quit" at (110, 120).
  c.Bar(-10, -20, 50, 50);
  ASSERT_EQ(c.Texts().size(), 1u);
  EXPECT_EQ(c.Texts()[0].text, "Quit");
  // Covers 21 of the 32 pixels of the width of "Quit", so its entry must stay.
  c.Bar(100, 100, 120, 120);
  EXPECT_EQ(c.Texts().size(), 1u);
}

TEST(GraphicsScreen, WithoutDisplayOrTerminalItCannotStart) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  // Failure to start is reported by a null pointer, which a caller has to test for.
  EXPECT_EQ(GraphicsScreen::Open(nullptr), nullptr);
}

}  // namespace
}  // namespace zelmor::platform
