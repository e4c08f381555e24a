#include "platform/picture_cells.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "platform/cp866.h"
#include "platform/graphics.h"

namespace zelmor::platform {
namespace {

constexpr int kCellWidth = Canvas::kWidth / PictureCells::kColumns;

// The colours and Braille dots of the cell over the canvas pixels x0..x1, y0..y1: the most
// frequent colour is the background, the next the dots'. The dots of texts' letters count as
// nothing, so that a letter's cell next door shows no stray dots.
PictureCell PaintOfCell(const std::vector<std::uint8_t>& colours, const std::vector<bool>& text,
                        int y0, int y1, int x0, int x1) {
  const auto at = [&](int x, int y) {
    return static_cast<std::size_t>(y) * Canvas::kWidth + static_cast<std::size_t>(x);
  };
  std::array<int, 16> count{};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!text[at(x, y)]) ++count[colours[at(x, y)]];
    }
  }
  int bg = 0, fg = -1;
  for (int i = 1; i < 16; ++i) {
    if (count[static_cast<std::size_t>(i)] > count[static_cast<std::size_t>(bg)]) bg = i;
  }
  for (int i = 0; i < 16; ++i) {
    const int n = count[static_cast<std::size_t>(i)];
    if (i != bg && n > 0 && (fg < 0 || n > count[static_cast<std::size_t>(fg)])) fg = i;
  }
  // Eight dots of two columns and four rows; a dot is set where its share of the cell holds
  // anything but the cell's background, so that thin lines and single points stay visible.
  static constexpr std::array<std::array<int, 2>, 4> kDotBit = {
      {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}}};
  int dots = 0;
  if (fg >= 0) {
    for (int dy = 0; dy < 4; ++dy) {
      const int sy0 = y0 + (y1 - y0) * dy / 4,
                sy1 = std::max(sy0 + 1, y0 + (y1 - y0) * (dy + 1) / 4);
      for (int dx = 0; dx < 2; ++dx) {
        const int sx0 = x0 + (x1 - x0) * dx / 2,
                  sx1 = std::max(sx0 + 1, x0 + (x1 - x0) * (dx + 1) / 2);
        bool set = false;
        for (int y = sy0; y < sy1 && !set; ++y) {
          for (int x = sx0; x < sx1 && !set; ++x) {
            set = !text[at(x, y)] && colours[at(x, y)] != bg;
          }
        }
        if (set) dots |= kDotBit[static_cast<std::size_t>(dy)][static_cast<std::size_t>(dx)];
      }
    }
  }
  PictureCell cell;
  cell.character = dots == 0 ? U' ' : static_cast<char32_t>(0x2800 + dots);
  cell.foreground = fg < 0 ? 7 : fg;
  cell.background = bg;
  return cell;
}

int RowOf(const CanvasText& text, int rows) {
  return (text.y + 4) * rows / Canvas::kHeight;
}

