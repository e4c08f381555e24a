#include "platform/terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp866.h"
#include "platform/graphics.h"

namespace zelmor::platform {
namespace {

// How long the rest of an escape sequence may take to come before a lone Esc counts as the key.
// Long enough for a sequence split on a slow link, short enough that Esc answers at once.
constexpr int kEscapeWaitMs = 30;

// What the signal handlers need to give the terminal back; set up before curses takes over.
// Only async-signal-safe calls touch these from a handler.
struct Restore {
  termios mode{};
  bool have_mode = false;
  std::array<char, 512> sequence{};
  std::size_t length = 0;
  volatile sig_atomic_t active = 0;
  std::array<int, 2> wake{-1, -1};
};
Restore g_restore;
Terminal* g_open = nullptr;
SCREEN* g_screen = nullptr;

// Signals that end the driver at once, the terminal given back first.
constexpr std::array<int, 7> kFatalSignals = {SIGINT, SIGQUIT, SIGABRT, SIGSEGV,
                                              SIGBUS, SIGFPE,  SIGILL};
// Signals that ask the driver to end (the window closed, the system shutting down): the running
// program is stopped at once and the driver ends through its usual clean-up at its next wait.
constexpr std::array<int, 2> kEndSignals = {SIGHUP, SIGTERM};
volatile sig_atomic_t g_end_signal = 0;

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void RestoreNow() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  WriteAll(STDOUT_FILENO, g_restore.sequence.data(), g_restore.length);
  if (g_restore.have_mode) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.mode);
}

void OnFatalSignal(int signal_number) {
  RestoreNow();
  StopRunningProgram();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void OnEndSignal(int signal_number) {
  // A second request, or one while no screen waits for it, ends the driver at once.
  if (g_end_signal != 0 || g_open == nullptr || g_restore.wake[1] < 0) {
    OnFatalSignal(signal_number);
    return;
  }
  const int saved = errno;
  g_end_signal = signal_number;
  StopRunningProgram();
  const char byte = 'e';
  [[maybe_unused]] const ssize_t n = ::write(g_restore.wake[1], &byte, 1);
  errno = saved;
}

// Throws the end that a signal asked for.
void CheckEndSignal() {
  if (g_end_signal == SIGHUP) throw TerminalError("The terminal has gone.");
  if (g_end_signal != 0) {
    throw TerminalError("Zelmor was asked to end (signal " + std::to_string(g_end_signal) + ").");
  }
}

void OnResize(int) {
  const int saved = errno;
  if (g_restore.wake[1] >= 0) {
    const char byte = 'w';
    [[maybe_unused]] const ssize_t n = ::write(g_restore.wake[1], &byte, 1);
  }
  errno = saved;
}

void AtExit() {
  if (g_open != nullptr) {
    g_open->Close();
  } else {
    RestoreNow();
  }
}

void InstallHandlers() {
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  for (int s : kFatalSignals) ::sigaction(s, &fatal, nullptr);
  struct sigaction end {};
  end.sa_handler = OnEndSignal;
  end.sa_flags = SA_RESTART;
  sigemptyset(&end.sa_mask);
  for (int s : kEndSignals) ::sigaction(s, &end, nullptr);
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  ::sigaction(SIGWINCH, &resize, nullptr);
}

void RemoveHandlers() {
  for (int s : kFatalSignals) ::signal(s, SIG_DFL);
  // A request to end that came meanwhile stays pending until the driver has cleaned up.
  if (g_end_signal == 0) {
    for (int s : kEndSignals) ::signal(s, SIG_DFL);
  }
  ::signal(SIGWINCH, SIG_DFL);
}

// The terminal library answers a capability that is not a string with the address -1.
bool IsCapabilityString(const char* value) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

void AppendCapability(std::string& out, const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (!IsCapabilityString(value)) return;
  out += value;
}

bool HasCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return IsCapabilityString(value);
}

