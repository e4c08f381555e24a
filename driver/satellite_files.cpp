/*
 * Finds the satellites of the working directory, lets the operator choose or erase one, and works
 * out from its files which state the driver goes on in. SelectWorkingSatellite leads: it lists the
 * theory data files, runs the chooser, records the chosen code, then gathers file stamps and
 * derives the state from them. That recorded code is what later calls read back to load the
 * elements or to find the laser target. The lookups at the end read the magnitude table afresh on
 * each call and fall back to fixed values when it has no answer.
 */
#include "driver/satellite_files.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/satellite_number.h"
#include "common/time.h"
#include "driver/kit/screen_kit.h"
#include "driver/session.h"

namespace zelmor::driver {
namespace {

// An integer of a piece of text after its leading blanks; anything else in it gives nothing.
std::optional<long> StrictInteger(std::string_view text) {
  // Blanks are allowed in front only: "  -12" gives -12, while "12 " gives nothing.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') i = 1;
  // A sign with no digit after it is not a number.
  if (i >= text.size()) return std::nullopt;
  long value = 0;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
    value = value * 10 + (text[k] - '0');
    // The largest value taken is 1000000000; 1000000001 gives nothing.
    if (value > 1'000'000'000L) return std::nullopt;
  }
  return text[0] == '-' ? -value : value;
}

// Empty when the file is not found and also when its stamp cannot be had, so callers treat the two
// alike.
std::optional<platform::FileStamp> StampOf(std::string_view name) {
  const std::optional<std::filesystem::path> path = FindFile(name);
  if (!path) return std::nullopt;
  return platform::FileTimeStamp(*path);
}

double InclinationDegrees(double a, double b) {
  const double angle = std::atan(std::fabs(a / b)) * kDegreesPerRadian;
  if (b > 0.0) return angle;
  if (b < 0.0) return 180.0 - angle;
  return 90.0;
}

}  // namespace

std::string ReadSatelliteCode() {
  if (!FileExists("SatNumF.in")) return "Init";
  try {
    return ReadSatelliteNumber(0).code;
  } catch (const InputError&) {
    return "Init";  // only the highlight of the chooser depends on it; the driver rewrites it
  }
}

bool IsTheoryDataFileName(std::string_view name) {
  // The length holds the code to four characters, as the `substr(4, 4)` in `ListSatellites`
  // expects.
  return name.size() == 12 && platform::MatchesPattern("Zlmr????.Sao", name);
}

std::vector<SatelliteEntry> ListSatellites() {
  std::vector<SatelliteEntry> entries;
  for (const std::string& name : platform::ListFiles("Zlmr????.Sao")) {
    if (!IsTheoryDataFileName(name)) continue;
    const std::optional<std::string> bytes = ReadFileBytes(name);
    // A file that can be listed but not read is passed over, as a damaged one is.
    if (!bytes) continue;
    const TextFile file = TextFile::FromBytes(name, *bytes);
    try {
      // Parsed as a test alone: the result is dropped, and what matters is whether it throws.
      ParseTheoryDataFile(file);
    } catch (const InputError&) {
      continue;  // a damaged file is not offered; the others still are
    }
    SatelliteEntry entry;
    entry.file_name = name;
    entry.code = name.substr(4, 4);
    entry.title = file.lines.empty() ? std::string() : file.lines[0].substr(0, 20);
    // A file without a stamp is still listed, with a default one.
    entry.stamp = platform::FileTimeStamp(name).value_or(platform::FileStamp{});
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::string> SatelliteFileNames(std::string_view code) {
  return {SatelliteFileName("SApp", code, ".xyz"), SatelliteFileName("SObs", code, ".sap"),
          SatelliteFileName("STPr", code, ".seq"), SatelliteFileName("STPr", code, ".sat"),
          SatelliteFileName("SThr", code, ".seq"), SatelliteFileName("SThr", code, ".sat"),
          SatelliteFileName("Zlmr", code, ".Sao")};
}

void DeleteSatelliteFiles(std::string_view code) {
  for (const std::string& name : SatelliteFileNames(code)) DeleteFileIfExists(name);
}

SatelliteFileFacts GatherFileFacts(std::string_view code) {
  SatelliteFileFacts facts;
  facts.theory_data = StampOf(SatelliteFileName("Zlmr", code, ".Sao"));
  if (facts.theory_data) {
    try {
      const std::optional<TheoryDataFile> data = ReadTheoryDataFile(code);
      // If the file went away after its stamp was taken, `data` is empty and the flag stays false.
      facts.improved = data && data->improved.has_value();
    } catch (const InputError&) {
      facts.improved = true;  // unreadable: not taken for a complete theory
    }
  }
  facts.term_sequence = StampOf(SatelliteFileName("SThr", code, ".seq"));
  facts.term_table = FileExists(SatelliteFileName("SThr", code, ".sat"));
  facts.pressure_terms = FileExists(SatelliteFileName("StPr", code, ".seq"));
  facts.approximation = StampOf(SatelliteFileName("SApp", code, ".xyz"));
  return facts;
}

DerivedState DeriveState(const SatelliteFileFacts& facts) {
  DerivedState out;
  // Without a theory data file the defaults stand: no satellite, and no approximation marked for
  // deletion even if one exists.
  if (!facts.theory_data) return out;
  // Both term files are needed; one alone counts as no theory. This also guards the reads of
  // `term_sequence` below.
  const bool terms = facts.term_sequence && facts.term_table;
  if (!terms) {
    out.state = DriverState::kNoTheory;
  } else {
    // A rebuild removes the old term files before its theory data file replaces the old one
    // and writes the new terms after it, so term files beside a theory data file are of its
    // build; a theory data file newer than them has been rewritten since, by an improvement.
    const bool terms_newer = *facts.term_sequence > *facts.theory_data ||
                             (*facts.term_sequence == *facts.theory_data && !facts.improved);
    // Terms stamped 10:05 beside data of 10:00 give the six-item menu, and terms of 09:55 the
    // eight-item one. At equal stamps an improved set decides for eight items.
    out.state = terms_newer ? DriverState::kSixItemMenu : DriverState::kEightItemMenu;
    // Newer terms are not enough: without the pressure terms the theory still goes to the
    // eight-item menu.
    if (out.state == DriverState::kSixItemMenu && !facts.pressure_terms) {
      out.state = DriverState::kEightItemMenu;
    }
  }
  if (facts.approximation) {
    // A prognosis older than the theory, or than its last improvement, is of an old orbit; one of
    // the same stamp may be too, and is made again.
    out.stale_approximation = *facts.approximation <= *facts.theory_data ||
                              (terms && *facts.approximation <= *facts.term_sequence);
  }
  return out;
}

// The theory keeps its angles in radians, so perigee and node are turned into degrees, while mean
// anomaly and drift are divided by a full turn: an anomaly of pi becomes 0.5 revolutions. The mean
// motion needs no change. The inclination is rebuilt from its sine and cosine.
MeanElements ElementsOfTheory(const TheoryDataFile& data) {
  const TheoryParameters& p = data.improved ? data.improved->parameters : data.parameters;
  const TheoryElements& t = data.CurrentElements();
  MeanElements e;
  e.name = data.name;
  e.magnitude = data.magnitude;
  e.designator = data.designator;
  e.epoch_mjd = t.epoch_mjd;
  e.perigee = t.perigee * kDegreesPerRadian;
  e.node = t.node * kDegreesPerRadian;
  e.inclination = InclinationDegrees(p[parameter::kSinInclination], p[parameter::kCosInclination]);
  e.eccentricity = p[parameter::kEccentricity];
  e.mean_anomaly = t.mean_anomaly / kTwoPi;
  e.mean_motion = t.mean_motion;
  e.drift = t.drift / kTwoPi;
  return e;
}

void ReadTheoryElements(Session& session) {
  const std::string code = ReadSatelliteCode();
  const std::string name = SatelliteFileName("Zlmr", code, ".Sao");
  // The code and the observation file's name are set before the theory data is read, so they are
  // in place even if the read throws.
  session.code = code;
  session.observation_file = SatelliteFileName("SObs", code, ".sap");
  const std::optional<TheoryDataFile> data = ReadTheoryDataFile(code);
  if (!data) {
    CleanUpAndHalt({"there is no file with the initial theory data", "NumStr  ." + code + ".",
                    "StrInit ." + name + "."});
  }
  session.elements = ElementsOfTheory(*data);
}

// Items count from 1, so the entry at index 2 is item 3. An unknown code, such as "Init" with no
// file of that name, gives item 1.
int DefaultSatellite(const std::vector<SatelliteEntry>& entries, std::string_view code) {
  int item = 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].code == code) item = static_cast<int>(i) + 1;
  }
  return item;
}

