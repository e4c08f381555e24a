/*
 * Draws a 16-colour picture in memory through SDL's software renderer and shows it in a window or
 * on the terminal, returning the key or click that follows. Canvas adds the viewport's corner to
 * the coordinates of its drawing calls and keeps two records of text beside the pixels: the
 * strings with their places, and a map of text dots. GraphicsScreen::Open prefers a window and
 * falls back on the terminal it is given. Present then hands over the canvas and, with a window,
 * runs the event loop until something counts as an answer.
 */
#include "platform/graphics.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL2_gfxPrimitives.h>
#include <SDL2/SDL2_gfxPrimitives_font.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/cp866.h"
#include "platform/terminal.h"

namespace zelmor::platform {
namespace {

struct Rgb {
  Uint8 r, g, b;
};

// The 16 colours of the PC's colour adapters.
constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The palette's colour (0-15) of a pixel value of the surface; 0 for a value of no colour of it.
int PaletteIndex(Uint32 value, const SDL_PixelFormat* format) {
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, format, &r, &g, &b);
  // The match is exact, so a blended or smoothed shade would read as colour 0; the drawing calls
  // use full opacity for that reason too.
  for (int i = 0; i < 16; ++i) {
    if (kPalette[i].r == r && kPalette[i].g == g && kPalette[i].b == b) return i;
  }
  return 0;
}

const Rgb& PaletteColour(int colour) {
  // The mask keeps the index within the table for any number: 16 gives colour 0 and -1 gives 15.
  return kPalette[static_cast<std::size_t>(colour & 15)];
}

// SDL2_gfx takes 16-bit coordinates. Clamping keeps a distant point on its own side of the
// picture, where a plain cast would turn 40000 into -25536.
Sint16 S16(int v) {
  return static_cast<Sint16>(std::clamp(v, -32768, 32767));
}

}  // namespace

// The renderer has no picture of its own: it draws into the surface, whose pixels are read back by
// PixelAt and Colours and copied to the window.
struct Canvas::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
};

Canvas::Canvas() : impl_(std::make_unique<Impl>()) {
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (impl_->surface != nullptr) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  // Both failures end here, since without a surface the renderer stays null. The destructor does
  // not run when the constructor throws, so the surface has to be freed by hand.
  if (impl_->renderer == nullptr) {
    if (impl_->surface != nullptr) SDL_FreeSurface(impl_->surface);
    throw std::runtime_error(std::string("graphics: cannot make the picture: ") + SDL_GetError());
  }
  Clear();
}

Canvas::~Canvas() {
  // The renderer goes first because it still refers to the surface.
  SDL_DestroyRenderer(impl_->renderer);
  SDL_FreeSurface(impl_->surface);
}

// Besides blackening the picture this resets the drawing state: viewport, clipping, colours and
// fill style. The constructor relies on it to give text_dots_ its size of one entry a pixel, which
// Bar, OutText and TextDots index without asking.
void Canvas::Clear() {
  SDL_RenderSetClipRect(impl_->renderer, nullptr);
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(impl_->renderer);
  texts_.clear();
  text_dots_.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
  SetViewport(0, 0, MaxX(), MaxY(), true);
  colour_ = 15;
  fill_style_ = FillStyle::kSolid;
  fill_colour_ = 15;
}

void Canvas::SetViewport(int left, int top, int right, int bottom, bool clip) {
  view_left_ = left;
  view_top_ = top;
  view_right_ = right;
  view_bottom_ = bottom;
  clip_ = clip;
  if (clip) {
    // The corners are inclusive, hence the added 1: left 10 and right 19 make a width of 10. They
    // are picture coordinates, not relative to the viewport before.
    const SDL_Rect rect{left, top, right - left + 1, bottom - top + 1};
    SDL_RenderSetClipRect(impl_->renderer, &rect);
  } else {
    SDL_RenderSetClipRect(impl_->renderer, nullptr);
  }
}

void Canvas::SetColour(int colour) {
  colour_ = colour & 15;
}

