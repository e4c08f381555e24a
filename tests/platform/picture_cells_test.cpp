#include "platform/picture_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.h"

namespace zelmor::platform {
namespace {

// The hour axis of a chart: 25 labels 14 pixels apart, their ticks at y = 379 - 14 i, a title
// above on the black, apart from the filled plot area beside the labels.
void DrawChartLike(Canvas& c) {
  c.SetFillStyle(FillStyle::kSolid, 9);
  c.Bar(37, 80, 610, 379);
  c.SetColour(14);
  c.OutText(200, 13, "Visibility from 26.12.2026");
  c.SetColour(0);
  for (int i = 0; i <= 24; ++i) {
    const std::string label = std::to_string(10 + i < 24 ? 10 + i : i - 14);
    c.OutText(13, 379 - 14 * i - 4, label.size() < 2 ? " " + label : label);
  }
}

bool IsBraille(char32_t c) {
  return c >= 0x2801 && c <= 0x28FF;
}

// In 80 columns each letter has a cell of its own beside the next; labels of an axis closer
// than the rows are thinned to every second one, each on the row of its tick, and all of them
// stand where the rows allow; no dots of the letters are left around them.
TEST(PictureAsCells, TextsWholeAxisLabelsOnTheirRowsNoStrayDots) {
  Canvas c;
  DrawChartLike(c);
  for (const int rows : {25, 30, 43}) {
    SCOPED_TRACE(rows);
    const PictureCells cells = PictureAsCells(c, rows);
    const int title = (13 + 4) * rows / 480;
    EXPECT_NE(cells.RowText(title).find("Visibility from 26.12.2026"), std::string::npos);
    // The title's letters stand on black: the rows beside it are blank there.
    for (const int row : {title - 1, title + 1}) {
      if (row < 0) continue;
      for (int column = 24; column < 24 + 26; ++column) {
        EXPECT_FALSE(IsBraille(cells.At(row, column).character)) << row << " " << column;
      }
    }
    int shown = 0;
    for (int i = 0; i <= 24; ++i) {
      const std::string label = std::to_string(10 + i < 24 ? 10 + i : i - 14);
      const int row = (379 - 14 * i) * rows / 480;
      const std::string text = cells.RowText(row).substr(0, 4);
      if (text.find(label) != std::string::npos) {
        ++shown;
        EXPECT_EQ(text, label.size() < 2 ? "   " + label : "  " + label) << i;
      }
      // All at 43 rows; at 25 and 30 every second one from the top.
      const bool kept = rows >= 43 || (24 - i) % 2 == 0;
      EXPECT_EQ(text.find(label) != std::string::npos, kept) << label;
    }
    EXPECT_EQ(shown, rows < 43 ? 13 : 25);
  }
}

}  // namespace
}  // namespace zelmor::platform