// Curses colour numbers of the PC colours 0-7; the bright ones add 8.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// The curses attributes that show a PC foreground on a PC background. With 16 colours and
// enough pairs each combination gets its pair; otherwise bright foregrounds are bold.
attr_t ColourAttributes(int fg, int bg) {
  static std::array<bool, 257> made{};
  const bool full = COLORS >= 16 && COLOR_PAIRS > 256;
  int pair = 0;
  attr_t extra = 0;
  if (full) {
    pair = 1 + fg * 16 + bg;
    if (!made[pair]) {
      init_pair(static_cast<short>(pair), static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
                static_cast<short>(kCursesColour[bg & 7] + (bg & 8)));
      made[pair] = true;
    }
  } else {
    pair = 1 + (fg & 7) * 8 + (bg & 7);
    if (pair < COLOR_PAIRS && !made[pair]) {
      init_pair(static_cast<short>(pair), kCursesColour[fg & 7], kCursesColour[bg & 7]);
      made[pair] = true;
    }
    if (fg & 8) extra = A_BOLD;
    if (pair >= COLOR_PAIRS) pair = 0;
  }
  return COLOR_PAIR(pair) | extra;
}

void PutCell(int y, int x, char32_t u, int fg, int bg) {
  const std::array<wchar_t, 2> text{static_cast<wchar_t>(u), 0};
  cchar_t cell{};
  const attr_t attributes = ColourAttributes(fg, bg);
  setcchar(&cell, text.data(), attributes, static_cast<short>(PAIR_NUMBER(attributes)), nullptr);
  mvadd_wch(y, x, &cell);
}

std::string SizeMessage(int columns, int rows) {
  return "The terminal has " + std::to_string(columns) + " columns and " + std::to_string(rows) +
         " rows; Zelmor needs at least 80 columns and 25 rows.";
}

// The colours and Braille dots of the character cell over the canvas pixels x0..x1, y0..y1: the
// most frequent colour is the background, the next the dots'.
struct CellPaint {
  int bg, fg, dots;
};

CellPaint PaintOfCell(const Canvas& canvas, int y0, int y1, int x0, int x1) {
  std::array<int, 16> count{};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) ++count[canvas.PixelAt(x, y)];
  }
  int bg = 0, fg = -1;
  for (int i = 1; i < 16; ++i) {
    if (count[i] > count[bg]) bg = i;
  }
  for (int i = 0; i < 16; ++i) {
    if (i != bg && count[i] > 0 && (fg < 0 || count[i] > count[fg])) fg = i;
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
          for (int x = sx0; x < sx1 && !set; ++x) set = canvas.PixelAt(x, y) != bg;
        }
        if (set) dots |= kDotBit[dy][dx];
      }
    }
  }
  return {bg, fg, dots};
}

// The picture as character cells; `background` takes the colour of each.
void PaintPixels(const Canvas& canvas, int rows, int columns, std::vector<int>& background) {
  for (int cy = 0; cy < rows; ++cy) {
    const int y0 = cy * Canvas::kHeight / rows, y1 = (cy + 1) * Canvas::kHeight / rows;
    for (int cx = 0; cx < columns; ++cx) {
      const int x0 = cx * Canvas::kWidth / columns, x1 = (cx + 1) * Canvas::kWidth / columns;
      const CellPaint p = PaintOfCell(canvas, y0, y1, x0, x1);
      background[static_cast<std::size_t>(cy * columns + cx)] = p.bg;
      PutCell(cy, cx, p.dots == 0 ? U' ' : static_cast<char32_t>(0x2800 + p.dots),
              p.fg < 0 ? 7 : p.fg, p.bg);
    }
  }
}