std::string SatelliteDetail(const SatelliteEntry& entry) {
  const platform::LocalDateTime t = platform::ToLocalDateTime(entry.stamp);
  std::string text = "file : " + entry.file_name + "  date of creation : " + FormatInt(t.day, 2) +
                     "." + FormatInt(t.month, 2) + "." + FormatInt(t.year, 4) +
                     "  time :" + FormatInt(t.hour, 4) + "h" + FormatInt(t.minute, 3) + "m" +
                     FormatInt(t.second, 3) + "s";
  return text.substr(0, 72);
}

namespace {

/// The chooser's columns: `count` items (the satellites and " to another choice") in `columns`
/// columns of `rows`, in a box from `left` to `right`.
struct SatelliteGrid {
  int count = 0, columns = 0, rows = 0, left = 0, right = 0;
};

SatelliteGrid GridFor(int files) {
  SatelliteGrid g;
  // The extra item " to another choice" is added while there is room; with 39 satellites it is
  // left out, so the count never passes three columns of 13.
  g.count = files < kMostSatellites ? files + 1 : files;
  // For 20 files: 21 items, 20 / 13 + 1 = 2 columns, (21 + 1) / 2 = 11 rows, and a box from 39 -
  // 24 = 15 to 41 + 24 = 65. Each column is 24 wide and the box stays centred on column 40.
  g.columns = (g.count - 1) / 13 + 1;
  g.rows = (g.count + g.columns - 1) / g.columns;
  g.left = 39 - 12 * g.columns;
  g.right = 41 + 12 * g.columns;
  return g;
}

/// The chooser's titles, its help line, the note of the satellites not shown and the empty box.
void ShowSatelliteChooser(Ui& ui, const SatelliteGrid& g, int not_shown) {
  ui.ClearScreen();
  ui.PanelColours();
  ui.TitlePanel(1, " choice of Satellite  ");
  ui.TitlePanel(3, " for Quit   Q or Esc  ");
  ui.TitlePanel(2, "to delete  E  or  F8", colour::kHighlightText);
  ui.ClearBox(2, 23, 78, 25, colour::kPanelBackground);
  ui.DrawFrame();
  ui.GotoXY(2, 2);
  const char* hints[] = {"if You wish to do another choice",
                         " please Press",
                         " Key",
                         " Esc",
                         " to",
                         " Exit",
                         " Keys",
                         " X",
                         " or",
                         " F10"};
  // Even pieces are plain words and odd ones the keys, so the order of `hints` decides which are
  // highlighted.
  for (int i = 0; i < 10; ++i) {
    ui.TextColour(i % 2 == 0 ? colour::kFrame : colour::kHighlightText);
    ui.Write(hints[i]);
  }
  if (not_shown > 0) {
    // The window goes back to the full screen so that row 22 is a screen row, between the details
    // box and the help box.
    ui.Window(1, 1, 80, 25);
    ui.TextColour(colour::kHighlightText);
    ui.WriteAt(
        3, 22,
        std::to_string(not_shown) + " more satellites are not shown: erase some to reach them");
  }
  ui.ClearBox(g.left, 3, g.right, g.rows + 4, colour::kPanelBackground);
  ui.PanelColours();
  ui.DrawFrame();
}

/// The list of the shown satellites, with the details of the highlighted one below it.
ListSpec SatelliteList(Ui& ui, const std::vector<SatelliteEntry>& entries, const SatelliteGrid& g,
                       int start) {
  const int files = static_cast<int>(entries.size());
  ListSpec shape;
  shape.count = g.count;
  shape.start = start;
  shape.rows = g.rows;
  // `ui` and `entries` are held by reference and must outlive the returned list; the grid is
  // copied.
  shape.draw = [&ui, &entries, g, files](int item, bool highlighted) {
    ui.Window(g.left, 3, g.right, g.rows + 4);
    ItemColours(ui, highlighted);
    // Items run down each column: with 11 rows, item 14 is column 2, row 3, written at window
    // column 27, row 4.
    const int column = (item - 1) / g.rows + 1;
    const int row = (item - 1) % g.rows + 1;
    const std::string text = item <= files ? entries[static_cast<std::size_t>(item - 1)].title
                                           : std::string(" to another choice");
    ui.WriteAt(24 * (column - 1) + 3, row + 1, RightAligned(text + " ", 22));
  };
  shape.on_highlight = [&ui, &entries, files](int item) {
    if (item <= files) {
      ui.ClearBox(2, 19, 78, 21, colour::kPanelBackground);
      ui.DrawFrame();
      ui.TextColour(colour::kFrame);
      ui.WriteAt(4, 2, SatelliteDetail(entries[static_cast<std::size_t>(item - 1)]));
    } else {
      // The last item has no file to describe, so the details box is wiped.
      ui.ClearBox(2, 19, 78, 21, colour::kBackground);
    }
  };
  // Undoes the layout of `draw`: in a box starting at column 15 with 11 rows, a click at column
  // 41, row 6 has offset 24, hence column 2, row 3 and item 14.
  shape.item_at = [g](CellClick click) -> std::optional<int> {
    const int row = click.row - 3;
    if (row < 1 || row > g.rows) return std::nullopt;
    const int offset = click.column - g.left - 2;  // window column 3 is offset 0
    if (offset < 0) return std::nullopt;
    const int column = offset / 24 + 1;
    // Texts are 22 wide in columns of 24; a click in the gap of two hits nothing.
    if (offset % 24 >= 22 || column > g.columns) return std::nullopt;
    const int item = (column - 1) * g.rows + row;
    // The last column may be short: 21 items in 2 by 11 leave place 22 empty.
    if (item > g.count) return std::nullopt;
    return item;
  };
  shape.click_key = [](CellClick click) -> std::optional<char> {
    if (click.row == 1 && click.column >= 55 && click.column <= 77) return kEsc;
    if (click.row == 1 && click.column >= 29 && click.column <= 51) return 'E';
    if (click.row == 24 && click.column >= 53 && click.column <= 77) return 'X';
    return std::nullopt;
  };
  shape.extended_key = [](std::uint8_t scan) -> std::optional<char> {
    if (scan == platform::scan::kF10) return 'X';
    if (scan == 0x42) return 'E';  // F8
    return std::nullopt;
  };
  shape.extended_move = GridMove;
  shape.plain_move = GridTab;
  // These keys end the list, and the click and function-key handlers above give the same letters,
  // so mouse and keyboard meet in one test in `ChooseSatelliteFile`.
  shape.end_keys = "EX";
  return shape;
}

}  // namespace

