#pragma once
// The 80 x 25 text screen held in memory: cells of a code page 866 byte and a PC colour attribute,
// with a current window, a cursor relative to it and current colours, written the way the PC
// console writes. The terminal shows this buffer; tests read it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelmor::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

/// The 16 PC colours: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,
/// 8 dark grey, 9 light blue, 10 light green, 11 light cyan, 12 light red, 13 light magenta,
/// 14 yellow, 15 white.
inline constexpr int kColourCount = 16;

struct Cell {
  std::uint8_t character = ' ';  ///< code page 866
  std::uint8_t attribute = 7;    ///< foreground in bits 0-3, background in bits 4-7
  friend constexpr bool operator==(Cell, Cell) = default;
};

/// A window: screen columns and rows of its corners, 1-based, inclusive.
struct TextWindow {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

class CellScreen {
 public:
  CellScreen();

  /// Makes the window current and puts the cursor at its top left. Corners outside the screen or
  /// out of order leave the window as it was.
  void SetWindow(int left, int top, int right, int bottom);
  TextWindow Window() const { return window_; }

  /// Fills the window with blanks in the current colours; the cursor goes to its top left.
  void ClearWindow();
  /// Moves the cursor to a window-relative cell (1-based); a cell outside the window is ignored.
  void GotoXY(int column, int row);
  int CursorColumn() const { return column_; }  ///< window-relative, 1-based
  int CursorRow() const { return row_; }        ///< window-relative, 1-based

  void SetTextColour(int colour);        ///< foreground 0-15 (higher bits are ignored)
  void SetBackgroundColour(int colour);  ///< background 0-15
  int TextColour() const { return attribute_ & 0x0F; }
  int BackgroundColour() const { return attribute_ >> 4; }

  /// Writes code page 866 text at the cursor in the current colours, as the console does: '\r'
  /// returns to column 1, '\n' starts the next line, '\b' steps back, '\t' goes to the next
  /// multiple of 8, other bytes are drawn. Past the window's last column the cursor goes to the
  /// next line; past its last line the window scrolls up by one, so writing the last cell of the
  /// window scrolls at once.
  void Write(std::string_view text);
  /// Inserts a blank line (current background) at the cursor row; the window's lines below move
  /// down and its last line is lost.
  void InsertLine();

  /// The cell at a screen column and row (1-based).
  const Cell& At(int column, int row) const;
  /// The characters of a screen row (1-based), as code page 866 bytes, 80 of them.
  std::string RowText(int row) const;
  /// Raised by every change; the terminal repaints when it moved.
  std::uint64_t Generation() const { return generation_; }

 private:
  Cell& CellAt(int column, int row);
  void ScrollUp();
  void NewLine();

  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
  TextWindow window_{};
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attribute_ = 7;
  std::uint64_t generation_ = 0;
};

}  // namespace zelmor::platform