// The texts as characters, so that they stay readable at any size; blanks at their ends leave
// the picture. A text row of the terminal is taller than a line of the canvas font, so two lines
// close together may fall on one row. The texts are set from the top down, and one that would run
// into another goes to the next row when that row is free for it; one in the very columns of
// the other (the labels of an axis) takes its place, as before.
// `text_origin` takes the canvas pixel of each character set.
void PaintTexts(const Canvas& canvas, int rows, int columns, const std::vector<int>& background,
                std::vector<std::optional<PixelClick>>& text_origin) {
  const std::vector<CanvasText>& texts = canvas.Texts();
  std::vector<std::size_t> order(texts.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return texts[a].y < texts[b].y; });
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> holder(static_cast<std::size_t>(rows * columns), kNone);
  text_origin.assign(static_cast<std::size_t>(rows * columns), std::nullopt);
  for (const std::size_t index : order) {
    const CanvasText& text = texts[index];
    const auto column_of = [&](std::size_t k) {
      return (text.x + 8 * static_cast<int>(k) + 4) * columns / Canvas::kWidth;
    };
    // Whether another text runs into this one on row `cy`.
    const auto in_the_way = [&](int cy) {
      for (std::size_t k = 0; k < text.text.size(); ++k) {
        const int cx = column_of(k);
        if (cx < 0 || cx >= columns || text.text[k] == ' ') continue;
        const std::size_t other = holder[static_cast<std::size_t>(cy * columns + cx)];
        if (other == kNone) continue;
        const CanvasText& o = texts[other];
        const bool same_place = o.x == text.x && o.text.size() == text.text.size();
        const auto ok = static_cast<std::size_t>((text.x + 8 * static_cast<int>(k) - o.x) / 8);
        if (!same_place && !(ok < o.text.size() && o.text[ok] == text.text[k])) return true;
      }
      return false;
    };
    int cy = (text.y + 4) * rows / Canvas::kHeight;
    if (cy < 0 || cy >= rows) continue;
    if (in_the_way(cy) && cy + 1 < rows && !in_the_way(cy + 1)) ++cy;
    // Blanks between the words are blank cells, so that the words read as one line.
    const std::size_t first = text.text.find_first_not_of(' ');
    const std::size_t last = text.text.find_last_not_of(' ');
    for (std::size_t k = 0; k < text.text.size(); ++k) {
      const int cx = column_of(k);
      if (cx < 0 || cx >= columns) continue;
      const auto cell = static_cast<std::size_t>(cy * columns + cx);
      if (text.text[k] == ' ') {
        if (k > first && k < last && holder[cell] == kNone) {
          PutCell(cy, cx, U' ', text.colour, background[cell]);
        }
        continue;
      }
      holder[cell] = index;
      text_origin[cell] = PixelClick{text.x + 8 * static_cast<int>(k) + 4, text.y + 4};
      PutCell(cy, cx,
              Cp866ToUnicode(static_cast<std::uint8_t>(text.text[k]), ControlBytes::kPictures),
              text.colour, background[cell]);
    }
  }
}

}  // namespace

Terminal::Terminal() = default;

void Terminal::EndAsAskedBySignal() {
  const int signal_number = g_end_signal;
  if (signal_number == 0) return;
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

std::unique_ptr<Terminal> Terminal::Open() {
  if (g_open != nullptr) throw TerminalError("The screen is already in use.");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw TerminalError("Zelmor needs a terminal: its input and output are not one.");
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0 || std::strcmp(term, "dumb") == 0) {
    throw TerminalError("Zelmor needs a full-screen terminal: TERM is not set to one.");
  }
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      (size.ws_col < kScreenColumns || size.ws_row < kScreenRows)) {
    throw TerminalError(SizeMessage(size.ws_col, size.ws_row));
  }
  // Code page 866 is shown through Unicode, so the terminal is spoken to in UTF-8.
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  g_restore.have_mode = ::tcgetattr(STDIN_FILENO, &g_restore.mode) == 0;
  if (g_restore.wake[0] < 0 && ::pipe2(g_restore.wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    throw TerminalError(std::string("The screen cannot be set up: ") + std::strerror(errno));
  }
  // Our handlers go in first, so that curses keeps out of these signals.
  InstallHandlers();
  g_screen = newterm(nullptr, stdout, stdin);
  if (g_screen == nullptr) {
    RemoveHandlers();
    throw TerminalError("The terminal type " + std::string(term) + " is not known.");
  }
  if (COLS < kScreenColumns || LINES < kScreenRows) {
    const std::string message = SizeMessage(COLS, LINES);
    endwin();
    delscreen(g_screen);
    g_screen = nullptr;
    RemoveHandlers();
    throw TerminalError(message);
  }
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  if (has_colors()) start_color();

  std::string reset = "\x1b[?1006l\x1b[?1000l";
  AppendCapability(reset, "Se");
  AppendCapability(reset, "sgr0");
  AppendCapability(reset, "cnorm");
  AppendCapability(reset, "rmcup");
  g_restore.length = std::min(reset.size(), g_restore.sequence.size());
  std::memcpy(g_restore.sequence.data(), reset.data(), g_restore.length);
  g_restore.active = 1;
  static bool at_exit_set = false;
  if (!at_exit_set) {
    std::atexit(AtExit);
    at_exit_set = true;
  }

  std::unique_ptr<Terminal> terminal(new Terminal());
  terminal->open_ = true;
  g_open = terminal.get();
  // Mouse reports: presses and releases, in the extended form that has no limit of columns.
  std::fputs("\x1b[?1000h\x1b[?1006h", stdout);
  std::fflush(stdout);
  terminal->SetCursorShape(CursorShape::kNormal);
  terminal->Repaint();
  return terminal;
}