void Canvas::SetFillStyle(FillStyle style, int colour) {
  fill_style_ = style;
  fill_colour_ = colour & 15;
}

void Canvas::Line(int x1, int y1, int x2, int y2) {
  const Rgb& c = PaletteColour(colour_);
  lineRGBA(impl_->renderer, S16(x1 + view_left_), S16(y1 + view_top_), S16(x2 + view_left_),
           S16(y2 + view_top_), c.r, c.g, c.b, 255);
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
  const Rgb& c = PaletteColour(colour_);
  const Sint16 l = S16(left + view_left_), t = S16(top + view_top_);
  const Sint16 r = S16(right + view_left_), b = S16(bottom + view_top_);
  hlineRGBA(impl_->renderer, l, r, t, c.r, c.g, c.b, 255);
  hlineRGBA(impl_->renderer, l, r, b, c.r, c.g, c.b, 255);
  vlineRGBA(impl_->renderer, l, t, b, c.r, c.g, c.b, 255);
  vlineRGBA(impl_->renderer, r, t, b, c.r, c.g, c.b, 255);
}

void Canvas::Bar(int left, int top, int right, int bottom) {
  // The corners may come in either order. From here on they are picture coordinates, the same kind
  // that OutText stores in texts_.
  const int l = std::min(left, right) + view_left_, r = std::max(left, right) + view_left_;
  const int t = std::min(top, bottom) + view_top_, b = std::max(top, bottom) + view_top_;
  // Texts under the bar are gone from the picture, so they are forgotten too.
  std::erase_if(texts_, [&](const CanvasText& text) {
    // Only a text lying wholly within the bar is dropped. Its far edge is inclusive as well: a
    // text 16 pixels wide at x 10 ends at 25.
    return text.x >= l && text.y >= t && text.x + TextWidth(text.text) - 1 <= r &&
           text.y + TextHeight(text.text) - 1 <= b;
  });
  if (fill_style_ == FillStyle::kEmpty) return;
  // The bar may reach beyond the picture, but text_dots_ has entries for its pixels only, so the
  // loops are cut to it.
  for (int y = std::max(t, 0); y <= std::min(b, kHeight - 1); ++y) {
    for (int x = std::max(l, 0); x <= std::min(r, kWidth - 1); ++x) {
      text_dots_[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = 0;
    }
  }
  const Rgb& c = PaletteColour(fill_colour_);
  boxRGBA(impl_->renderer, S16(l), S16(t), S16(r), S16(b), c.r, c.g, c.b, 255);
}

void Canvas::FillPolygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  std::vector<Sint16> xs, ys;
  for (const Point& p : points) {
    // Fill and outline both work from these clamped picture coordinates, so they stay aligned.
    xs.push_back(S16(p.x + view_left_));
    ys.push_back(S16(p.y + view_top_));
  }
  const int n = static_cast<int>(points.size());
  if (fill_style_ == FillStyle::kSolid && n >= 3) {
    // Scan lines through the pixel rows, filled between pairs of edge crossings (even-odd).
    const Rgb& f = PaletteColour(fill_colour_);
    SDL_SetRenderDrawColor(impl_->renderer, f.r, f.g, f.b, 255);
    const int top = *std::min_element(ys.begin(), ys.end());
    const int bottom = *std::max_element(ys.begin(), ys.end());
    std::vector<double> crossings;
    for (int y = top; y <= bottom; ++y) {
      crossings.clear();
      for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const double y1 = ys[i], y2 = ys[j];
        // A level edge has no single crossing and would divide by zero below; the edges that meet
        // its ends supply the crossings of its row.
        if (y1 == y2) continue;
        const double lo = std::min(y1, y2), hi = std::max(y1, y2);
        // An edge counts from its upper end up to but without its lower end, so a corner where one
        // edge ends and the next goes on down is not counted twice. On the last row no edge would
        // be left by that rule, so there the lower end counts too.
        if ((y >= lo && y < hi) || (y == bottom && y == hi)) {
          // For the triangle (0,0), (10,0), (0,10) at y = 5 the slanted edge gives 10 + 5 * (0 -
          // 10) / 10 = 5 and the upright one gives 0; sorted and paired, they fill 0 to 5.
          crossings.push_back(xs[i] + (y - y1) * (xs[j] - xs[i]) / (y2 - y1));
        }
      }
      // Crossings are found in the order of the edges, and pairing them needs the order from left
      // to right.
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        // Rounding inwards keeps the line within the shape: crossings 2.3 and 5.8 fill pixels 3 to
        // 5, while 2.3 and 2.8 give 3 and 2 and fill nothing.
        const int x1 = static_cast<int>(std::ceil(crossings[k]));
        const int x2 = static_cast<int>(std::floor(crossings[k + 1]));
        if (x1 <= x2) SDL_RenderDrawLine(impl_->renderer, x1, y, x2, y);
      }
    }
  }
  // The outline comes after the fill so that its colour wins on the edge pixels.
  const Rgb& c = PaletteColour(colour_);
  polygonRGBA(impl_->renderer, xs.data(), ys.data(), n, c.r, c.g, c.b, 255);
}

