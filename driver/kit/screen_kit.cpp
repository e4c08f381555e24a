/*
 * Gives the driver's screens their common parts: window and colour calls, key handling, the start
 * of other programs, and the loops behind lists, menus and pagers. Input comes through
 * Ui::WaitEvent and Normalise, and RunList and RunPager turn it into a new current item or an
 * ending key, while callbacks in ListSpec and PagerSpec do the drawing and the screen's own keys.
 * Items, rows and columns count from 1. A request to stop the driver travels as a DriverExit
 * exception from CleanUpAndHalt, so the calls that can raise it may not return. Drawing calls
 * leave their window and colours set unless they restore them, so the order of calls matters.
 */
#include "driver/kit/screen_kit.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <variant>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"

namespace zelmor::driver {
namespace {

// SelVar.Tmp too: a parameter choice left by a stopped improvement would steer the next one.
constexpr std::array<std::string_view, 7> kTemporaryFiles = {
    "Derv.Tmp", "Iter.Tmp", "Iter.Sar", "vrkl.tuv", "KDrOne.tmp", "ElmSao.Tmp", "SelVar.Tmp"};

// Bytes that would steer the console (line ends, backspace, tab and the other control bytes) are
// shown as '?' when they come from a text the driver draws.
std::string Printable(std::string_view text) {
  // Each byte is replaced by exactly one, so the text keeps its length and its columns on the
  // screen.
  std::string out(text);
  for (char& c : out) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and would be
    // taken for control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return out;
}

// The DOS error number of a failed start: 2 not found, 8 no memory, 11 a file that is no
// program, 5 a file that may not be run; other failures keep the system's number.
int DosError(const platform::ProgramOutcome& outcome) {
  using Failure = platform::ProgramOutcome::Failure;
  switch (outcome.failure) {
    case Failure::kNotFound:
      return 2;
    case Failure::kNoMemory:
      return 8;
    case Failure::kNotExecutable:
      return outcome.error_number == ENOEXEC ? 11 : 5;
    default:
      return outcome.error_number;
  }
}

}  // namespace

std::vector<std::string> StartFailureMessage(std::string_view name,
                                             const platform::ProgramOutcome& outcome) {
  using Failure = platform::ProgramOutcome::Failure;
  std::vector<std::string> lines = {"unsuccessful attempt to call program  " + std::string(name),
                                    "value for DosError variable" + FormatInt(DosError(outcome), 3),
                                    "          DOSError = 2  if program has not been found",
                                    "          DOSError = 8  if there is no memory for run"};
  // The two numbers explained above need no more words; any other failure is told as it is.
  if (outcome.failure != Failure::kNotFound && outcome.failure != Failure::kNoMemory) {
    lines.push_back("          " + outcome.reason);
  }
  return lines;
}

// Never returns and deletes nothing itself. Callers rely on that: RunComputingProgram would
// otherwise go on to judge a program that never started.
void CleanUpAndHalt(std::vector<std::string> message, int code) {
  throw DriverExit{code, std::move(message)};
}

std::span<const std::string_view> TemporaryFiles() {
  return kTemporaryFiles;
}

// Stops with an InputError at the first file that cannot be deleted, which leaves the names after
// it in the list untouched.
void DeleteTemporaryFiles() {
  for (std::string_view name : kTemporaryFiles) DeleteFileIfExists(name);
}

void DeleteFileIfExists(std::string_view name) {
  // Searches again after each removal until nothing answers to the name. The throw on an error
  // also ends the loop, since a file that stays would be found again and again.
  while (const std::optional<std::filesystem::path> path = FindFile(name)) {
    std::error_code error;
    std::filesystem::remove(*path, error);
    if (error) throw InputError(path->filename().string(), "cannot be deleted: " + error.message());
  }
}

// Changes only a to z; other bytes, among them those above 127, pass unchanged whatever the
// locale.
char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// One of the two fields is always 0: an extended key carries only its scan code, any other key
// only its character in upper case.
KeyPress Normalise(Key key) {
  if (key.IsExtended()) return {0, key.scan};
  return {UpperCase(static_cast<char>(key.character)), 0};
}

std::string TrimBlanks(std::string_view text) {
  // Only blanks are cut, not tabs, and a text of nothing but blanks becomes empty.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string RightAligned(std::string_view text, int width) {
  return FormatText(text, width);
}

// The result has exactly `width` characters: a longer text is cut on the right, a shorter one
// filled with blanks. The width must not be negative, as it is converted to an unsigned size.
std::string LeftAligned(std::string_view text, int width) {
  std::string out(text.substr(0, std::min<std::size_t>(text.size(), width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

// ---------------------------------------------------------------------------------------------

void Ui::Window(int left, int top, int right, int bottom) {
  screen().SetWindow(left, top, right, bottom);
}
void Ui::Clear() {
  screen().ClearWindow();
}
void Ui::GotoXY(int column, int row) {
  screen().GotoXY(column, row);
}
void Ui::Write(std::string_view text) {
  screen().Write(Printable(text));
}
void Ui::WriteLine(std::string_view text) {
  screen().Write(Printable(text));
  // The line end goes straight to the screen, because Printable would turn its two bytes into
  // question marks.
  screen().Write("\r\n");
}
void Ui::WriteAt(int column, int row, std::string_view text) {
  GotoXY(column, row);
  Write(text);
}
void Ui::TextColour(int c) {
  screen().SetTextColour(c);
}
void Ui::Background(int c) {
  screen().SetBackgroundColour(c);
}
int Ui::CurrentTextColour() const {
  return display_.Screen().TextColour();
}

void Ui::PanelColours() {
  TextColour(colour::kPanelText);
  Background(colour::kPanelBackground);
}

void Ui::HighlightColours() {
  TextColour(colour::kHighlightText);
  Background(colour::kHighlightBackground);
}

void Ui::DrawFrame() {
  // The frame is drawn in its own colour and the caller's text colour is put back at the end; the
  // background is left as it is.
  const int saved = CurrentTextColour();
  TextColour(colour::kFrame);
  const platform::TextWindow window = screen().Window();
  const int w = window.Width() - 1;
  const int h = window.Height() - 1;
  // The bottom-right corner is the window's last cell: writing it scrolls the window up, and the
  // inserted line at the top moves the contents back.
  GotoXY(w + 1, h + 1);
  screen().Write(std::string(1, static_cast<char>(188)));
  GotoXY(1, 1);
  screen().InsertLine();
  for (int row = 2; row <= h; ++row) {
    GotoXY(1, row);
    screen().Write(std::string(1, static_cast<char>(186)));
    GotoXY(w + 1, row);
    screen().Write(std::string(1, static_cast<char>(186)));
  }
  // The edges stop short of the corners. In a window of 20 by 10, w is 19 and h is 9, so the
  // bottom edge ends at column 19 and the last cell, 20 in row 10, is not written again, which
  // would scroll the finished frame.
  for (int column = 2; column <= w; ++column) {
    GotoXY(column, 1);
    screen().Write(std::string(1, static_cast<char>(205)));
    GotoXY(column, h + 1);
    screen().Write(std::string(1, static_cast<char>(205)));
  }
  GotoXY(1, 1);
  screen().Write(std::string(1, static_cast<char>(201)));
  GotoXY(1, h + 1);
  screen().Write(std::string(1, static_cast<char>(200)));
  GotoXY(w + 1, 1);
  screen().Write(std::string(1, static_cast<char>(187)));
  TextColour(saved);
}

// Leaves the window set to the box, so what is written next counts its columns and rows from the
// box's corner; TitlePanel relies on this.
void Ui::ClearBox(int left, int top, int right, int bottom, int background) {
  Window(left, top, right, bottom);
  Background(background);
  Clear();
}

void Ui::TitlePanel(int panel, std::string_view text, int text_colour, int column) {
  // The panels are 25 columns wide with one column between them: panel 1 takes columns 2 to 26,
  // panel 2 takes 28 to 52 and panel 3 takes 54 to 78.
  const int left = 2 + 26 * (panel - 1);
  ClearBox(left, 1, left + 24, 1, colour::kPanelBackground);
  TextColour(text_colour);
  WriteAt(column, 1, text);
}

void Ui::ClearScreen() {
  Background(colour::kBackground);
  // Undoes a smaller window left by ClearBox or Window; otherwise only that part would be cleared.
  WholeScreen();
  Clear();
  HideCursor();
}

void Ui::HideCursor() {
  display_.SetCursorShape(platform::CursorShape::kHidden);
}
void Ui::ShowBlockCursor() {
  display_.SetCursorShape(platform::CursorShape::kBlock);
}
void Ui::ShowNormalCursor() {
  display_.SetCursorShape(platform::CursorShape::kNormal);
}

// Brings the display up to date before waiting, so the user answers what was last drawn. Clicks of
// the right button are swallowed here, so the loops below see only keys and other clicks.
InputEvent Ui::WaitEvent() {
  display_.Refresh();
  for (;;) {
    InputEvent event = display_.ReadEvent();
    const CellClick* click = std::get_if<CellClick>(&event);
    if (click == nullptr || !click->right) return event;
  }
}

void Ui::WaitKeyOrClick() {
  display_.Refresh();
  display_.ReadEvent();  // a key, or a click of either button
  // Input still waiting is thrown away, so that it does not answer the next screen.
  display_.DiscardInput();
}

// Empties the input queue without waiting. F10, Esc, Q or X anywhere in it ends the driver through
// CleanUpAndHalt; otherwise the last key is returned, 0 for an extended key and a blank when there
// was none. Clicks are dropped.
char Ui::PollUserAbort() {
  char last = ' ';
  while (std::optional<InputEvent> event = display_.PollEvent()) {
    const Key* key = std::get_if<Key>(&*event);
    if (key == nullptr) continue;
    const KeyPress press = Normalise(*key);
    last = press.Extended() ? 0 : press.key;
    const bool stop = press.Extended()
                          ? press.scan == platform::scan::kF10
                          : (press.key == kEsc || press.key == 'Q' || press.key == 'X');
    if (stop) CleanUpAndHalt({" a process has been stoped by the User"});
  }
  return last;
}

bool Ui::JudgeOutcome(std::string_view name, const platform::ProgramOutcome& outcome) {
  using Kind = platform::ProgramOutcome::Kind;
  // Handles what was typed while the program ran before anything is asked; a key left in the queue
  // would answer the note below unseen.
  PollUserAbort();
  if (outcome.kind == Kind::kExited && outcome.code == 0) return true;
  // The program's own lines stay in the window; the note goes below them.
  std::string note = " " + std::string(name);
  note += outcome.kind == Kind::kSignalled
              ? " was stopped by signal " + std::to_string(outcome.code)
              : " ended with exit code " + std::to_string(outcome.code);
  TextColour(colour::kHighlightText);
  // Written straight to the screen because the note starts with a line end, which Ui::Write would
  // show as question marks.
  screen().Write("\r\n" + note + ";  any key to continue");
  WaitKeyOrClick();
  return false;
}

// For programs the driver cannot do without: a failed start ends the driver with the explanation,
// while a program that ran and failed gives false after the user has seen the note.
bool Ui::RunComputingProgram(std::string_view name) {
  const platform::ProgramOutcome outcome = display_.RunProgram(name);
  if (outcome.kind == platform::ProgramOutcome::Kind::kNotStarted) {
    CleanUpAndHalt(StartFailureMessage(name, outcome));
  }
  return JudgeOutcome(name, outcome);
}

// Keeps three results apart: nothing when the program did not start, false when it ran and failed,
// true when it ended with code 0. A caller that tests only whether a value is present would take a
// failed run for a good one.
std::optional<bool> Ui::RunOptionalProgram(std::string_view name) {
  const platform::ProgramOutcome outcome = display_.RunProgram(name);
  if (outcome.kind == platform::ProgramOutcome::Kind::kNotStarted) {
    PollUserAbort();
    return std::nullopt;
  }
  return JudgeOutcome(name, outcome);
}

// ---------------------------------------------------------------------------------------------

int MoveHighlight(int current, int count, int rows, Move move, bool wrap, int page) {
  // An empty list answers 1, so the result is at least 1 and need not be an item that exists.
  if (count < 1) return 1;
  if (rows <= 0) rows = count;
  current = std::clamp(current, 1, count);
  // Items run down the columns. With 10 items in rows of 4 there are 3 columns, and item 6 is in
  // column 1, row 1, both counted from 0; its column runs from item 5 to item 8.
  const int column = (current - 1) / rows;
  const int row = (current - 1) % rows;
  const int columns = (count - 1) / rows + 1;
  int next = current;
  switch (move) {
    case Move::kUp:
      next = current - 1;
      break;
    case Move::kDown:
      next = current + 1;
      break;
    case Move::kFirst:
      return 1;
    case Move::kLast:
      return count;
    case Move::kColumnTop:
      return column * rows + 1;
    case Move::kColumnBottom:
      return std::min(column * rows + rows, count);
    case Move::kNextColumn:
      return std::min(current + rows, count);
    case Move::kPreviousColumn:
      return std::max(current - rows, 1);
    case Move::kTabColumn:
      // Keeps the row and goes round from the last column to the first: of 10 items in rows of 4,
      // item 6 leads to 10 and 10 leads to 2. A place beyond the end of a short last column
      // becomes the last item.
      return std::min(((column + 1) % columns) * rows + row + 1, count);
    case Move::kPageUp:
      return std::max(current - page, 1);
    case Move::kPageDown:
      return std::min(current + page, count);
  }
  // Only Up and Down get this far, so wrapping concerns them alone; the other moves stop at the
  // ends.
  if (wrap) {
    if (next < 1) return count;
    if (next > count) return 1;
    return next;
  }
  return std::clamp(next, 1, count);
}

std::optional<char> TitleEscape(CellClick click) {
  // Both limits are exclusive: columns 53 to 77 of the top row act as Esc.
  if (click.row == 1 && click.column > 52 && click.column < 78) return kEsc;
  return std::nullopt;
}

// F10 and Alt-X become the character 'X', which ends a list only if its end_keys hold 'X', as
// those of RunVerticalMenu do.
std::optional<char> HaltKey(std::uint8_t scan) {
  if (scan == platform::scan::kF10 || scan == platform::scan::kAltX) return 'X';
  return std::nullopt;
}

namespace {

// Up and Down, which every list takes alike.
std::optional<Move> ArrowMove(std::uint8_t scan) {
  if (scan == platform::scan::kUp) return Move::kUp;
  if (scan == platform::scan::kDown) return Move::kDown;
  return std::nullopt;
}

// The moves of a one-column list: PgUp and PgDn to its ends.
std::optional<Move> DefaultMove(std::uint8_t scan) {
  if (scan == platform::scan::kPgUp) return Move::kFirst;
  if (scan == platform::scan::kPgDn) return Move::kLast;
  return ArrowMove(scan);
}

}  // namespace

// Differs from DefaultMove in PgUp and PgDn, which here go to the ends of the current column and
// not of the whole list.
std::optional<Move> GridMove(std::uint8_t scan) {
  switch (scan) {
    case platform::scan::kHome:
    case platform::scan::kCtrlPgUp:
      return Move::kFirst;
    case platform::scan::kEnd:
    case platform::scan::kCtrlPgDn:
      return Move::kLast;
    case platform::scan::kPgUp:
      return Move::kColumnTop;
    case platform::scan::kPgDn:
      return Move::kColumnBottom;
    case platform::scan::kRight:
      return Move::kNextColumn;
    case platform::scan::kLeft:
      return Move::kPreviousColumn;
    default:
      return ArrowMove(scan);
  }
}

// Tab arrives as a character and not as a scan code, so it cannot be part of GridMove; this has
// the form that ListSpec's plain_move is called with.
std::optional<Move> GridTab(char key) {
  if (key == kTab) return Move::kTabColumn;
  return std::nullopt;
}

void ItemColours(Ui& ui, bool highlighted) {
  if (highlighted) {
    ui.HighlightColours();
  } else {
    ui.PanelColours();
  }
}

void Message(Ui& ui, const std::vector<std::string>& lines) {
  ui.ClearScreen();
  ui.TextColour(7);
  ui.WriteAt(1, 2, "");
  int row = 2;
  for (const std::string& line : lines) ui.WriteAt(1, row++, line);
  ui.WaitKeyOrClick();
}

void ShowInputError(Ui& ui, const InputError& error) {
  Message(ui, {error.what(), " any key to continue"});
}

std::function<std::optional<int>(CellClick)> ColumnHits(int count, int first_row, int left,
                                                        int right) {
  // Copies its numbers, so the returned function may outlive this call. With first_row 5 a click
  // in row 7 is item 3; the columns `left` and `right` themselves do not count.
  return [=](CellClick click) -> std::optional<int> {
    const int item = click.row - first_row + 1;
    if (item >= 1 && item <= count && click.column > left && click.column < right) return item;
    return std::nullopt;
  };
}

ListResult RunList(Ui& ui, const ListSpec& shape) {
  // An empty list is run as if it had one item: the draw callback is still called for item 1, so
  // it must be able to take that.
  const int count = std::max(shape.count, 1);
  int current = (shape.start >= 1 && shape.start <= shape.count) ? shape.start : 1;
  for (int item = 1; item <= shape.count; ++item) shape.draw(item, false);
  shape.draw(current, true);
  if (shape.on_highlight) shape.on_highlight(current);

  // Redraws only the item left and the item reached. A move that ends where it began does nothing,
  // so on_highlight is not called again for the same item.
  auto go_to = [&](int next) {
    if (next == current) return;
    shape.draw(current, false);
    current = next;
    shape.draw(current, true);
    if (shape.on_highlight) shape.on_highlight(current);
  };
  // A character (from a key or a click) either ends the list or moves.
  auto act = [&](char c) -> bool {
    // Changes only the local copy, so the loop still holds 'Q' and turns it into Esc itself before
    // returning.
    if (c == 'Q') c = kEsc;
    if (c == kEnter || c == kEsc || (c != 0 && shape.end_keys.find(c) != std::string::npos)) {
      return true;
    }
    if (shape.plain_move) {
      if (std::optional<Move> m = shape.plain_move(c)) {
        go_to(MoveHighlight(current, count, shape.rows, *m, shape.wrap));
      }
    }
    return false;
  };

  while (true) {
    const InputEvent event = ui.WaitEvent();
    char ended = 0;
    if (const CellClick* click = std::get_if<CellClick>(&event)) {
      std::optional<int> item = shape.item_at ? shape.item_at(*click) : std::nullopt;
      if (item) {
        // A first click on an item moves the highlight there, and a second one on the same item
        // chooses it as Enter would.
        if (*item == current) {
          ended = kEnter;
        } else {
          go_to(*item);
        }
      } else if (shape.click_key) {
        if (std::optional<char> c = shape.click_key(*click); c && act(*c)) ended = *c;
      }
    } else {
      const KeyPress press = Normalise(std::get<Key>(event));
      if (press.Extended()) {
        // An extended key is offered to extended_key first, then to extended_jump, and last to the
        // moves. A key that extended_key answers goes no further, even if its character neither
        // ends the list nor moves.
        if (shape.extended_key) {
          if (std::optional<char> c = shape.extended_key(press.scan)) {
            if (act(*c)) ended = *c;
            if (ended == 0) continue;
          }
        }
        if (ended == 0 && shape.extended_jump) {
          if (std::optional<int> target = shape.extended_jump(press.scan, current)) {
            go_to(std::clamp(*target, 1, count));
            continue;
          }
        }
        if (ended == 0) {
          // A list's own extended_move replaces DefaultMove altogether, so it has to handle Up and
          // Down itself, as GridMove does.
          const std::optional<Move> m =
              shape.extended_move ? shape.extended_move(press.scan) : DefaultMove(press.scan);
          if (m) go_to(MoveHighlight(current, count, shape.rows, *m, shape.wrap));
        }
      } else if (act(press.key)) {
        ended = press.key;
      }
    }
    if (ended != 0) {
      if (ended == 'Q') ended = kEsc;
      return {ended, current};
    }
  }
}

// Works in the window and colours that are current when it is called, so the caller sets both
// first. The items must not be empty, because RunList draws item 1 in any case.
MenuResult RunVerticalMenu(Ui& ui, std::span<const std::string> items, int start_item) {
  const int n = static_cast<int>(items.size());
  const platform::TextWindow window = ui.screen().Window();
  const int panel_text = ui.screen().TextColour();
  const int panel_background = ui.screen().BackgroundColour();
  ListSpec shape;
  shape.count = n;
  shape.start = start_item;
  shape.draw = [&](int item, bool highlighted) {
    if (highlighted) {
      ui.HighlightColours();
    } else {
      ui.TextColour(panel_text);
      ui.Background(panel_background);
    }
    // Filled to 20 characters, so that the highlight bar has the same length on every item.
    ui.WriteAt(3, item + 1, LeftAligned(items[static_cast<std::size_t>(item - 1)], 20));
    ui.GotoXY(3, item + 1);
  };
  shape.item_at = [&](CellClick click) -> std::optional<int> {
    if (click.column > window.left && click.column < window.right && click.row > window.top &&
        click.row < window.bottom) {
      // Clicks come in screen rows, while items are written from row 2 of the window: with the
      // window's top at row 5, item 1 is on row 6.
      const int item = click.row - window.top;
      if (item >= 1 && item <= n) return item;
    }
    return std::nullopt;
  };
  shape.click_key = TitleEscape;
  shape.extended_key = HaltKey;
  shape.end_keys = "X";
  const ListResult result = RunList(ui, shape);
  // The colours are restored and the input emptied before the key is looked at, so this also holds
  // when 'X' throws.
  ui.TextColour(panel_text);
  ui.Background(panel_background);
  ui.DiscardInput();
  if (result.key == 'X') CleanUpAndHalt();
  if (result.key == kEsc) return {std::nullopt};
  return {result.item};
}

// ---------------------------------------------------------------------------------------------

PageSpan PageFor(int current, int count, int page, PageSpan shown) {
  // The page stays as long as the current item is on it, so moving within a page does not shift
  // the lines. A span whose first item is below 1 counts as no page yet.
  if (shown.first <= current && current <= shown.last && shown.first >= 1) return shown;
  PageSpan span;
  // The last page is filled up from the items before it: with 45 items and 20 a page, item 25
  // shows 21 to 40, but item 41 shows 26 to 45 and not 41 to 45. The page size must be above 0, as
  // it is a divisor.
  span.last = std::min(page * ((current - 1) / page) + page, count);
  span.first = span.last <= page ? 1 : span.last - page + 1;
  return span;
}

PagerResult RunPager(Ui& ui, const PagerSpec& shape) {
  // Read once, so an action can move within the list but cannot make it longer for this run.
  const int count = std::max(shape.count, 1);
  int current = std::clamp(shape.start, 1, count);
  PageSpan shown;
  while (true) {
    shown = shape.page_for ? shape.page_for(current, shown)
                           : PageFor(current, count, shape.page, shown);
    // The whole page is drawn again for every event, even one that changed nothing.
    shape.draw_page(shown.first, shown.last, current);
    const InputEvent event = ui.WaitEvent();
    // A blank stands for nothing to do: it neither ends the pager nor reaches the action.
    char key = ' ';
    if (const CellClick* click = std::get_if<CellClick>(&event)) {
      if (shape.click) {
        const PagerSpec::ClickAnswer answer = shape.click(*click, shown.first, shown.last, current);
        if (answer.current) current = std::clamp(*answer.current, 1, count);
        key = answer.key;
      }
    } else {
      const KeyPress press = Normalise(std::get<Key>(event));
      // The screen's own key map sees each key first and can take over even the arrows; a key it
      // answers skips the built-in moves.
      std::optional<char> mapped = shape.key_map ? shape.key_map(press) : std::nullopt;
      if (mapped) {
        key = *mapped;
      } else if (press.Extended()) {
        switch (press.scan) {
          case platform::scan::kUp:
            --current;
            break;
          case platform::scan::kDown:
            ++current;
            break;
          case platform::scan::kPgUp:
            current = current <= shape.page ? 1 : current - shape.page;
            break;
          case platform::scan::kPgDn:
            current += shape.page;
            break;
          case platform::scan::kHome:
          case platform::scan::kCtrlPgUp:
            current = 1;
            break;
          case platform::scan::kEnd:
          case platform::scan::kCtrlPgDn:
            current = count;
            break;
          default:
            break;
        }
        // Brings the steps above back into the list: Up on item 1 and Down on the last item stay
        // where they are, with no wrapping.
        current = std::clamp(current, 1, count);
      } else {
        key = press.key;
      }
    }
    if (key == 'Q') key = kEsc;
    if (key == kEnter || key == kEsc ||
        (key != ' ' && shape.end_keys.find(key) != std::string::npos)) {
      return {key, current};
    }
    // A key that does not end the pager goes to the action, which returns the item to stand on;
    // the clamp keeps that within the list.
    if (key != ' ' && shape.action) current = std::clamp(shape.action(key, current), 1, count);
  }
}

}  // namespace zelmor::driver