// The texts left out because they are labels of an axis closer than the rows: of each stack of
// three or more texts with one left edge and length, every k-th from the top is kept, with the
// smallest k that gives each kept one a row of its own.
std::vector<bool> AxisLabelsLeftOut(const std::vector<CanvasText>& texts, int rows) {
  std::map<std::pair<int, std::size_t>, std::vector<std::size_t>> stacks;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (texts[k].text.find_first_not_of(' ') == std::string::npos) continue;
    stacks[{texts[k].x, texts[k].text.size()}].push_back(k);
  }
  std::vector<bool> out(texts.size(), false);
  for (auto& [where, members] : stacks) {
    if (members.size() < 3) continue;
    std::stable_sort(members.begin(), members.end(),
                     [&](std::size_t a, std::size_t b) { return texts[a].y < texts[b].y; });
    for (std::size_t step = 1; step < members.size(); ++step) {
      bool apart = true;
      for (std::size_t i = step; i < members.size() && apart; i += step) {
        apart = RowOf(texts[members[i]], rows) > RowOf(texts[members[i - step]], rows);
      }
      if (!apart) continue;
      for (std::size_t i = 0; i < members.size(); ++i) out[members[i]] = i % step != 0;
      break;
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

std::string PictureCells::RowText(int row) const {
  std::string out;
  for (int column = 0; column < kColumns; ++column) AppendUtf8(out, At(row, column).character);
  return out;
}

PictureCells PictureAsCells(const Canvas& canvas, int rows) {
  PictureCells out;
  out.rows = rows;
  out.cells.resize(static_cast<std::size_t>(rows * PictureCells::kColumns));
  const std::vector<std::uint8_t> colours = canvas.Colours();
  const std::vector<bool> text_dots = canvas.TextDots(colours);
  for (int cy = 0; cy < rows; ++cy) {
    const int y0 = cy * Canvas::kHeight / rows, y1 = (cy + 1) * Canvas::kHeight / rows;
    for (int cx = 0; cx < PictureCells::kColumns; ++cx) {
      out.cells[static_cast<std::size_t>(cy * PictureCells::kColumns + cx)] =
          PaintOfCell(colours, text_dots, y0, y1, cx * kCellWidth, (cx + 1) * kCellWidth);
    }
  }

  // The texts from the top down; blanks at their ends leave the picture, blanks between their
  // words are blank cells, so that the words read as one line.
  const std::vector<CanvasText>& texts = canvas.Texts();
  const std::vector<bool> left_out = AxisLabelsLeftOut(texts, rows);
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (!left_out[k]) order.push_back(k);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return texts[a].y < texts[b].y; });
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> holder(out.cells.size(), kNone);
  for (const std::size_t index : order) {
    const CanvasText& text = texts[index];
    const auto column_of = [&](std::size_t k) {
      return (text.x + kCellWidth * static_cast<int>(k) + kCellWidth / 2) / kCellWidth;
    };
    // Whether another text runs into this one on row `cy`: one of the same place (drawn over
    // it), or one whose letters it repeats where they meet (a keyword drawn again in another
    // colour), does not.
    const auto in_the_way = [&](int cy) {
      for (std::size_t k = 0; k < text.text.size(); ++k) {
        const int cx = column_of(k);
        if (cx < 0 || cx >= PictureCells::kColumns || text.text[k] == ' ') continue;
        const std::size_t other =
            holder[static_cast<std::size_t>(cy * PictureCells::kColumns + cx)];
        if (other == kNone) continue;
        const CanvasText& o = texts[other];
        const bool same_place = o.x == text.x && o.text.size() == text.text.size();
        const auto ok =
            static_cast<std::size_t>((text.x + kCellWidth * static_cast<int>(k) - o.x) / 8);
        if (!same_place && !(ok < o.text.size() && o.text[ok] == text.text[k])) return true;
      }
      return false;
    };
    int cy = RowOf(text, rows);
    if (cy < 0 || cy >= rows) continue;
    if (in_the_way(cy) && cy + 1 < rows && !in_the_way(cy + 1)) ++cy;
    const std::size_t first = text.text.find_first_not_of(' ');
    const std::size_t last = text.text.find_last_not_of(' ');
    for (std::size_t k = 0; k < text.text.size(); ++k) {
      const int cx = column_of(k);
      if (cx < 0 || cx >= PictureCells::kColumns) continue;
      const auto at = static_cast<std::size_t>(cy * PictureCells::kColumns + cx);
      PictureCell& cell = out.cells[at];
      if (text.text[k] == ' ') {
        if (k > first && k < last && holder[at] == kNone) {
          cell.character = U' ';
          cell.foreground = text.colour;
        }
        continue;
      }
      holder[at] = index;
      cell.character =
          Cp866ToUnicode(static_cast<std::uint8_t>(text.text[k]), ControlBytes::kPictures);
      cell.foreground = text.colour;
      cell.text_pixel = PixelClick{text.x + 8 * static_cast<int>(k) + 4, text.y + 4};
    }
  }
  return out;
}

}  // namespace zelmor::platform