void Canvas::Circle(int x, int y, int radius) {
  const Rgb& c = PaletteColour(colour_);
  circleRGBA(impl_->renderer, S16(x + view_left_), S16(y + view_top_), S16(radius), c.r, c.g, c.b,
             255);
}

void Canvas::PieSlice(int x, int y, int start_degrees, int end_degrees, int radius) {
  const Sint16 cx = S16(x + view_left_), cy = S16(y + view_top_), r = S16(radius);
  const Rgb& c = PaletteColour(colour_);
  // A full turn starts and ends on the same ray, which angles round a circle cannot tell from an
  // empty slice, so it is drawn as a circle instead.
  if (end_degrees - start_degrees >= 360) {
    // A whole disc: every pixel within the radius, then the outline.
    if (fill_style_ == FillStyle::kSolid) {
      const Rgb& f = PaletteColour(fill_colour_);
      SDL_SetRenderDrawColor(impl_->renderer, f.r, f.g, f.b, 255);
      for (int dy = -radius; dy <= radius; ++dy) {
        // The half width of a row follows from Pythagoras: radius 5 and dy 3 give sqrt(25 - 9) =
        // 4, a line of 9 pixels. Working in double keeps the squares of a large radius from
        // overflowing an int.
        const int half = static_cast<int>(std::sqrt(double(radius) * radius - double(dy) * dy));
        SDL_RenderDrawLine(impl_->renderer, cx - half, cy + dy, cx + half, cy + dy);
      }
    }
    circleRGBA(impl_->renderer, cx, cy, r, c.r, c.g, c.b, 255);
    return;
  }
  // The library counts angles clockwise on the screen; ours go counter-clockwise.
  const Sint16 from = S16(360 - end_degrees), to = S16(360 - start_degrees);
  // A slice from 0 to 90 degrees has become 270 to 360 here, the upper right quarter. Start and
  // end change places in the mirroring, so from stays the smaller one.
  if (fill_style_ == FillStyle::kSolid) {
    const Rgb& f = PaletteColour(fill_colour_);
    filledPieRGBA(impl_->renderer, cx, cy, r, from, to, f.r, f.g, f.b, 255);
  }
  pieRGBA(impl_->renderer, cx, cy, r, from, to, c.r, c.g, c.b, 255);
}

void Canvas::PutPixel(int x, int y, int colour) {
  const Rgb& c = PaletteColour(colour);
  pixelRGBA(impl_->renderer, S16(x + view_left_), S16(y + view_top_), c.r, c.g, c.b, 255);
}

