#pragma once
// The graphics screen of the plots and the forecast chart: one 640 x 480 canvas in the 16 PC
// colours with an 8 x 8 font, drawn in memory, and shown either in a window (where there is a
// display) or in the terminal.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace zelmor::platform {

class Terminal;

enum class FillStyle { kEmpty, kSolid };

struct Point {
  int x = 0;
  int y = 0;
};

/// A text drawn on the canvas: its top-left pixel (canvas coordinates), colour and bytes.
struct CanvasText {
  int x = 0;
  int y = 0;
  int colour = 0;
  std::string text;
};

/// The picture. Coordinates of the drawing calls are pixels relative to the viewport's top left
/// (x right, y down); with clipping on nothing is drawn outside the viewport. Colours are the 16
/// PC colours (0-15). Outlines, lines, pixels and texts use the current colour; bars and the
/// inside of polygons and pie slices use the fill style and fill colour.
class Canvas {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  /// Throws `std::runtime_error` when the memory picture cannot be made.
  Canvas();
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int MaxX() const { return kWidth - 1; }
  int MaxY() const { return kHeight - 1; }

  /// Fills the whole canvas with colour 0 and forgets its texts; the viewport becomes the whole
  /// canvas with clipping, colour 15, fill solid 15.
  void Clear();
  /// Viewport corners in canvas pixels, inclusive.
  void SetViewport(int left, int top, int right, int bottom, bool clip);
  void SetColour(int colour);
  int Colour() const { return colour_; }
  void SetFillStyle(FillStyle style, int colour);

  void Line(int x1, int y1, int x2, int y2);
  /// The outline of the rectangle with these corners.
  void Rectangle(int left, int top, int right, int bottom);
  /// The rectangle filled, without outline. Texts that it covers whole are forgotten.
  void Bar(int left, int top, int right, int bottom);
  /// The polygon filled, with its outline in the current colour.
  void FillPolygon(std::span<const Point> points);
  void Circle(int x, int y, int radius);
  /// The sector from `start_degrees` to `end_degrees` (counter-clockwise from the right-hand
  /// horizontal), filled, with its outline; 0 to 360 gives a disc.
  void PieSlice(int x, int y, int start_degrees, int end_degrees, int radius);
  void PutPixel(int x, int y, int colour);
  /// Text in the 8 x 8 font with its top left at (x, y), in the current colour.
  void OutText(int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const { return 8 * static_cast<int>(text.size()); }
  int TextHeight(std::string_view) const { return 8; }

  /// The colour (0-15) of a canvas pixel (absolute coordinates); 0 outside the canvas.
  int PixelAt(int x, int y) const;
  /// The colours of all pixels, row by row (kWidth a row).
  std::vector<std::uint8_t> Colours() const;
  /// Per pixel, row by row: whether it is a dot of a text's letters that nothing drawn later has
  /// changed, given the picture's `Colours()`. A picture shown in text sets those letters as
  /// characters, so their dots are not drawn there a second time.
  std::vector<bool> TextDots(const std::vector<std::uint8_t>& colours) const;
  /// Every text drawn since `Clear`, in drawing order.
  const std::vector<CanvasText>& Texts() const { return texts_; }
  /// The pixels for showing: rows of `Pitch()` bytes, each pixel 32 bits 0xAARRGGBB.
  const void* Pixels() const;
  int Pitch() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int colour_ = 15;
  int fill_colour_ = 15;
  FillStyle fill_style_ = FillStyle::kSolid;
  int view_left_ = 0, view_top_ = 0, view_right_ = kWidth - 1, view_bottom_ = kHeight - 1;
  bool clip_ = true;
  std::vector<CanvasText> texts_;
  /// Per pixel: 0, or 1 + the colour of a text's dot drawn there.
  std::vector<std::uint8_t> text_dots_;
};

/// Graphics mode: the canvas and where it is shown. A window scaled to its size where a display
/// is reachable (closing it counts as Esc), else the terminal given.
class GraphicsScreen {
 public:
  /// Starts graphics; nothing when it cannot start (no display and no terminal). The canvas
  /// starts cleared.
  static std::unique_ptr<GraphicsScreen> Open(Terminal* terminal);
  /// Closes the window or returns the terminal to its text screen.
  ~GraphicsScreen();
  GraphicsScreen(const GraphicsScreen&) = delete;
  GraphicsScreen& operator=(const GraphicsScreen&) = delete;

  Canvas& Picture() { return canvas_; }
  /// Shows the canvas as it now is and waits for a key or a left click.
  PlotEvent Present();
  /// Drops every waiting key and click.
  void DiscardInput();
  /// Whether the picture is shown in a window of its own.
  bool InWindow() const;

 private:
  struct Window;
  GraphicsScreen(Terminal* terminal, std::unique_ptr<Window> window);
  Canvas canvas_;
  Terminal* terminal_;
  std::unique_ptr<Window> window_;
};

}  // namespace zelmor::platform