Terminal::~Terminal() {
  Close();
}

void Terminal::Close() {
  if (!open_) return;
  open_ = false;
  g_open = nullptr;
  std::fputs("\x1b[?1006l\x1b[?1000l", stdout);
  if (HasCapability("Se")) putp(tigetstr(const_cast<char*>("Se")));
  curs_set(1);
  std::fflush(stdout);
  endwin();
  delscreen(g_screen);
  g_screen = nullptr;
  g_restore.active = 0;
  if (g_restore.have_mode) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.mode);
  RemoveHandlers();
}

void Terminal::SetCursorShape(CursorShape shape) {
  cursor_ = shape;
  if (!open_) return;
  ShowCursorAs(shape);
  // Where the terminal can set the cursor's form: 2 a steady block, 4 a steady underline.
  if (shape != CursorShape::kHidden && HasCapability("Ss")) {
    putp(tiparm(tigetstr(const_cast<char*>("Ss")), shape == CursorShape::kBlock ? 2 : 4));
    std::fflush(stdout);
  }
}

void Terminal::ShowCursorAs(CursorShape shape) {
  if (shown_cursor_ == shape) return;
  shown_cursor_ = shape;
  if (shape == CursorShape::kHidden) {
    curs_set(0);
    return;
  }
  // The normal cursor first, always: on some terminals (tmux, screen) the very visible form only
  // changes how a cursor looks and does not undo an earlier hide.
  curs_set(1);
  if (shape == CursorShape::kBlock && !HasCapability("Ss")) curs_set(2);
}

void Terminal::Refresh() {
  canvas_shown_ = nullptr;
  Repaint();
}

void Terminal::ShowText() {
  Refresh();
}

bool Terminal::TooSmall() const {
  return COLS < kScreenColumns || LINES < kScreenRows;
}

void Terminal::PaintSizeMessage() {
  ShowCursorAs(CursorShape::kHidden);
  erase();
  // The message in words, folded at the terminal's width.
  const std::string text = SizeMessage(COLS, LINES) + " Make the window larger to go on.";
  int row = 0, column = 0;
  std::size_t at = 0;
  while (at < text.size() && row < LINES) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const int length = static_cast<int>(end - at);
    if (column > 0 && column + length > COLS) {
      ++row;
      column = 0;
      if (row >= LINES) break;
    }
    for (std::size_t k = at; k < end && column < COLS; ++k) {
      PutCell(row, column++, static_cast<unsigned char>(text[k]), 7, 0);
    }
    if (column < COLS) ++column;
    at = end + 1;
  }
  refresh();
}

void Terminal::Repaint() {
  if (!open_) return;
  if (TooSmall()) {
    PaintSizeMessage();
    return;
  }
  erase();
  const int rows = std::min(LINES, kScreenRows), columns = std::min(COLS, kScreenColumns);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = screen_.At(c, r);
      PutCell(r - 1, c - 1, Cp866ToUnicode(cell.character, ControlBytes::kPictures),
              cell.attribute & 15, cell.attribute >> 4);
    }
  }
  const TextWindow w = screen_.Window();
  const int y = w.top + screen_.CursorRow() - 2, x = w.left + screen_.CursorColumn() - 2;
  if (cursor_ != CursorShape::kHidden && y < LINES && x < COLS) {
    ShowCursorAs(cursor_);
    move(y, x);
  } else {
    ShowCursorAs(CursorShape::kHidden);
  }
  refresh();
}

