#pragma once
// The driver's text-screen kit: framed windows in the fixed colour set, cursor shapes, the key and
// click conventions, the one list widget and the one pager that every chooser of the driver is
// made of, the waiting readers, and the start of a computing program. Screens draw into the
// platform's 80 x 25 cell buffer through a `Display`, which is the real terminal or, in tests, a
// scripted one.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "platform/cell_screen.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace zelmor::driver {

using platform::CellClick;
using platform::InputEvent;
using platform::Key;

/// The colours of every screen.
namespace colour {
inline constexpr int kPanelText = 15;
inline constexpr int kPanelBackground = 1;
inline constexpr int kHighlightText = 14;
inline constexpr int kHighlightBackground = 2;
inline constexpr int kBackground = 0;
inline constexpr int kFrame = 7;
}  // namespace colour

/// Key characters the screens compare with (letters are compared in upper case).
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;
inline constexpr char kTab = 9;

/// Where the screens draw and what they read: the terminal, or a script in the tests.
class Display {
 public:
  virtual ~Display() = default;
  virtual platform::CellScreen& Screen() = 0;
  virtual void SetCursorShape(platform::CursorShape shape) = 0;
  /// Shows the buffer as it now is.
  virtual void Refresh() = 0;
  /// The next key or click, waiting for it.
  virtual InputEvent ReadEvent() = 0;
  /// The next waiting key or click, without waiting.
  virtual std::optional<InputEvent> PollEvent() = 0;
  virtual void DiscardInput() = 0;
  /// Runs a computing program with its console lines written into the current window.
  virtual platform::ProgramOutcome RunProgram(std::string_view name) = 0;
  /// The terminal behind the display, for graphics; nothing in tests.
  virtual platform::Terminal* RealTerminal() { return nullptr; }
};

/// The real terminal as a display.
class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(platform::Terminal& terminal) : terminal_(terminal) {}
  platform::CellScreen& Screen() override { return terminal_.Screen(); }
  void SetCursorShape(platform::CursorShape shape) override { terminal_.SetCursorShape(shape); }
  void Refresh() override { terminal_.Refresh(); }
  InputEvent ReadEvent() override { return terminal_.ReadEvent(); }
  std::optional<InputEvent> PollEvent() override { return terminal_.PollEvent(); }
  void DiscardInput() override { terminal_.DiscardInput(); }
  platform::ProgramOutcome RunProgram(std::string_view name) override {
    return terminal_.RunProgram(name);
  }
  platform::Terminal* RealTerminal() override { return &terminal_; }

 private:
  platform::Terminal& terminal_;
};

/// The end of the driver: thrown by the screens, caught by `main`, which gives the terminal back,
/// prints the message lines, deletes the temporary files and ends with the exit code.
struct DriverExit {
  int code = 0;
  std::vector<std::string> message;
};

/// The lines that report a computing program that could not be started: the program, the DOS
/// error number and what the numbers mean; for a failure other than a missing program or a lack
/// of memory a fifth line says what happened (a file that is no executable program, say).
std::vector<std::string> StartFailureMessage(std::string_view name,
                                             const platform::ProgramOutcome& outcome);

/// Ends the driver with the usual clean-up: throws `DriverExit`.
[[noreturn]] void CleanUpAndHalt(std::vector<std::string> message = {}, int code = 0);

/// The temporary files that the end of the driver deletes, in that order.
std::span<const std::string_view> TemporaryFiles();
/// Deletes them where they exist.
void DeleteTemporaryFiles();
/// Deletes the file (any case) where it exists. A delete that fails is an input or output
/// failure: throws `InputError` naming the file and the reason, which ends the driver with the
/// run-time error report.
void DeleteFileIfExists(std::string_view name);

/// A key as the screens compare it: the upper-case character of a plain key, or 0 and the scan
/// code of an extended key.
struct KeyPress {
  char key = ' ';
  std::uint8_t scan = 0;
  bool Extended() const { return key == 0; }
};
KeyPress Normalise(Key key);
/// Upper case of a code page 866 byte: ASCII letters only.
char UpperCase(char c);

/// The screen and its conventions, on a display.
class Ui {
 public:
  explicit Ui(Display& display) : display_(display) {}
  Display& display() { return display_; }
  platform::CellScreen& screen() { return display_.Screen(); }

