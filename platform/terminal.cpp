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
#include "platform/picture_cells.h"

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

namespace {
// The picture stands in 80 columns, the width of its font, in the middle of a wider terminal.
int PictureLeft() {
  return (COLS - PictureCells::kColumns) / 2;
}
}  // namespace

void Terminal::PaintCanvas() {
  if (TooSmall()) {
    PaintSizeMessage();
    return;
  }
  ShowCursorAs(CursorShape::kHidden);
  erase();
  const PictureCells picture = PictureAsCells(*canvas_shown_, LINES);
  const int left = PictureLeft();
  text_origin_.assign(picture.cells.size(), std::nullopt);
  for (int row = 0; row < picture.rows; ++row) {
    for (int column = 0; column < PictureCells::kColumns; ++column) {
      const PictureCell& cell = picture.At(row, column);
      PutCell(row, left + column, cell.character, cell.foreground, cell.background);
      text_origin_[static_cast<std::size_t>(row * PictureCells::kColumns + column)] =
          cell.text_pixel;
    }
  }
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
      const int column = click.column - PictureLeft();
      if (click.right || column < 1 || click.row < 1 || column > PictureCells::kColumns ||
          click.row > LINES) {
        continue;
      }
      // A click on a text is a click where the canvas has that character; elsewhere the middle
      // of the clicked cell, in canvas pixels.
      const auto cell =
          static_cast<std::size_t>((click.row - 1) * PictureCells::kColumns + (column - 1));
      if (cell < text_origin_.size() && text_origin_[cell]) return *text_origin_[cell];
      return PixelClick{((2 * column - 1) * Canvas::kWidth) / (2 * PictureCells::kColumns),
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
