/*
 * Supplies the station for an ephemeris run: the station table is read, or made from one typed
 * station when the file does not exist, and the operator picks an entry from a list.
 * `ChooseStation` drives this through `ReadStationTable`, which hands a newly entered station to
 * `FormatStationLine` and reads the written file back, so both paths end in `ParseStationTable`.
 * The format and the parser must therefore change together. Typed coordinates pass the strict
 * `OnEarthSurface`, while table lines pass a coarser test on the distance from the Earth's centre.
 * A bad table line raises `InputError`, which `ChooseStation` shows and turns into a cancelled
 * outcome.
 */
#include "driver/ephemeris/stations.h"

#include <cmath>
#include <sstream>
#include <variant>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "driver/astro.h"
#include "driver/kit/screen_kit.h"
#include "driver/satellite_files.h"
#include "driver/session.h"

namespace zelmor::driver {
namespace {

constexpr const char* kStationFile = "StatAD.Pgm";

// One field of the entry, which is the current window: the default stands in it until the
// first key. Esc ends the driver; so does Q as the first key where `q_quits`.
std::string EntryField(Ui& ui, int column, int row, const std::string& shown,
                       const std::string& accepted, std::size_t most, bool q_quits) {
  ui.WriteAt(column, row, shown);
  ui.ShowBlockCursor();
  ui.GotoXY(column - 1, row);
  std::string text;
  bool first = true;
  while (true) {
    const InputEvent event = ui.WaitEvent();
    const Key* key = std::get_if<Key>(&event);
    if (key == nullptr) continue;
    // An extended key becomes 0, which is never added to the text but still counts as the first
    // key: an arrow followed by Enter returns an empty string, not the default.
    const char c = key->IsExtended() ? 0 : static_cast<char>(key->character);
    if (first) {
      ui.Clear();
      ui.GotoXY(column - 1, row);
      if (c == kEsc || (q_quits && UpperCase(c) == 'Q')) CleanUpAndHalt();
      // Only Enter as the very first key takes the default; after any other key the field starts
      // empty.
      if (c == kEnter) return shown;
      first = false;
    } else if (c == kEsc) {
      CleanUpAndHalt();
    }
    if (c == kEnter) return text;
    if (c != 0 && accepted.find(c) != std::string::npos) {
      text += c;
      ui.Write(std::string(1, c));
      // A full field ends without Enter, so the fourth digit of a station number moves straight on
      // to the coordinates.
      if (text.size() >= most) return text;
    }
  }
}

std::string CoordinateText(double v) {
  return FormatFixed(v, 16, 3);
}

// Asks for the number once, then for X, Y and Z until `OnEarthSurface` accepts them together. Each
// new round offers the default station's coordinates again, not those just typed. Esc in a field
// halts from within `EntryField`, before the caller has written a table.
Station EnterNewStation(Ui& ui) {
  const Station def = DefaultStation();
  Station station;
  ui.ClearScreen();
  ui.TitlePanel(1, " Number of Station ?");
  ui.TitlePanel(2, "Station Coordinates?");
  ui.TitlePanel(3, " for Quit   Q or Esc  ");
  ui.ClearBox(28, 3, 52, 7, colour::kPanelBackground);
  ui.ClearBox(54, 3, 78, 7, colour::kPanelBackground);
  ui.PanelColours();
  const char* labels[] = {"  X coord. in Metr", "  Y coord. in Metr", "  Z coord. in Metr"};
  for (int i = 0; i < 3; ++i) ui.WriteAt(2, i + 2, labels[i]);
  ui.ClearBox(2, 3, 26, 5, colour::kPanelBackground);
  ui.ClearBox(4, 4, 22, 4, colour::kHighlightBackground);
  ui.TextColour(colour::kHighlightText);
  std::string number = EntryField(ui, 10, 1, def.code, "0123456789", 4, true);
  std::optional<long> value;
  try {
    value = ParseIntField(number);
  } catch (const FieldError&) {
  }
  // A number that does not parse becomes 0, while `code` and `name` keep the text as typed.
  station.number = static_cast<int>(value.value_or(0));
  station.code = number;
  station.name = number;
  ui.TitlePanel(1, "  Station number  ");
  ui.ClearBox(4, 4, 22, 4, colour::kHighlightBackground);
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(10, 1, number);
  while (true) {
    double* coordinates[] = {&station.x, &station.y, &station.z};
    const double defaults[] = {def.x, def.y, def.z};
    for (int i = 0; i < 3; ++i) {
      ui.ClearBox(54, i + 4, 78, i + 4, colour::kHighlightBackground);
      ui.TextColour(colour::kHighlightText);
      ui.WriteAt(2, 1, labels[i]);
      ui.ClearBox(28, i + 4, 52, i + 4, colour::kHighlightBackground);
      ui.TextColour(colour::kHighlightText);
      const std::string text = EntryField(ui, 4, 1, TrimBlanks(CoordinateText(defaults[i])),
                                          "+-.0123456789Ee", 17, false);
      double v = 0.0;
      try {
        v = ParseRealField(text, 0);
      } catch (const FieldError&) {
        // An unreadable coordinate counts as 0 and is left to the surface check after the loop.
        // With X as 0 and the default Y and Z the place is about 4790 km from the Earth's centre,
        // so all three are asked for again.
        v = 0.0;
      }
      *coordinates[i] = v;
      ui.ClearBox(54, i + 4, 78, i + 4, colour::kPanelBackground);
      ui.PanelColours();
      ui.WriteAt(2, 1, labels[i]);
      ui.ClearBox(28, i + 4, 52, i + 4, colour::kPanelBackground);
      ui.PanelColours();
      ui.WriteAt(4, 1, CoordinateText(v));
    }
    if (OnEarthSurface(station.x, station.y, station.z)) break;
    // A station away from the Earth's surface would stay in the table for good: ask again.
    ui.ClearBox(2, 9, 78, 12, colour::kPanelBackground);
    ui.DrawFrame();
    ui.TextColour(colour::kHighlightText);
    ui.WriteAt(3, 2, "these coordinates are not on the Earth's surface; please enter them again");
    ui.WriteAt(3, 3, "taken are X, Y, Z in metres of a place -1 to 10 km above the ellipsoid");
  }
  ui.ClearScreen();
  ui.TitlePanel(1, "  choice of Station   ");
  ui.TitlePanel(3, "   Ephemeris  ");
  return station;
}

// A place of the table: within a few hundred kilometres of the Earth's surface, in metres or, as
// older tables have it, in kilometres.
bool OnEarthSurfaceInMetresOrKm(double x, double y, double z) {
  // Both bands are 300 km wide and cannot overlap, so metres and kilometres are told apart by size
  // alone. The default station, at about 6.367e6 m, falls in the first.
  const double r = std::sqrt(x * x + y * y + z * z);
  return (r > 6.2e6 && r < 6.5e6) || (r > 6.2e3 && r < 6.5e3);
}

}  // namespace

std::vector<Station> ParseStationTable(const TextFile& file) {
  std::vector<Station> stations;
  for (std::size_t i = 1; i < file.lines.size(); ++i) {
    const std::string& line = file.lines[i];
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    const int line_number = static_cast<int>(i) + 1;
    std::istringstream in(line);
    std::string words[5];
    for (std::string& w : words) {
      if (!(in >> w)) throw InputError(file.name, line_number, "a station line needs five numbers");
    }
    Station s;
    try {
      s.number = static_cast<int>(ParseIntField(words[0]));
      s.x = ParseRealField(words[1], 0);
      s.y = ParseRealField(words[2], 0);
      s.z = ParseRealField(words[3], 0);
      // The fifth number must read as an integer, but its value is not kept.
      ParseIntField(words[4]);
    } catch (const FieldError& e) {
      throw InputError(file.name, line_number, e.what());
    }
    // The tables and their headers carry the station's number in four columns.
    if (s.number < 0 || s.number > 9999) {
      throw InputError(file.name, line_number, "the station number has more than four digits");
    }
    if (!OnEarthSurfaceInMetresOrKm(s.x, s.y, s.z)) {
      throw InputError(file.name, line_number, "the station does not lie on the Earth's surface");
    }
    // `tellg` gives -1 when the fifth number ends the line, because reading it reached the end of
    // the stream; the name is then twelve blanks.
    const std::streamoff after = in.tellg();
    std::string rest = after >= 0 ? line.substr(static_cast<std::size_t>(after)) : std::string();
    // Twelve columns take in the two blanks and the ten-column name that `FormatStationLine` puts
    // after its fifth number, and leave its closing zeros out.
    rest.resize(12, ' ');
    s.name = rest.substr(0, 12);
    s.code = FormatInt(s.number, 4);
    if (static_cast<int>(stations.size()) < kMostStations) {
      stations.push_back(s);
    } else {
      // Once the list is full, each further valid line replaces the last entry, so the list ends
      // with the last station of the file.
      stations.back() = s;
    }
  }
  return stations;
}

// The number, the three coordinates and the 0 are the five blank-separated words that
// `ParseStationTable` requires. `code` is not written; the parser makes it again from the number.
std::string FormatStationLine(const Station& s) {
  return FormatInt(s.number, 7) + FormatFixed(s.x, 20, 3) + FormatFixed(s.y, 20, 3) +
         FormatFixed(s.z, 20, 3) + " 0  " + FormatText(s.name, 10) + "   0  0  0";
}

Station DefaultStation() {
  // The laser station at Graz-Lustbuehel.
  Station s;
  s.number = 7839;
  s.code = "7839";
  s.name = "7839";
  s.x = 4194426.0;
  s.y = 1162694.0;
  s.z = 4647247.0;
  return s;
}

bool OnEarthSurface(double x, double y, double z) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
  // The default station in kilometres has a distance of about 4353 from the axis and is refused
  // here. Places within 10 km of a pole are refused as well.
  if (std::hypot(x, y) < 10000.0) return false;  // on the axis, or given in km
  const Geodetic g = CartesianToGeodetic(x, y, z);
  return g.height > -1000.0 && g.height < 10000.0;
}