  // Windows and text. Coordinates are screen columns and rows (1-based) for windows and
  // window-relative for the cursor, as the PC console counts them.
  void Window(int left, int top, int right, int bottom);
  void WholeScreen() { Window(1, 1, 80, 25); }
  void Clear();
  void GotoXY(int column, int row);
  void Write(std::string_view text);
  /// `text` at the cursor, then on to the start of the next line, the window scrolling as it
  /// does under a computing program's output.
  void WriteLine(std::string_view text);
  void WriteAt(int column, int row, std::string_view text);
  void TextColour(int c);
  void Background(int c);
  int CurrentTextColour() const;
  void PanelColours();
  void HighlightColours();
  /// A double-line frame on the border cells of the current window.
  void DrawFrame();
  /// Sets the window and clears it in the given background.
  void ClearBox(int left, int top, int right, int bottom, int background);
  /// Title panel 1, 2 or 3 of row 1 (columns 2-26, 28-52, 54-78) cleared in the panel background
  /// with `text` at window column 3 in `text_colour`.
  void TitlePanel(int panel, std::string_view text, int text_colour = colour::kPanelText,
                  int column = 3);
  /// The whole screen cleared in black, the cursor hidden.
  void ClearScreen();

  void HideCursor();
  void ShowBlockCursor();
  void ShowNormalCursor();

  // Readers.
  /// The next key or click, after showing the screen.
  InputEvent WaitEvent();
  /// Waits for a key or a click, then drops every waiting one.
  void WaitKeyOrClick();
  /// Drops every waiting key and click.
  void DiscardInput() { display_.DiscardInput(); }
  /// Reads the waiting keys without waiting: Esc, Q, X or F10 stop the driver with " a process
  /// has been stoped by the User"; other keys are dropped. Returns the last key read (blank when
  /// none).
  char PollUserAbort();

  /// Runs a computing program ("Zelmor02.Exe" ...) in the current window. A failed start ends the
  /// driver with the start-failure message. A program that ends with a non-zero exit code or by
  /// a signal leaves its lines on the screen with a note; the operator presses a key and false is
  /// returned, so that the caller goes back to the menu without reading any result. Keys typed
  /// meanwhile are polled afterwards.
  bool RunComputingProgram(std::string_view name);
  /// The same for a program whose failed start does not end the driver: nothing when it could
  /// not be started.
  std::optional<bool> RunOptionalProgram(std::string_view name);

 private:
  bool JudgeOutcome(std::string_view name, const platform::ProgramOutcome& outcome);
  Display& display_;
};

/// Items of a vertical menu: texts of 20 characters.
struct MenuResult {
  /// The item chosen, from 1; nothing when the menu was left with Q, Esc or the right title panel.
  std::optional<int> choice;
};

/// The vertical menu in the current window (framed by the caller): item k at window column 3,
/// row k + 1; the highlight wraps; a click on the highlighted item chooses it, on another moves
/// there; 'X', F10 or Alt-X end the program.
MenuResult RunVerticalMenu(Ui& ui, std::span<const std::string> items, int start_item);

// ---------------------------------------------------------------------------------------------
// The list widget. Every chooser of the driver is one: a number of items laid out in a grid of
// columns (filled top to bottom), a drawing routine, the screen cells of each item for clicks,
// and the keys it takes.

/// How a key moves the highlight.
enum class Move {
  kUp,
  kDown,
  kFirst,
  kLast,
  kColumnTop,       ///< the top of the current grid column
  kColumnBottom,    ///< the bottom of the current grid column, at most the last item
  kNextColumn,      ///< the same row one column right, else the last item
  kPreviousColumn,  ///< the same row one column left, else the first item
  kTabColumn,       ///< the same row one column right, after the last the first column
  kPageUp,          ///< a page of `page` items up, at most to the first (pagers)
  kPageDown,        ///< a page down, at most to the last (pagers)
};

/// The item reached by a move from `current` (1-based) among `count` items laid out in grid
/// columns of `rows` rows. With `wrap`, Up on the first goes to the last and Down on the last to
/// the first; without it they stay.
int MoveHighlight(int current, int count, int rows, Move move, bool wrap, int page = 1);