void Terminal::PaintCanvas() {
  if (TooSmall()) {
    PaintSizeMessage();
    return;
  }
  const Canvas& canvas = *canvas_shown_;
  ShowCursorAs(CursorShape::kHidden);
  erase();
  const int rows = LINES, columns = COLS;
  std::vector<int> background(static_cast<std::size_t>(rows * columns), 0);
  PaintPixels(canvas, rows, columns, background);
  PaintTexts(canvas, rows, columns, background, text_origin_);
  refresh();
}

PlotEvent Terminal::ShowCanvas(const Canvas& canvas) {
  canvas_shown_ = &canvas;
  PaintCanvas();
  for (;;) {
    while (auto event = parser_.Take()) {
      if (TooSmall()) continue;  // nothing is seen to answer until the picture fits again
      if (const Key* k = std::get_if<Key>(&*event)) return *k;
      const CellClick click = std::get<CellClick>(*event);
      if (click.right || click.column < 1 || click.row < 1 || click.column > COLS ||
          click.row > LINES) {
        continue;
      }
      // A click on a text is a click where the canvas has that character; elsewhere the middle
      // of the clicked cell, in canvas pixels.
      const auto cell = static_cast<std::size_t>((click.row - 1) * COLS + (click.column - 1));
      if (cell < text_origin_.size() && text_origin_[cell]) return *text_origin_[cell];
      return PixelClick{((2 * click.column - 1) * Canvas::kWidth) / (2 * COLS),
                        ((2 * click.row - 1) * Canvas::kHeight) / (2 * LINES)};
    }
    FillParser(-1);
  }
}

void Terminal::HandleWake() {
  std::array<char, 64> drain{};
  while (::read(g_restore.wake[0], drain.data(), drain.size()) > 0) {
  }
  CheckEndSignal();
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  if (canvas_shown_ != nullptr) {
    PaintCanvas();
  } else {
    Repaint();
  }
}

void Terminal::ReadInput() {
  std::array<char, 512> buffer{};
  const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    throw TerminalError("The terminal has gone.");
  }
  if (n > 0) parser_.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  if (parser_.HasPartial()) {
    pollfd more{STDIN_FILENO, POLLIN, 0};
    if (::poll(&more, 1, kEscapeWaitMs) <= 0) parser_.Flush();
  }
}

void Terminal::FillParser(int timeout_ms) {
  if (!open_) throw TerminalError("The screen is closed.");
  CheckEndSignal();
  std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {g_restore.wake[0], POLLIN, 0}}};
  const int ready = ::poll(fds.data(), fds.size(), timeout_ms);
  if (ready <= 0) return;
  if (fds[1].revents & POLLIN) HandleWake();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
}

void Terminal::ThrowIfGone() {
  if (!open_) throw TerminalError("The screen is closed.");
  CheckEndSignal();
  // Keys typed meanwhile stay waiting; only a terminal whose other end has closed counts.
  pollfd fd{STDIN_FILENO, 0, 0};
  if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    throw TerminalError("The terminal has gone.");
  }
}

bool Terminal::KeyPressed() {
  if (!parser_.HasEvent()) FillParser(0);
  return parser_.HasEvent();
}

InputEvent Terminal::ReadEvent() {
  Refresh();
  for (;;) {
    // While the terminal is too small the screen cannot be seen, so no key counts: the reader
    // waits for a size that fits, which shows the screen again.
    if (auto event = parser_.Take(); event && !TooSmall()) return *event;
    FillParser(-1);
  }
}

std::optional<InputEvent> Terminal::PollEvent() {
  if (!parser_.HasEvent()) FillParser(0);
  return parser_.Take();
}

void Terminal::DiscardInput() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  while (open_ && ::poll(&fd, 1, 0) > 0) ReadInput();
  parser_.Clear();
}

ProgramOutcome Terminal::RunProgram(std::string_view name) {
  Refresh();
  const std::array<WatchedInput, 2> watches = {{
      {STDIN_FILENO, [this] { ReadInput(); }},
      {g_restore.wake[0], [this] { HandleWake(); }},
  }};
  // The programs write UTF-8; the screen holds a code page 866 byte in each cell.
  Utf8ToCp866 console;
  ProgramOutcome outcome = platform::RunProgram(
      name,
      [this, &console](std::string_view text) {
        screen_.Write(console.Convert(text));
        Repaint();
      },
      watches);
  screen_.Write(console.Rest());
  Repaint();
  return outcome;
}

}  // namespace zelmor::platform
