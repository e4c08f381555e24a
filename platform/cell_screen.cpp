/*
 * Keeps a text screen in memory and changes it as console output would. Write interprets control
 * bytes and draws the others at the cursor, while NewLine and ScrollUp take over at the window's
 * right and bottom edges. The cursor is relative to the window but cells are addressed by screen
 * position, so the window's corner is added before CellAt is used.
 */
#include "platform/cell_screen.h"

#include <algorithm>

namespace zelmor::platform {

CellScreen::CellScreen() {
  cells_.fill(Cell{' ', attribute_});
}

void CellScreen::SetWindow(int left, int top, int right, int bottom) {
  // CellAt checks no range, so refusing bad corners here keeps loops over the window inside the
  // array.
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom) {
    return;
  }
  window_ = {left, top, right, bottom};
  column_ = row_ = 1;
  ++generation_;
}

void CellScreen::ClearWindow() {
  for (int r = window_.top; r <= window_.bottom; ++r) {
    for (int c = window_.left; c <= window_.right; ++c) CellAt(c, r) = Cell{' ', attribute_};
  }
  column_ = row_ = 1;
  ++generation_;
}

void CellScreen::GotoXY(int column, int row) {
  if (column < 1 || row < 1 || column > window_.Width() || row > window_.Height()) return;
  column_ = column;
  row_ = row;
  ++generation_;
}

void CellScreen::SetTextColour(int colour) {
  // Only the low four bits change: attribute 0x17 with colour 12 becomes 0x1C.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF0) | (colour & 0x0F));
}

void CellScreen::SetBackgroundColour(int colour) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x0F) | ((colour & 0x0F) << 4));
}

void CellScreen::Write(std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    switch (c) {
      case '\r':
        column_ = 1;
        break;
      case '\n':
        NewLine();
        break;
      case '\b':
        if (column_ > 1) --column_;
        break;
      case '\t':
        // Tab stops are columns 1, 9, 17 and so on: column 3 gives (2 / 8 + 1) * 8 + 1 = 9. The
        // cap of one past the width makes a tab beyond the edge wrap.
        column_ = std::min(((column_ - 1) / 8 + 1) * 8 + 1, window_.Width() + 1);
        if (column_ > window_.Width()) NewLine();
        break;
      case '\a':
        break;
      default:
        CellAt(window_.left + column_ - 1, window_.top + row_ - 1) = Cell{c, attribute_};
        if (++column_ > window_.Width()) NewLine();
    }
  }
  ++generation_;
}

void CellScreen::NewLine() {
  column_ = 1;
  if (row_ < window_.Height()) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void CellScreen::ScrollUp() {
  // Going down, each row is read before it is overwritten.
  for (int r = window_.top; r < window_.bottom; ++r) {
    for (int c = window_.left; c <= window_.right; ++c) CellAt(c, r) = CellAt(c, r + 1);
  }
  for (int c = window_.left; c <= window_.right; ++c) {
    CellAt(c, window_.bottom) = Cell{' ', attribute_};
  }
}

void CellScreen::InsertLine() {
  const int at = window_.top + row_ - 1;
  // Going up keeps each source row intact until it is copied.
  for (int r = window_.bottom; r > at; --r) {
    for (int c = window_.left; c <= window_.right; ++c) CellAt(c, r) = CellAt(c, r - 1);
  }
  for (int c = window_.left; c <= window_.right; ++c) CellAt(c, at) = Cell{' ', attribute_};
  ++generation_;
}

const Cell& CellScreen::At(int column, int row) const {
  return cells_[(row - 1) * kScreenColumns + (column - 1)];
}

Cell& CellScreen::CellAt(int column, int row) {
  return cells_[(row - 1) * kScreenColumns + (column - 1)];
}

std::string CellScreen::RowText(int row) const {
  std::string text;
  for (int c = 1; c <= kScreenColumns; ++c) text += static_cast<char>(At(c, row).character);
  return text;
}

}  // namespace zelmor::platform