// Draws with the 8 by 8 font of SDL2_gfx, one byte a character, and does not wrap. The string is
// recorded whole even where clipping hides it; text_dots_ gets only the dots that can be seen, for
// TextDots to tell lettering from lines.
void Canvas::OutText(int x, int y, std::string_view text) {
  const int left = x + view_left_, top = y + view_top_;
  texts_.push_back({left, top, colour_, std::string(text)});
  const Rgb& c = PaletteColour(colour_);
  SDL_SetRenderDrawColor(impl_->renderer, c.r, c.g, c.b, 255);
  std::vector<SDL_Point> dots;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto ch = static_cast<unsigned char>(text[k]);
    for (int row = 0; row < 8; ++row) {
      // A glyph takes eight bytes, one a row from the top, so byte 65 starts at index 520.
      const unsigned bits = gfxPrimitivesFontdata[ch * 8 + row];
      for (int col = 0; col < 8; ++col) {
        // The highest bit is the leftmost column: a row of 0x18 sets columns 3 and 4.
        if (bits & (0x80u >> col)) {
          const int px = left + static_cast<int>(k) * 8 + col, py = top + row;
          dots.push_back({px, py});
          // The renderer clips the dots it draws, but text_dots_ is a plain array. The test keeps
          // the index in range and follows the same viewport, whose right and bottom edges are
          // inclusive.
          const bool visible = px >= 0 && py >= 0 && px < kWidth && py < kHeight &&
                               (!clip_ || (px >= view_left_ && px <= view_right_ &&
                                           py >= view_top_ && py <= view_bottom_));
          if (visible) {
            // The colour is stored one higher so that 0 can mean no text even when the text is in
            // colour 0.
            text_dots_[static_cast<std::size_t>(py) * kWidth + static_cast<std::size_t>(px)] =
                static_cast<std::uint8_t>(colour_ + 1);
          }
        }
      }
    }
  }
  if (!dots.empty())
    SDL_RenderDrawPoints(impl_->renderer, dots.data(), static_cast<int>(dots.size()));
}

int Canvas::PixelAt(int x, int y) const {
  // These are picture coordinates, without the viewport's corner; a place outside reads as colour
  // 0.
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  // The renderer may hold drawing commands back; the picture is read only once they are done.
  SDL_RenderFlush(impl_->renderer);
  // Rows are stepped by the pitch, which counts bytes and may exceed the width of the pixels. The
  // cast to 32-bit values holds because the constructor asks for a 32-bit format.
  const auto* row = static_cast<const Uint8*>(impl_->surface->pixels) + y * impl_->surface->pitch;
  const Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
  return PaletteIndex(value, impl_->surface->format);
}

std::vector<std::uint8_t> Canvas::Colours() const {
  SDL_RenderFlush(impl_->renderer);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kWidth) * kHeight, 0);
  // The palette is looked up by the pixel value, remembered for the values met.
  std::vector<std::pair<Uint32, std::uint8_t>> seen;
  for (int y = 0; y < kHeight; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(impl_->surface->pixels) + y * impl_->surface->pitch);
    for (int x = 0; x < kWidth; ++x) {
      const Uint32 value = row[x];
      std::uint8_t colour = 0;
      // A plain search is short enough here, as a picture drawn from the palette has at most 16
      // different values.
      const auto known = std::find_if(seen.begin(), seen.end(),
                                      [value](const auto& p) { return p.first == value; });
      if (known != seen.end()) {
        colour = known->second;
      } else {
        colour = static_cast<std::uint8_t>(PaletteIndex(value, impl_->surface->format));
        seen.emplace_back(value, colour);
      }
      out[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = colour;
    }
  }
  return out;
}

// Expects the result of Colours for this canvas: the index runs over its length and is used on
// text_dots_ unchecked.
std::vector<bool> Canvas::TextDots(const std::vector<std::uint8_t>& colours) const {
  std::vector<bool> out(colours.size(), false);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // A dot counts only while the pixel still shows the text's colour. Text in colour 15 is stored
    // as 16; once a line in colour 4 crosses it, 16 no longer equals 5 and the dot drops out.
    out[i] = text_dots_[i] != 0 && text_dots_[i] == colours[i] + 1;
  }
  return out;
}