SatelliteChoice ChooseSatelliteFile(Ui& ui, const std::vector<SatelliteEntry>& listed,
                                    DriverState state) {
  // The screen holds the first `kMostSatellites`; the others are counted, so that none is lost
  // without a word.
  const std::vector<SatelliteEntry> entries(
      listed.begin(),
      listed.begin() +
          std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(listed.size()), kMostSatellites));
  const int not_shown = static_cast<int>(listed.size() - entries.size());
  const int files = static_cast<int>(entries.size());
  // A single satellite is taken at once, even when the state asks for the chooser.
  if (files == 1) return {SatelliteAnswer::kChosen, 0};
  const int start = DefaultSatellite(entries, ReadSatelliteCode());
  // Of the named states, `kChooser` (9) alone gets past this line. The item counts from 1 and the
  // answer's index from 0.
  if (static_cast<int>(state) <= 4) return {SatelliteAnswer::kChosen, start - 1};

  const SatelliteGrid grid = GridFor(files);
  ShowSatelliteChooser(ui, grid, not_shown);
  const ListResult result = RunList(ui, SatelliteList(ui, entries, grid, start));
  if (result.key == 'X') CleanUpAndHalt();
  // This comes before the test for 'E', so pressing E on " to another choice" erases nothing.
  if (result.key == kEsc || result.item > files) return {SatelliteAnswer::kNone, 0};
  ui.ClearBox(grid.left, 3, grid.right, grid.rows + 4, colour::kBackground);
  // The shown entries are the first ones of `listed`, so the index holds for the caller's longer
  // list too.
  return {result.key == 'E' ? SatelliteAnswer::kToErase : SatelliteAnswer::kChosen,
          result.item - 1};
}