std::vector<Station> ReadStationTable(Ui& ui) {
  if (const std::optional<TextFile> file = ReadTextFileIfExists(kStationFile)) {
    return ParseStationTable(*file);
  }
  const Station station = EnterNewStation(ui);
  TextWriter out;
  out.Line("  station coordinates in metr");
  out.Line(FormatStationLine(station));
  out.Commit(kStationFile);
  // Reading the file back gives the new station the same padded name and code as in later runs.
  return ParseStationTable(ReadTextFile(kStationFile));
}

StationChoice ChooseStation(Session& session) {
  Ui& ui = session.ui;
  std::vector<Station> stations;
  try {
    stations = ReadStationTable(ui);
  } catch (const InputError& error) {
    // A damaged table is the operator's to mend; the driver goes back to its menu.
    ShowInputError(ui, error);
    return {Outcome::kCancelled, {}};
  }
  ui.ClearScreen();
  ReadTheoryElements(session);
  ui.TitlePanel(1, "  choice of Station   ", colour::kHighlightText);
  ui.TitlePanel(2, "   Ephemeris  ", colour::kHighlightText);
  ui.TitlePanel(3, " for Quit   Q or Esc  ", colour::kHighlightText);
  const int count = static_cast<int>(stations.size());
  const int shown = std::max(count, 1);
  // A table of its header only gets a box of one row for the note.
  ui.ClearBox(2, 3, 26, shown + 4, colour::kPanelBackground);
  ui.PanelColours();
  ui.DrawFrame();
  if (count == 0) {
    ui.WriteAt(3, 2, "StatAD.Pgm: no station");
    ui.WaitKeyOrClick();
    return {Outcome::kCancelled, {}};
  }
  ListSpec shape;
  shape.count = count;
  shape.draw = [&](int item, bool highlighted) {
    ui.Window(2, 3, 26, count + 4);
    ItemColours(ui, highlighted);
    const Station& s = stations[static_cast<std::size_t>(item - 1)];
    // Item 1 stands in row 2 of a window that begins at screen row 3, thus in screen row 4, the
    // row given to `ColumnHits` below. Moving the list means changing both.
    ui.WriteAt(3, item + 1, s.code + " " + RightAligned(s.name, 15));
  };
  shape.item_at = ColumnHits(count, 4, 2, 24);
  shape.click_key = TitleEscape;
  shape.extended_key = HaltKey;
  shape.end_keys = "X";
  const ListResult result = RunList(ui, shape);
  // Input still waiting is dropped so that it does not answer the next dialogue.
  ui.DiscardInput();
  if (result.key == 'X') return {Outcome::kQuit, {}};
  if (result.key != kEnter) return {Outcome::kCancelled, {}};
  const Station& s = stations[static_cast<std::size_t>(result.item - 1)];
  session.chosen_station_name = s.name;
  return {Outcome::kDone, s};
}

}  // namespace zelmor::driver