const void* Canvas::Pixels() const {
  return impl_->surface->pixels;
}
int Canvas::Pitch() const {
  return impl_->surface->pitch;
}

// The window of a display that shows the canvas scaled.
struct GraphicsScreen::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;

  // Open may give up at any stage, so each handle can still be null. Texture, renderer and window
  // go in the reverse of the order they were made, and the last call pairs with SDL_InitSubSystem,
  // which is why Open makes a Window only after that has succeeded.
  ~Window() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  static std::unique_ptr<Window> Open() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With neither variable set, or both empty, there is no display to ask for, and SDL video is
    // not started at all.
    if ((x11 == nullptr || *x11 == 0) && (wayland == nullptr || *wayland == 0)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    // From here on each early return destroys w, which releases what was made so far.
    auto w = std::make_unique<Window>();
    w->window =
        SDL_CreateWindow("Zelmor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         Canvas::kWidth * 3 / 2, Canvas::kHeight * 3 / 2, SDL_WINDOW_RESIZABLE);
    if (w->window == nullptr) return nullptr;
    w->renderer = SDL_CreateRenderer(w->window, -1, 0);
    if (w->renderer == nullptr) return nullptr;
    // The canvas keeps its proportions in any window size, and clicks come back in its pixels.
    SDL_RenderSetLogicalSize(w->renderer, Canvas::kWidth, Canvas::kHeight);
    w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, Canvas::kWidth, Canvas::kHeight);
    if (w->texture == nullptr) return nullptr;
    return w;
  }

  void Show(const Canvas& canvas) {
    // Texture and canvas share the ARGB8888 format, so the rows are copied as they are. The black
    // clear below also covers the margins left where the window's proportions differ from the
    // canvas.
    SDL_UpdateTexture(texture, nullptr, canvas.Pixels(), canvas.Pitch());
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
};

namespace {

// The key of a key press in the window; text keys come as text input instead.
std::optional<Key> WindowKey(const SDL_KeyboardEvent& e) {
  const bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
  switch (e.keysym.sym) {
    case SDLK_ESCAPE:
      return Key::Plain(key::kEsc);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Plain(key::kEnter);
    case SDLK_TAB:
      return Key::Plain(key::kTab);
    case SDLK_BACKSPACE:
      return Key::Plain(key::kBackspace);
    case SDLK_UP:
      return Key::Extended(scan::kUp);
    case SDLK_DOWN:
      return Key::Extended(scan::kDown);
    case SDLK_LEFT:
      return Key::Extended(scan::kLeft);
    case SDLK_RIGHT:
      return Key::Extended(scan::kRight);
    case SDLK_HOME:
      return Key::Extended(scan::kHome);
    case SDLK_END:
      return Key::Extended(scan::kEnd);
    case SDLK_PAGEUP:
      return Key::Extended(ctrl ? scan::kCtrlPgUp : scan::kPgUp);
    case SDLK_PAGEDOWN:
      return Key::Extended(ctrl ? scan::kCtrlPgDn : scan::kPgDn);
    case SDLK_INSERT:
      return Key::Extended(scan::kInsert);
    case SDLK_DELETE:
      return Key::Extended(scan::kDel);
    case SDLK_F11:
      return Key::Extended(scan::kF11);
    case SDLK_F12:
      return Key::Extended(scan::kF12);
    default:
      break;
  }
  // The keys F1 to F10 have consecutive codes in SDL, so the distance from F1 carries over: F3
  // becomes scan::kF1 + 2. F11 and F12 are handled above with constants of their own.
  if (e.keysym.sym >= SDLK_F1 && e.keysym.sym <= SDLK_F10) {
    return Key::Extended(static_cast<std::uint8_t>(scan::kF1 + (e.keysym.sym - SDLK_F1)));
  }
  if (e.keysym.sym == SDLK_x && (e.keysym.mod & KMOD_ALT) != 0) {
    return Key::Extended(scan::kAltX);
  }
  return std::nullopt;
}

// The first code page character of UTF-8 text input.
std::optional<Key> TextKey(const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  char32_t u = 0;
  // The following bytes are tested for the closing zero before they are used, so a sequence cut
  // short is not read past its end. For example D0 96 gives 0x10 << 6 | 0x16 = 0x416.
  if (s[0] < 0x80) {
    u = s[0];
  } else if ((s[0] & 0xE0) == 0xC0 && s[1] != 0) {
    u = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
  } else if ((s[0] & 0xF0) == 0xE0 && s[1] != 0 && s[2] != 0) {
    u = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
  }
  if (auto c = UnicodeToCp866(u)) return Key::Plain(*c);
  return std::nullopt;
}

}  // namespace