DriverState SelectWorkingSatellite(Session& session, DriverState state) {
  while (true) {
    session.ui.HideCursor();
    // Cleared first, so that the early returns below do not leave the flag of an earlier
    // satellite.
    session.observation_file_present = false;
    const std::vector<SatelliteEntry> entries = ListSatellites();
    if (entries.empty()) return DriverState::kNoSatellite;
    const SatelliteChoice choice = ChooseSatelliteFile(session.ui, entries, state);
    if (choice.answer == SatelliteAnswer::kNone) return DriverState::kNoSatellite;
    const std::string code = entries[static_cast<std::size_t>(choice.index)].code;
    if (choice.answer == SatelliteAnswer::kToErase) {
      DeleteSatelliteFiles(code);
      // The directory is listed again after an erase. If one satellite remains it is taken without
      // a screen; if none does, the loop ends with `kNoSatellite`.
      continue;
    }
    // `ReadSatelliteCode` reads this record back, both for the next highlight and for
    // `ReadTheoryElements`.
    WriteSatelliteNumber({0, code});
    session.code = code;
    const DerivedState derived = DeriveState(GatherFileFacts(code));
    if (derived.stale_approximation) DeleteFileIfExists(SatelliteFileName("SApp", code, ".xyz"));
    // The full menu is on for `kNoTheory` as well as for the eight-item state.
    session.full_menu = derived.state != DriverState::kSixItemMenu;
    session.observation_file = SatelliteFileName("SObs", code, ".sap");
    session.observation_file_present = FileExists(session.observation_file);
    session.time_offsets = TimeOffsetTable::Read();
    return derived.state;
  }
}

