/*
 * Runs the text-mode dialogues in which the operator picks a satellite, a two-line file, a
 * two-line set or an initial vector file, or types a new set of elements. Each chooser fills a
 * ListSpec or PagerSpec with callbacks for drawing, clicks and keys, hands it to RunList or
 * RunPager, and turns the result into an item, or nothing when it was left without Enter. Items
 * and sets are numbered from 1 and the vectors behind them from 0. Drawing positions are relative
 * to the window opened last, so the order of the box and window calls matters.
 */
#include "driver/elements/catalogue_chooser.h"

#include <algorithm>
#include <variant>

#include "common/fields.h"
#include "common/files.h"
#include "driver/elements/catalogue_scan.h"
#include "driver/elements/draconic.h"
#include "driver/elements/initial_vectors.h"
#include "driver/kit/screen_kit.h"

namespace zelmor::driver {
namespace {

constexpr int kGreyOnBlue = 0x17;
constexpr int kYellowOnGreen = 0x2E;

// The low four bits are the text colour and the rest the background: 0x2E gives text 14 on
// background 2.
void Attribute(Ui& ui, int attribute) {
  ui.TextColour(attribute & 0x0F);
  ui.Background(attribute >> 4);
}

// The values and their labels go into two separate boxes row by row, so item k of both stands on
// the same line. The label box is left as the current window, and a list that draws afterwards has
// to select its own window again.
void ShowValues(Ui& ui, ElementFormat format, const CatalogueEntry& entry) {
  ui.ClearBox(28, 3, 52, 12, colour::kPanelBackground);
  ui.PanelColours();
  for (int k = 0; k < 8; ++k) {
    ui.WriteAt(3, k + 2, RightAligned(entry.values[static_cast<std::size_t>(k)], 20));
  }
  ui.ClearBox(54, 3, 78, 12, colour::kPanelBackground);
  ui.PanelColours();
  const ValueTexts& labels = FormatValueLabels(format);
  for (int k = 0; k < 8; ++k) ui.WriteAt(3, k + 2, labels[static_cast<std::size_t>(k)]);
}

// A key or a click of the entry fields: a click on the title panel's "Esc" is Esc, any other
// click Enter.
KeyPress ReadEntryKey(Ui& ui) {
  const InputEvent event = ui.WaitEvent();
  if (const CellClick* click = std::get_if<CellClick>(&event)) {
    if (click->row == 1 && click->column >= 66 && click->column <= 77) return {kEsc, 0};
    return {kEnter, 0};
  }
  const Key key = std::get<Key>(event);
  // An extended key comes back with key 0 and its scan code, and ReadField ignores it because it
  // takes no key 0 as a character.
  if (key.IsExtended()) return {0, key.scan};
  return {static_cast<char>(key.character), 0};
}

bool NameCharacter(char c) {
  return c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Only single characters are screened here, so a text such as "1-2" can still be typed;
// ValueTextFault judges the whole value afterwards.
bool ValueCharacter(char c) {
  return c == ' ' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' ||
         c == 'e';
}

// One field: the example stands in it until the first key; Enter first takes the example.
std::optional<std::string> ReadField(Ui& ui, int column, int row, const std::string& example,
                                     bool (*accepted)(char)) {
  // The caller has to open the field's box last, because the example, the clearing and the typed
  // characters all go to the current window.
  ui.WriteAt(column + 1, row, example);
  ui.GotoXY(column, row);
  KeyPress k = ReadEntryKey(ui);
  if (k.key == kEsc) return std::nullopt;
  ui.Clear();  // the field is the current window
  ui.GotoXY(column, row);
  // Typed text begins with a blank, while Enter takes the example as it stands. A first key that
  // is not accepted still removes the example, and Enter after it returns just the blank.
  std::string text = k.key == kEnter ? example : " ";
  int count = 0;
  if (k.key != kEnter) {
    if (k.key != 0 && accepted(k.key)) {
      text += k.key;
      ui.Write(std::string(1, k.key));
      count = 1;
    }
    while (true) {
      k = ReadEntryKey(ui);
      if (k.key == kEsc) return std::nullopt;
      if (k.key == kEnter) break;
      if (k.key != 0 && accepted(k.key)) {
        text += k.key;
        ui.Write(std::string(1, k.key));
        // The thirteenth accepted character ends the field without Enter.
        if (++count >= 13) break;
      }
    }
  }
  // Typed text has at most 14 characters with its leading blank, so this cut can only shorten an
  // example.
  return text.substr(0, 20);
}

}  // namespace

// Asks for the name and then the eight values in order. Esc in any field abandons the whole entry,
// and nothing is stored here: the caller writes the finished entry to the catalogue.
std::optional<CatalogueEntry> EnterNewSatellite(Ui& ui, ElementFormat format) {
  CatalogueEntry entry;
  ui.ClearScreen();
  ui.TitlePanel(1, " satellite name ?");
  ui.TitlePanel(2, FormatTitle(format));
  ui.TitlePanel(3, "      - fix      - Quit", colour::kPanelText, 2);
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(2, 1, "Enter");
  ui.WriteAt(13, 1, ", Esc");
  ui.ClearBox(28, 3, 52, 12, colour::kPanelBackground);
  ui.ClearBox(54, 3, 78, 12, colour::kPanelBackground);
  ui.PanelColours();
  const ValueTexts& labels = FormatValueLabels(format);
  for (int k = 0; k < 8; ++k) ui.WriteAt(2, k + 2, labels[static_cast<std::size_t>(k)]);
  ui.ClearBox(2, 3, 26, 5, colour::kPanelBackground);
  ui.ClearBox(4, 4, 22, 4, colour::kHighlightBackground);
  ui.TextColour(colour::kHighlightText);
  ui.ShowBlockCursor();
  const std::optional<std::string> name = ReadField(ui, 3, 1, "unknown", NameCharacter);
  if (!name) {
    ui.HideCursor();
    return std::nullopt;
  }
  entry.name = *name;
  ui.TitlePanel(1, "   satellite  ");
  ui.ClearBox(4, 4, 22, 4, colour::kPanelBackground);
  ui.PanelColours();
  ui.WriteAt(3, 1, entry.name);
  const ValueTexts& examples = FormatExampleValues(format);
  for (int k = 0; k < 8; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    while (true) {
      // Both boxes of the row are opened again on each attempt, since a refused value leaves the
      // message box as the current window. The value box comes second because ReadField works in
      // it.
      ui.ClearBox(54, k + 4, 78, k + 4, colour::kHighlightBackground);
      ui.TextColour(colour::kHighlightText);
      ui.WriteAt(2, 1, labels[i]);
      ui.ClearBox(28, k + 4, 52, k + 4, colour::kHighlightBackground);
      ui.TextColour(colour::kHighlightText);
      const std::optional<std::string> value = ReadField(ui, 3, 1, examples[i], ValueCharacter);
      if (!value) {
        ui.HideCursor();
        return std::nullopt;
      }
      // A value that is not taken is asked again, with what is taken.
      if (const std::optional<std::string> fault = ValueTextFault(format, k, *value)) {
        ui.ClearBox(2, 14, 78, 18, colour::kPanelBackground);
        ui.DrawFrame();
        ui.TextColour(colour::kHighlightText);
        ui.WriteAt(
            3, 2,
            "value " + std::to_string(k + 1) + " \"" + TrimBlanks(*value) + "\" is not taken:");
        ui.WriteAt(3, 3, *fault);
        ui.TextColour(colour::kPanelText);
        ui.WriteAt(3, 4, "please type it again");
        continue;
      }
      // An accepted value removes the message of an earlier refusal; with no message shown, this
      // only paints background.
      ui.ClearBox(2, 14, 78, 18, colour::kBackground);
      entry.values[i] = *value;
      break;
    }
    // The finished row goes back to panel colours, so the highlight marks only the row being asked
    // for.
    ui.ClearBox(54, k + 4, 78, k + 4, colour::kPanelBackground);
    ui.PanelColours();
    ui.WriteAt(2, 1, labels[i]);
    ui.ClearBox(28, k + 4, 52, k + 4, colour::kPanelBackground);
    ui.PanelColours();
    ui.WriteAt(4, 1, entry.values[i]);
  }
  ui.ClearScreen();
  ui.TitlePanel(1, " satellite ");
  ui.TitlePanel(2, FormatTitle(format));
  ui.TitlePanel(3, " for Quit   Q or Esc  ");
  return entry;
}

// Returns the number of the chosen satellite in `entries`, which grows by one when the operator
// enters a new set. The list has one more item than there are satellites, the last being "new
// elements", so an empty catalogue still offers something to choose.
std::optional<int> ChooseSatellite(Ui& ui, ElementFormat format,
                                   std::vector<CatalogueEntry>& entries,
                                   const std::string& catalogue_file) {
  const int satellites = static_cast<int>(entries.size());
  const int n = satellites + 1;
  CatalogueEntry fresh;
  fresh.name = "new elements";
  // Blank values let ShowValues treat "new elements" like any other entry.
  fresh.values.fill(" ");
  auto entry_of = [&](int item) -> const CatalogueEntry& {
    return item <= satellites ? entries[static_cast<std::size_t>(item - 1)] : fresh;
  };
  ui.ClearBox(2, 3, 26, n + 4, colour::kPanelBackground);
  ui.PanelColours();
  ui.DrawFrame();
  ListSpec shape;
  shape.count = n;
  shape.draw = [&](int item, bool highlighted) {
    // The window is selected for each item because showing the values moves it to another box.
    // Item 1 then lands on screen row 4.
    ui.Window(2, 3, 26, n + 4);
    ItemColours(ui, highlighted);
    ui.WriteAt(3, item + 1, RightAligned(entry_of(item).name, 20));
  };
  shape.on_highlight = [&](int item) {
    ShowValues(ui, format, entry_of(item));
    // The position is passed counted from 0; for "new elements" it equals entries.size(), one past
    // the last satellite.
    if (format == ElementFormat::kDraconic) ShowDraconicComparison(ui, entries, item - 1);
  };
  shape.item_at = ColumnHits(n, 4, 4, 24);
  shape.click_key = TitleEscape;
  // PgDn goes to the last satellite, not to "new elements".
  shape.extended_jump = [&](std::uint8_t scan, int) -> std::optional<int> {
    // With no satellites the maximum keeps the jump on item 1, which is then "new elements".
    if (scan == platform::scan::kPgDn) return std::max(satellites, 1);
    return std::nullopt;
  };
  const ListResult result = RunList(ui, shape);
  ui.ClearBox(2, 3, 26, n + 4, colour::kBackground);
  if (result.key != kEnter) return std::nullopt;
  if (result.item <= satellites) return result.item;
  const std::optional<CatalogueEntry> entry = EnterNewSatellite(ui, format);
  if (!entry) return std::nullopt;
  AppendCatalogueBlock(catalogue_file, *entry, format);
  // A draconic import can read KOCMOCDr.Elm, so a set added there is also available to later
  // imports.
  if (format == ElementFormat::kDraconic) AppendCatalogueBlock("KOCMOCDr.Elm", *entry, format);
  entries.push_back(*entry);
  // After the append the size is the number of the new entry: 6 when there were 5 satellites.
  return static_cast<int>(entries.size());
}

std::optional<std::string> ChooseTwoLineFile(Ui& ui, const std::vector<std::string>& files,
                                             const std::vector<SatelliteNameRecord>& names) {
  const int count = static_cast<int>(files.size());
  auto preview = [&](const std::string& file, int) {
    std::vector<std::string> lines;
    const std::optional<std::string> bytes = ReadFileBytes(file);
    if (!bytes) return lines;
    for (const TwoLineSet& set : ReadTwoLineSets(TextFile::FromBytes(file, *bytes), names)) {
      // The preview shrinks as the file list grows, and stops before a set that would not fit
      // whole. With 4 files there is room for 11 lines, so three sets show; from 12 files on the
      // limit stays at 3 lines, one set.
      if (static_cast<int>(lines.size()) + 3 > std::max(15 - count, 3)) break;
      // A set without a name gets an empty line, so each set takes three lines.
      lines.push_back(set.named ? set.name_line : std::string());
      lines.push_back(set.line1);
      lines.push_back(set.line2);
    }
    return lines;
  };
  return ChooseListedFile(ui, files, preview, false);
}

namespace {

/// The page keys around the pager of two-line sets.
void ShowSetPageLabels(Ui& ui) {
  // Rows 1 and 20 of this window are screen rows 6 and 25, the rows that SetPagerClick tests for
  // the page labels. Moving a label means changing the tests there too.
  ui.Window(2, 6, 78, 25);
  ui.Background(colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(37, 1, "PageUp");
  ui.WriteAt(73, 1, "Home");
  ui.WriteAt(36, 20, "PageDown");
  ui.WriteAt(74, 20, "End");
}

/// The counts above the pager: the sets, the current one and the search pattern.
void ShowSetCounts(Ui& ui, int count, int current, const std::string& pattern) {
  ui.ClearBox(2, 3, 78, 4, colour::kPanelBackground);
  ui.TextColour(7);
  ui.WriteAt(3, 1, "number  of set of the elements is" + FormatInt(count, 5));
  ui.TextColour(colour::kPanelText);
  ui.Write("   to Search press");
  ui.TextColour(colour::kHighlightText);
  ui.Write("  S , P or F7");
  ui.TextColour(7);
  ui.WriteAt(3, 2, "current number of the elements is" + FormatInt(current, 5));
  ui.TextColour(colour::kPanelText);
  ui.Write("   current pattern  ");
  // The pattern begins at column 62 of the window, where TypeSearchPattern overwrites it: 3 for
  // the start, 33 for the text, 5 for the number, 20 for the next text and 1 for the blank. A
  // change in the wording moves it.
  ui.HighlightColours();
  ui.Write(" " + RightAligned(pattern, 9) + " ");
}

/// A click on the pager of `count` sets showing the page from `first`: the right title panel,
/// the search, a set (chosen when it is the current one), the page labels.
PagerSpec::ClickAnswer SetPagerClick(CellClick c, int first, int current, int count) {
  // An answer that no branch fills is returned as constructed, for clicks outside the active
  // areas.
  PagerSpec::ClickAnswer a;
  if (c.row == 1 && c.column > 52 && c.column < 78) {
    a.key = kEsc;
  } else if (c.row == 3 && c.column > 44 && c.column < 73) {
    a.key = 'S';
  } else if (c.column > 3 && c.column < 73 && c.row > 6 && c.row < 25) {
    // A set takes three rows and the first begins at screen row 7, so with first = 7 a click on
    // row 12 gives 7 + 5 / 3 = 8. The minimum sends a click below the last set of a short page to
    // that set.
    const int set = std::min(first + (c.row - 7) / 3, count);
    if (set == current) a.key = kEnter;
    a.current = set;
  } else if (c.row == 6 && c.column > 3 && c.column < 73) {
    // Paging back stops at set 1: a page from 13 goes to 7, one from 4 to 1.
    a.current = first <= 6 ? 1 : first - 6;
  } else if (c.row == 25 && c.column > 3 && c.column < 73) {
    a.current = std::min(first + 6, count);
  } else if (c.row == 6 && c.column > 72 && c.column < 79) {
    a.current = 1;
  } else if (c.row == 25 && c.column > 72 && c.column < 79) {
    a.current = count;
  }
  return a;
}

/// A search pattern typed in place of the shown one: letters and digits, at most nine; empty
/// when none was typed before Enter, Esc or a click.
std::string TypeSearchPattern(Ui& ui, const std::string& shown) {
  ui.Window(2, 3, 78, 4);
  ui.HighlightColours();
  ui.WriteAt(62, 2, RightAligned(shown, 9) + " ");
  ui.GotoXY(62, 2);
  ui.ShowBlockCursor();
  std::string text;
  while (true) {
    const InputEvent event = ui.WaitEvent();
    // A click, Enter and Esc all end the typing and keep what was typed so far, so Esc does not
    // cancel the search.
    if (std::holds_alternative<CellClick>(event)) break;
    const KeyPress k = Normalise(std::get<Key>(event));
    if (k.key == kEnter || k.key == kEsc) break;
    if ((k.key >= '0' && k.key <= '9') || (k.key >= 'A' && k.key <= 'Z')) {
      text += k.key;
      // The ten cells are blanked first so that nothing of the longer, right-aligned old pattern
      // remains beside the new text.
      ui.WriteAt(62, 2, std::string(10, ' '));
      ui.WriteAt(62, 2, text);
      if (text.size() >= 9) break;
    }
  }
  ui.HideCursor();
  return text;
}

}  // namespace

// Returns the number of the set chosen with Enter, or nothing for any other way out. The pattern
// and the search position live as long as this call and are shared by the drawing and search
// callbacks.
std::optional<int> ChooseTwoLineSet(Ui& ui, const std::vector<TwoLineSet>& sets) {
  const int count = static_cast<int>(sets.size());
  std::string pattern = " ";
  int search_position = 0;
  ui.ClearBox(2, 6, 78, 25, colour::kPanelBackground);
  ShowSetPageLabels(ui);
  PagerSpec shape;
  shape.count = count;
  // Six sets of three lines fill window rows 2 to 19, just between the label rows 1 and 20.
  shape.page = 6;
  shape.draw_page = [&](int first, int last, int current) {
    ui.ClearBox(2, 6, 78, 25, colour::kPanelBackground);
    ShowSetPageLabels(ui);
    int row = 2;
    for (int k = first; k <= last; ++k) {
      const TwoLineSet& set = sets[static_cast<std::size_t>(k - 1)];
      Attribute(ui, k == current ? kYellowOnGreen : kGreyOnBlue);
      std::string name = set.name_line;
      // Names are padded or cut to 69 characters, so the colour of the current set covers an even
      // bar.
      name.resize(69, ' ');
      for (const std::string& line : {name, set.line1, set.line2}) {
        ui.WriteAt(3, row++, line.substr(0, 74));
      }
    }
    ShowSetCounts(ui, count, current, pattern);
  };
  shape.click = [count](CellClick c, int first, int, int current) {
    return SetPagerClick(c, first, current, count);
  };
  shape.key_map = [](KeyPress k) -> std::optional<char> {
    if (k.Extended()) {
      if (k.scan == 0x41) return 'S';  // F7
      return std::nullopt;
    }
    if (k.key == 'P') return 'S';
    return std::nullopt;
  };
  shape.action = [&](char key, int current) {
    if (key != 'S') return current;
    // A new pattern is searched for from the first set, the shown one from past the last found.
    const std::string text = TypeSearchPattern(ui, pattern);
    // Enter without typing keeps the old pattern and position, so repeated searches step through
    // the matches: after set 12, the next one starts past 12.
    if (!text.empty()) {
      pattern = text;
      search_position = 0;
    }
    const std::optional<int> found = FindSetByName(sets, pattern, search_position);
    // When nothing is found the pager goes to set 1 and the position returns to 0, so the next
    // search begins from the start again.
    search_position = found.value_or(0);
    return found.value_or(1);
  };
  const PagerResult result = RunPager(ui, shape);
  ui.ClearBox(2, 3, 78, 25, colour::kBackground);
  if (result.key != kEnter) return std::nullopt;
  return result.current;
}

std::optional<std::string> ChooseInitialVectorFile(Ui& ui, const std::vector<std::string>& files,
                                                   int& remembered) {
  const int count = static_cast<int>(files.size());
  // One column serves up to 13 files, two up to 26, and three any more; r is the number of rows,
  // rounded up. With 30 files there are 3 columns of 10 rows, and the box spans screen columns 13
  // to 67.
  const int m = std::min((count - 1) / 13 + 1, 3);
  const int r = (m + count - 1) / m;
  const int left = 37 - 8 * m;
  const int right = 43 + 8 * m;
  ui.ClearBox(left, 3, right, r + 4, colour::kPanelBackground);
  ui.PanelColours();
  ui.DrawFrame();
  ListSpec shape;
  shape.count = count;
  // A remembered file past the end of a shorter list starts the list from its first.
  shape.start = (remembered >= 1 && remembered <= count) ? remembered : 1;
  shape.rows = r;
  shape.draw = [&](int item, bool highlighted) {
    ui.Window(left, 3, right, r + 4);
    ItemColours(ui, highlighted);
    // Items run down the columns: with 10 rows, item 12 is in column 2, row 2.
    const int c = (item - 1) / r + 1;
    const int k = item - (c - 1) * r;
    // A name longer than its cell ends in ".." there and stands whole above the preview.
    const std::string& name = files[static_cast<std::size_t>(item - 1)];
    ui.WriteAt(16 * c - 13, k + 1,
               RightAligned((name.size() > 13 ? name.substr(0, 11) + ".." : name) + " ", 14));
  };
  shape.on_highlight = [&](int item) {
    // From 18 rows on, which takes 52 files, no room is left below the list and the preview is
    // omitted.
    if (r + 6 > 23) return;
    ui.ClearBox(2, r + 6, 78, 23, colour::kPanelBackground);
    ui.TextColour(colour::kHighlightText);
    const std::string& name = files[static_cast<std::size_t>(item - 1)];
    if (name.size() > 13) ui.WriteAt(1, 1, LeftAligned("file " + name, 76));
    const std::optional<std::string> bytes = ReadFileBytes(name);
    if (!bytes) return;
    const TextFile file = TextFile::FromBytes("", *bytes);
    int row = 2;
    bool started = false;
    for (const std::string& line : file.lines) {
      // Lines before the first "DSIDP" or initial vector line are skipped; from there on every
      // line is shown until the space runs out.
      if (!started) started = line.rfind("DSIDP", 0) == 0 || IsInitialVectorLine(1, line);
      if (!started) continue;
      if (row - 2 >= 16 - r) break;
      ui.WriteAt(1, row++, line.substr(0, 77));
    }
  };
  shape.item_at = [&](CellClick click) -> std::optional<int> {
    const int k = click.row - 3;
    if (k < 1 || k > r) return std::nullopt;
    for (int c = 1; c <= m; ++c) {
      // These bounds follow the cells drawn above, so a click in the gap between two columns
      // selects nothing.
      if (click.column > 16 * c - 13 + left && click.column < 16 * c + left) {
        const int item = (c - 1) * r + k;
        // The last column may be short; a click on an empty cell there falls through to no item.
        if (item <= count) return item;
      }
    }
    return std::nullopt;
  };
  shape.click_key = TitleEscape;
  shape.extended_key = [](std::uint8_t scan) -> std::optional<char> {
    // F10 is turned into 'X', which end_keys lets RunList return, so that CleanUpAndHalt is called
    // after the list has ended and not inside a callback.
    if (scan == platform::scan::kF10) return 'X';
    return std::nullopt;
  };
  shape.extended_move = GridMove;
  shape.plain_move = GridTab;
  shape.end_keys = "X";
  const ListResult result = RunList(ui, shape);
  if (result.key == 'X') CleanUpAndHalt();
  if (result.key != kEnter) return std::nullopt;
  // The choice is remembered only on Enter; leaving the list keeps the caller's earlier value.
  remembered = result.item;
  ui.ClearBox(left, 3, right, r + 4, colour::kBackground);
  if (r + 6 <= 23) ui.ClearBox(2, r + 6, 78, 23, colour::kBackground);
  return files[static_cast<std::size_t>(result.item - 1)];
}

}  // namespace zelmor::driver
