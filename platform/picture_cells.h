#pragma once
// A graphics picture as character cells, for a terminal that has no graphics: the picture's
// lines and points in Braille dots, its texts as characters.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace zelmor::platform {

class Canvas;

/// One cell: a Braille pattern (or a blank) of the picture, or a character of one of its texts,
/// in PC colours.
struct PictureCell {
  char32_t character = U' ';
  int foreground = 7;
  int background = 0;
  /// For a character of a text: the canvas pixel of that character, where a click on it lands.
  std::optional<PixelClick> text_pixel;
};

/// The picture in `rows` rows of 80 cells, each cell 8 canvas pixels wide, so that a text's
/// characters stand in cells side by side as the font has them, whatever the terminal's width.
struct PictureCells {
  static constexpr int kColumns = 80;
  int rows = 0;
  std::vector<PictureCell> cells;  ///< row by row

  const PictureCell& At(int row, int column) const {  ///< 0-based
    return cells[static_cast<std::size_t>(row * kColumns + column)];
  }
  /// A row as UTF-8 text.
  std::string RowText(int row) const;
};

/// The cells of the picture. Each text stands on the row of its letters' middle; one that would
/// run into another there goes to the next row when that row is free for it. Where the labels of
/// an axis (texts of one left edge and length, one under the other) are closer than the rows,
/// every second one is kept (or every third, and so on), each on the row of its own place. The
/// dots of the texts' letters are not drawn as Braille.
PictureCells PictureAsCells(const Canvas& canvas, int rows);

}  // namespace zelmor::platform