std::vector<MagnitudeTableRow> ParseMagnitudeTable(const TextFile& file) {
  std::vector<MagnitudeTableRow> rows;
  for (std::size_t i = 1; i < file.lines.size(); ++i) {
    const std::string& line = file.lines[i];
    std::size_t k = line.find_first_not_of(' ');
    if (k == std::string::npos) continue;
    // The fixed field is counted from the end of the number, not from the start of the line, so
    // the number's width and indent do not matter.
    std::size_t end = k;
    if (line[end] == '+' || line[end] == '-') ++end;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    const std::optional<long> number = StrictInteger(line.substr(k, end - k));
    if (!number) continue;
    MagnitudeTableRow row;
    row.number = *number;
    const std::string field = end < line.size() ? line.substr(end, 48) : std::string();
    // The length test keeps `substr` within the field; a target that does not read becomes 0, and
    // the row is kept.
    if (field.size() >= 15) row.laser_target = StrictInteger(field.substr(8, 7)).value_or(0);
    if (end + 48 < line.size()) {
      const std::string rest = line.substr(end + 48);
      const auto a = rest.find_first_not_of(' ');
      if (a != std::string::npos) {
        const auto b = rest.find(' ', a);
        try {
          // With no blank after the magnitude, `b` is `npos` and the rest of the line is taken. A
          // value that throws leaves the magnitude empty without losing the row.
          row.magnitude = ParseRealField(rest.substr(a, b == std::string::npos ? b : b - a), 0);
        } catch (const FieldError&) {
        }
      }
    }
    rows.push_back(row);
  }
  return rows;
}

namespace {
std::vector<MagnitudeTableRow> MagnitudeTable() {
  const std::optional<TextFile> file = ReadTextFileIfExists("SatStdM.pgm");
  return file ? ParseMagnitudeTable(*file) : std::vector<MagnitudeTableRow>{};
}
}  // namespace

long LookupLaserTarget(long satellite_number) {
  long target = 0;
  for (const MagnitudeTableRow& row : MagnitudeTable()) {
    // The last row of a number wins, even if its target is 0.
    if (row.number == satellite_number) target = row.laser_target;
  }
  return target;
}

double LookupStandardMagnitude(long satellite_number) {
  double magnitude = 99.0;
  for (const MagnitudeTableRow& row : MagnitudeTable()) {
    // Rows without a magnitude are passed over, so an earlier value stands until a later row has
    // one of its own.
    if (row.number == satellite_number && row.magnitude) magnitude = *row.magnitude;
  }
  return magnitude;
}

long LaserTargetOfDesignator(std::string_view designator) {
  // Two digits of the year, three of the launch, one letter of the piece: 92070B is 9207002.
  if (designator.size() != 6) return 0;
  for (std::size_t i = 0; i < 5; ++i) {
    if (designator[i] < '0' || designator[i] > '9') return 0;
  }
  const char piece = designator[5];
  if (piece < 'A' || piece > 'Z') return 0;
  // Five checked digits make at most 99999, so `StrictInteger` has a value here. 76039A gives
  // 7603900 + 1 = 7603901.
  return *StrictInteger(designator.substr(0, 5)) * 100 + (piece - 'A' + 1);
}

long LaserTargetOfWorkingSatellite() {
  const std::string code = ReadSatelliteCode();
  const std::optional<long> number = StrictInteger(code);
  // The table goes first; a code that is no number, such as "Init", or a target of 0 leads on to
  // the designator.
  if (const long target = number ? LookupLaserTarget(*number) : 0; target != 0) return target;
  // A satellite taken from a two-line set is named in the normal points by its designator.
  std::optional<TheoryDataFile> data;
  try {
    data = ReadTheoryDataFile(code, MagnitudeField::kOptional);
  } catch (const InputError&) {
    // An unreadable theory data file counts as no target, and `NormalPointFileMatches` then
    // accepts whatever file it is given.
    return 0;
  }
  return data ? LaserTargetOfDesignator(data->designator) : 0;
}

bool NormalPointFileMatches(const TextFile& file, long target) {
  if (target == 0) return true;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    if (file.lines[i].substr(0, 5) != "99999") continue;
    // A marker on the last line has no header after it, so the file is refused.
    if (i + 1 >= file.lines.size()) return false;
    return StrictInteger(file.lines[i + 1].substr(0, 5)) == target;
  }
  return true;
}

}  // namespace zelmor::driver