struct ListSpec {
  int count = 0;
  int start = 1;
  int rows = 0;  ///< rows of a grid column; 0 means one column
  bool wrap = true;
  /// Draws item i (1-based), highlighted or not.
  std::function<void(int item, bool highlighted)> draw;
  /// Called after the highlight has come to an item (the first time too): previews.
  std::function<void(int item)> on_highlight;
  /// The item at a clicked cell, if any.
  std::function<std::optional<int>(CellClick)> item_at;
  /// A key that a click gives where no item is (for instance Esc on the right title panel).
  std::function<std::optional<char>(CellClick)> click_key;
  /// The moves of the extended keys; the default is Up, Down, PgUp first, PgDn last.
  std::function<std::optional<Move>(std::uint8_t scan)> extended_move;
  /// Extended keys that jump to an item of their own (given the current one), before the moves.
  std::function<std::optional<int>(std::uint8_t scan, int current)> extended_jump;
  /// Extended keys that act as a character (F10 as 'X', F8 as 'E').
  std::function<std::optional<char>(std::uint8_t scan)> extended_key;
  /// Plain keys that move (Tab in the grid choosers).
  std::function<std::optional<Move>(char key)> plain_move;
  /// Upper-case characters, besides Enter and Esc, that end the list ('Q' counts as Esc).
  std::string end_keys;
};

struct ListResult {
  char key = kEsc;  ///< Enter, Esc or one of the end keys
  int item = 1;
};

/// The list widget: draws every item, highlights the start item, and moves until Enter, Esc or an
/// end key.
ListResult RunList(Ui& ui, const ListSpec& shape);

/// The click cells of one-column lists: item i on screen row `first_row` + i - 1, strictly
/// between columns `left` and `right`.
std::function<std::optional<int>(CellClick)> ColumnHits(int count, int first_row, int left,
                                                        int right);
/// A click on the right title panel (row 1, columns 53-77) as Esc.
std::optional<char> TitleEscape(CellClick click);
/// F10 and Alt-X as 'X', the keys that leave the program.
std::optional<char> HaltKey(std::uint8_t scan);
/// The moves of a list laid out in grid columns: Up, Down, Home or Ctrl-PgUp to the first,
/// End or Ctrl-PgDn to the last, PgUp and PgDn to the top and bottom of the column, Right and
/// Left to the next and previous column; Tab (`GridTab`) to the next column, round to the first.
std::optional<Move> GridMove(std::uint8_t scan);
std::optional<Move> GridTab(char key);
/// The colours of a list item: highlighted or in the panel colours.
void ItemColours(Ui& ui, bool highlighted);

/// The lines on a cleared screen until a key or a click.
void Message(Ui& ui, const std::vector<std::string>& lines);
/// The file, line and fault of an input error, until a key or a click.
void ShowInputError(Ui& ui, const InputError& error);

// ---------------------------------------------------------------------------------------------
// The pager: a long list shown a page at a time, which stops at its first and last entry.

/// The page holding `current`: `first` and `last` stay when current lies within them; otherwise
/// the page of `page` entries whose end is the multiple of `page` at or after current, the last
/// page always full.
struct PageSpan {
  int first = 0, last = 0;
};
PageSpan PageFor(int current, int count, int page, PageSpan shown);

struct PagerSpec {
  int count = 0;  ///< entries
  int page = 6;   ///< entries on a page
  int start = 1;
  /// Draws the entries first..last with `current` highlighted.
  std::function<void(int first, int last, int current)> draw_page;
  /// A click: the new current entry and, when the click chose it, Enter; or a key such as Esc.
  struct ClickAnswer {
    std::optional<int> current;
    char key = ' ';
  };
  std::function<ClickAnswer(CellClick, int first, int last, int current)> click;
  /// Plain keys (upper case) that end the pager besides Enter and Esc; 'Q' counts as Esc.
  std::string end_keys;
  /// Maps keys before they act ('P' to 'S', F7 to 'S' in the two-line pager).
  std::function<std::optional<char>(KeyPress)> key_map;
  /// The page to show for `current`; `PageFor` with `page` when not given.
  std::function<PageSpan(int current, PageSpan shown)> page_for;
  /// Called for a key `end_keys` does not end but `key_map` gives (for instance 'S', the
  /// search); returns the new current entry.
  std::function<int(char key, int current)> action;
};

struct PagerResult {
  char key = kEsc;
  int current = 1;
};

PagerResult RunPager(Ui& ui, const PagerSpec& shape);

/// Text helpers of the screens.
std::string TrimBlanks(std::string_view text);
/// Right-aligned in `width` columns, cut to the width when longer.
std::string RightAligned(std::string_view text, int width);
/// Padded with blanks or cut to `width`.
std::string LeftAligned(std::string_view text, int width);

}  // namespace zelmor::driver