// The window is owned, the terminal only borrowed, so it must outlive this object. At least one of
// them has to be there, which Open sees to, because Present and DiscardInput use the terminal
// unchecked when there is no window.
GraphicsScreen::GraphicsScreen(Terminal* terminal, std::unique_ptr<Window> window)
    : terminal_(terminal), window_(std::move(window)) {}

std::unique_ptr<GraphicsScreen> GraphicsScreen::Open(Terminal* terminal) {
  auto window = Window::Open();
  if (window == nullptr && terminal == nullptr) return nullptr;
  // Making the canvas can throw; the caller then gets null, the same answer as when there is
  // nothing to show the picture on.
  try {
    return std::unique_ptr<GraphicsScreen>(new GraphicsScreen(terminal, std::move(window)));
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

GraphicsScreen::~GraphicsScreen() {
  window_.reset();
  if (terminal_ != nullptr) terminal_->ShowText();
}

bool GraphicsScreen::InWindow() const {
  return window_ != nullptr;
}

PlotEvent GraphicsScreen::Present() {
  if (window_ == nullptr) return terminal_->ShowCanvas(canvas_);
  window_->Show(canvas_);
  SDL_Event e;
  while (true) {
    // The window takes the keys, but the driver still ends with its terminal: a hangup or a
    // request to end is looked for between the window's events.
    if (terminal_ != nullptr) terminal_->ThrowIfGone();
    // The timeout bounds how long an idle window goes without asking after the terminal: about 200
    // milliseconds.
    if (SDL_WaitEventTimeout(&e, 200) == 0) continue;
    switch (e.type) {
      case SDL_QUIT:
        return Key::Plain(key::kEsc);
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return Key::Plain(key::kEsc);
        // Other window events, such as a change of size or being uncovered, may have spoiled the
        // picture, so it is drawn again.
        window_->Show(canvas_);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // The logical size set in Window::Open turns clicks into canvas pixels. One in the margins
        // falls outside the canvas and is ignored.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.x >= 0 && e.button.y >= 0 &&
            e.button.x < Canvas::kWidth && e.button.y < Canvas::kHeight) {
          return PixelClick{e.button.x, e.button.y};
        }
        break;
      case SDL_KEYDOWN:
        if (auto k = WindowKey(e.key)) {
          if (k->IsExtended() && k->scan == scan::kAltX) {
            // The text input of the same press, if any, is not a key of its own.
            SDL_Event next;
            // Pumping first brings waiting input into the queue, where the loop can find it. An x
            // left there could come back from the next Present as a second key.
            SDL_PumpEvents();
            while (SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) > 0) {
            }
          }
          return *k;
        }
        break;
      case SDL_TEXTINPUT:
        // Text without a code page 866 character gives no key, and the wait goes on.
        if (auto k = TextKey(e.text.text)) return *k;
        break;
      default:
        break;
    }
  }
}

void GraphicsScreen::DiscardInput() {
  if (window_ == nullptr) {
    terminal_->DiscardInput();
    return;
  }
  // Input not yet collected from the system would survive the flush, so it is pumped in first. The
  // range of event types takes in keys, text input and mouse buttons but leaves SDL_QUIT and
  // window events for the next Present.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEBUTTONUP);
}

}  // namespace zelmor::platform
