#pragma once
// The driver's text screen in a real terminal: the 80 x 25 cell buffer shown through curses in
// the PC colours with code page 866 as Unicode, keys and mouse clicks read without spending
// processor time while waiting, and the terminal given back as found on every way out.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/keys.h"
#include "platform/process.h"

namespace zelmor::platform {

class Canvas;

/// The text screen cannot be had: no terminal, or one smaller than 80 x 25. `what()` is a plain
/// message for the operator.
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class CursorShape { kHidden, kNormal, kBlock };

class Terminal {
 public:
  /// Takes over the terminal on standard input and output (full screen, keys one at a time, mouse
  /// reports on). Only one may be open. Throws `TerminalError` when there is no terminal or it is
  /// smaller than 80 x 25.
  static std::unique_ptr<Terminal> Open();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  /// The cell buffer that the screens draw into; shown by `Refresh` and by every read.
  CellScreen& Screen() { return screen_; }

  void SetCursorShape(CursorShape shape);
  /// Shows the buffer as it now is, with the cursor at its place.
  void Refresh();

  /// Whether a key or click waits; does not wait itself.
  bool KeyPressed();
  /// The next key or click, waiting for it (after a `Refresh`). A resize meanwhile repaints; a
  /// terminal made smaller than 80 x 25 shows a message saying so instead of a cropped screen,
  /// and keys and clicks are dropped until it fits again.
  InputEvent ReadEvent();
  /// The next waiting key or click, or nothing, without waiting.
  std::optional<InputEvent> PollEvent();
  /// Drops every waiting key and click.
  void DiscardInput();

  /// Runs a computing program (see `RunProgram` in process.h) with its console output written
  /// into the current window of the buffer as it comes. Keys typed meanwhile stay waiting.
  ProgramOutcome RunProgram(std::string_view name);

  /// Shows a graphics picture in braille dots in the terminal's colours with the canvas texts as
  /// characters (`PictureAsCells`), in 80 columns and all rows of the terminal, and waits for a
  /// key or a click, which is mapped back to a canvas pixel. The picture stays until `Refresh`.
  PlotEvent ShowCanvas(const Canvas& canvas);
  /// Shows the text screen again after a picture.
  void ShowText();

  /// Throws `TerminalError` when the terminal has gone (hung up) or the driver was asked to end,
  /// without reading or waiting: for waits elsewhere, as in the graphics window, that must not
  /// outlive the terminal.
  void ThrowIfGone();

  /// Gives the terminal back as found (normal screen, cursor, modes); later calls do nothing.
  /// Text printed to standard output afterwards stays readable.
  void Close();

  /// A hangup (the window closed) or SIGTERM stops the running program at once and makes the
  /// next wait for a key or for the program throw `TerminalError`, so that the driver ends
  /// through its clean-up; a second such signal ends it at once. After the clean-up this ends
  /// the process by that signal, as the one who sent it expects; without one it returns.
  static void EndAsAskedBySignal();

 private:
  Terminal();
  void Repaint();
  /// Whether the terminal is smaller than the screen; it then shows only a message saying so.
  bool TooSmall() const;
  void PaintSizeMessage();
  /// Makes the terminal's cursor hidden, normal or a block, where it is not so already.
  void ShowCursorAs(CursorShape shape);
  void PaintCanvas();
  void HandleWake();
  void ReadInput();
  void FillParser(int timeout_ms);

  CellScreen screen_;
  KeyParser parser_;
  CursorShape cursor_ = CursorShape::kNormal;
  std::optional<CursorShape> shown_cursor_;  ///< as the terminal now shows it; unknown at first
  const Canvas* canvas_shown_ = nullptr;
  /// For each cell of the picture shown that holds a character of a canvas text, the canvas
  /// pixel of that character, where a click on it lands.
  std::vector<std::optional<PixelClick>> text_origin_;
  bool open_ = false;
};

}  // namespace zelmor::platform
