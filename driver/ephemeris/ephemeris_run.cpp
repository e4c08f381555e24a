#include "driver/ephemeris/ephemeris_run.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/earth_rotation.h"
#include "common/ephemeris_request.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/time.h"
#include "driver/astro.h"
#include "driver/ephemeris/ephemeris_dialogue.h"
#include "driver/ephemeris/stations.h"
#include "driver/kit/screen_kit.h"
#include "driver/kit/viewer.h"
#include "driver/satellite_files.h"
#include "driver/session.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/astronomy.h"
#include "ephemlib/run_notes.h"
#include "platform/file_services.h"

namespace zelmor::driver {
namespace {

struct Interval {
  CalendarDay start, end;
};

struct StepChoice {
  /// Done; cancelled back to the station chooser; quit to leave the program.
  Outcome outcome = Outcome::kDone;
  Interval interval;
  int step = 60;
  int altitude = 30;
  char visibility = 'D';
};

/// A date as it was typed in its field: the day and month in two digits each.
std::string DayText(const CalendarDay& d) {
  auto two = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  return "    " + two(d.day) + "  " + two(d.month) + "  " + FormatInt(d.year, 4);
}

/// The key of the date dialogue: a key in upper case (Esc as 'Q', F10 and Alt-X as 'X', Left and
/// Right as their scan codes), or a click on its help panel.
struct DateKey {
  char key = 0;
  std::uint8_t scan = 0;
};

DateKey ReadDateDialogKey(Ui& ui) {
  InputEvent event = ui.WaitEvent();
  if (auto* click = std::get_if<CellClick>(&event)) {
    if (click->column > 56 && click->column < 76) {
      if (click->row == 8) return {kEnter};
      if (click->row == 1 || click->row == 9) return {'Q'};
      if (click->row == 10) return {'X'};
    }
    return {'N'};
  }
  KeyPress press = Normalise(std::get<Key>(event));
  if (press.Extended()) {
    if (press.scan == platform::scan::kF10 || press.scan == platform::scan::kAltX) return {'X'};
    return {0, press.scan};
  }
  if (press.key == kEsc) return {'Q'};
  return {press.key};
}

/// The date dialogue's panels: the two field titles and the keys that act in them.
void ShowDateDialogue(Ui& ui) {
  ui.ClearBox(28, 3, 80, 25, colour::kBackground);
  ui.TitlePanel(3, " for Quit   Q or Esc  ", colour::kHighlightText);
  ui.TitlePanel(2, "   choice of interval", colour::kPanelText, 1);
  ui.ClearBox(28, 3, 52, 6, colour::kPanelBackground);
  ui.ClearBox(54, 3, 78, 11, colour::kPanelBackground);
  ui.TextColour(colour::kPanelText);
  ui.WriteAt(2, 2, "start Day Month Year");
  ui.WriteAt(2, 3, "  end Day Month Year");
  ui.WriteAt(2, 5, "   Key in active :");
  ui.WriteAt(2, 6, "  ENTER to fix Date");
  ui.WriteAt(2, 7, "  Q or Esc for Quit");
  ui.WriteAt(2, 8, "  X or F10 for eXit");
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(2, 6, "  ENTER");
  ui.WriteAt(2, 7, "  Q or Esc");
  ui.WriteAt(2, 8, "  X or F10");
  ui.ShowBlockCursor();
}

void LeaveDateDialogue(Ui& ui) {
  ui.ClearBox(28, 3, 52, 6, colour::kBackground);
  ui.ClearBox(54, 3, 78, 11, colour::kBackground);
  ui.HideCursor();
}

/// How the typing in one date field ended.
struct FieldEnd {
  Outcome outcome = Outcome::kDone;  ///< done: `day` is fixed; cancelled or quit: left
  bool restart = false;  ///< a start that is no calendar date: the dialogue begins again
  CalendarDay day;
  double mjd = 0.0;
};

/// The typing in date field 1 (the start) or 2 (the end), which offers `offered`; an end is
/// checked against the fixed `start`.
FieldEnd EnterDateField(Ui& ui, int field, double offered, double start) {
  DateField date(offered);
  static constexpr int kColumns[8] = {8, 9, 11, 12, 14, 15, 16, 17};
  auto show = [&] {
    ui.ClearBox(54, field + 3, 78, field + 3, colour::kHighlightBackground);
    ui.TextColour(colour::kHighlightText);
    ui.WriteAt(2, 1, field == 1 ? "start Day Month Year" : "  end Day Month Year");
    ui.ClearBox(28, field + 3, 52, field + 3, colour::kHighlightBackground);
    ui.TextColour(colour::kHighlightText);
    ui.WriteAt(4, 1, date.Text());
    ui.GotoXY(kColumns[date.Position()], 1);
  };
  show();
  while (true) {
    DateKey key = ReadDateDialogKey(ui);
    if (key.key == 'X' || (key.key == 'Q' && date.Position() == 0)) {
      return {key.key == 'X' ? Outcome::kQuit : Outcome::kCancelled, false, {}, 0.0};
    }
    if (key.key == 'Q') {
      date.Home();
    } else if (key.key == kEnter) {
      auto parts = date.Parts();
      std::optional<double> mjd =
          parts ? CheckCalendarDate(parts->day, parts->month, parts->year) : std::nullopt;
      if (field == 1) {
        if (!mjd) return {Outcome::kDone, true, {}, 0.0};
        ui.ClearBox(54, 4, 78, 4, colour::kPanelBackground);
        ui.TextColour(colour::kPanelText);
        ui.WriteAt(2, 1, "start Day Month Year");
        ui.ClearBox(28, 4, 52, 4, colour::kPanelBackground);
        ui.WriteAt(4, 1, date.Text());
        return {Outcome::kDone, false, *parts, *mjd};
      }
      if (!mjd) {
        date.Show(start + 7.1);
      } else if (auto corrected = CorrectedEnd(start, *mjd)) {
        date.Show(*corrected);
      } else {
        return {Outcome::kDone, false, *parts, *mjd};
      }
    } else if ((key.key == 0 && key.scan == platform::scan::kLeft) || key.key == 8) {
      date.Back();
    } else if (key.key == 0 && key.scan == platform::scan::kRight) {
      date.Right();
    } else if ((key.key >= '0' && key.key <= '9') || key.key == ' ') {
      date.Type(key.key);
    }
    if (auto completed = date.Completed()) {
      double shown = *completed;
      if (field == 2 && shown - start > 35.0) shown = start + 32.1;
      date.ClearCompleted();
      date.Show(shown);
    }
    show();
  }
}

struct IntervalChoice {
  Outcome outcome = Outcome::kDone;  ///< done, or cancelled or quit when the dialogue was left
  Interval interval;
};

/// The date dialogue: the start, then the end of the interval.
IntervalChoice EnterDateInterval(Session& s) {
  Ui& ui = s.ui;
  while (true) {
    ShowDateDialogue(ui);
    const double default_start = s.elements.epoch_mjd + 1.5;
    const FieldEnd first = EnterDateField(ui, 1, default_start, default_start);
    if (first.restart) continue;
    if (first.outcome != Outcome::kDone) {
      LeaveDateDialogue(ui);
      return {first.outcome, {}};
    }
    const FieldEnd second = EnterDateField(ui, 2, default_start + 7.1, first.mjd);
    LeaveDateDialogue(ui);
    if (second.outcome != Outcome::kDone) return {second.outcome, {}};
    return {Outcome::kDone, {first.day, second.day}};
  }
}

/// One question of the step dialogue: its title in title panel `panel`, its items at window
/// column 3 from row 2 of the panel's column (rows 3 to `bottom`), an item hit by a click strictly
/// between the column's first and `zone_right`; `start` highlighted first. Returns the key (Enter,
/// 'Q' or 'X') and the item; after Enter the pending input is dropped and the list cleared away.
ListResult PickList(Ui& ui, int panel, std::string_view title, int bottom, int zone_right,
                    const std::vector<std::string>& items, int start) {
  const int left = 2 + 26 * (panel - 1);
  const int right = left + 24;
  ui.TitlePanel(panel, title, colour::kPanelText, 1);
  ui.ClearBox(left, 3, right, bottom, colour::kPanelBackground);
  ListSpec shape;
  shape.count = static_cast<int>(items.size());
  shape.start = start;
  shape.draw = [&, left, right](int item, bool highlighted) {
    ui.Window(left, 3, right, 3 + static_cast<int>(items.size()) + 1);
    if (highlighted) {
      ui.HighlightColours();
    } else {
      ui.PanelColours();
    }
    ui.WriteAt(3, item + 1, items[static_cast<std::size_t>(item - 1)]);
    if (highlighted) ui.GotoXY(3, item + 1);
  };
  shape.item_at = ColumnHits(shape.count, 4, left + 1, zone_right);
  shape.click_key = [](CellClick c) -> std::optional<char> {
    if (c.row == 1 && c.column > 52 && c.column < 78) return 'Q';
    return std::nullopt;
  };
  shape.extended_key = [](std::uint8_t scan) -> std::optional<char> {
    if (scan == platform::scan::kF10 || scan == platform::scan::kAltX) return 'X';
    return std::nullopt;
  };
  shape.end_keys = "X";
  ListResult r = RunList(ui, shape);
  if (r.key == kEsc) r.key = 'Q';
  if (r.key == kEnter) {
    ui.DiscardInput();
    ui.ClearBox(left, 3, right, bottom, colour::kBackground);
  }
  return r;
}

void EphemerisPanel(Ui& ui, const std::vector<std::string>& rows, int left, int bottom) {
  ui.ClearBox(left, 3, left + 24, bottom, colour::kPanelBackground);
  ui.DrawFrame();
  ui.TextColour(colour::kHighlightText);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].empty()) ui.WriteAt(3, static_cast<int>(i + 2), rows[i]);
  }
}

/// How a list of the step dialogue was left other than with Enter.
Outcome LeftWith(const ListResult& list) {
  return list.key == 'X' ? Outcome::kQuit : Outcome::kCancelled;
}

/// The step, the minimum altitude and the visibility condition after the interval: done, or how
/// a list was left (cancelled back to the date dialogue, quit to leave the program).
Outcome ChooseStepAltitudeVisibility(Session& s, StepChoice& choice) {
  Ui& ui = s.ui;
  std::vector<std::string> steps;
  steps.reserve(kEphemerisSteps.size());
  for (int step : kEphemerisSteps)
    steps.push_back(RightAligned(FormatInt(step, 5) + "  in second", 20));
  ListResult step = PickList(ui, 2, "   step for ephemeris", 20, 49, steps,
                             DefaultStepItem(s.elements.mean_motion));
  if (step.key != kEnter) return LeftWith(step);
  choice.step = kEphemerisSteps[static_cast<std::size_t>(step.item - 1)];
  ui.TitlePanel(2, "      Ephemeris", colour::kHighlightText);
  std::vector<std::string> summary = {
      "from", DayText(choice.interval.start), "  to", DayText(choice.interval.end),
      "",     " step for printing :",         "",     FormatInt(choice.step, 6) + "  in second"};
  EphemerisPanel(ui, summary, 28, 12);

  std::vector<std::string> altitudes;
  altitudes.reserve(kMinimumAltitudes.size());
  for (int a : kMinimumAltitudes)
    altitudes.push_back(RightAligned(FormatInt(a, 8) + "  in degree", 20));
  ListResult altitude = PickList(ui, 3, "    minimum altitude ", 10, 77, altitudes, 6);
  if (altitude.key != kEnter) return LeftWith(altitude);
  choice.altitude = kMinimumAltitudes[static_cast<std::size_t>(altitude.item - 1)];
  ui.TitlePanel(2, "      Ephemeris", colour::kHighlightText);
  summary.insert(summary.end(),
                 {"", " minimum altitude :", "", FormatInt(choice.altitude, 7) + "   in degree"});
  EphemerisPanel(ui, summary, 28, 16);

  std::vector<std::string> conditions = {"      night         ", "   day and night    "};
  ListResult visibility = PickList(ui, 3, "   visibility condition", 6, 77, conditions, 2);
  if (visibility.key != kEnter) return LeftWith(visibility);
  choice.visibility = visibility.item == 1 ? 'N' : 'D';
  EphemerisPanel(ui,
                 {" minimum altitude :", "", FormatInt(choice.altitude, 7) + "   in degree", "",
                  " visibility :", "", conditions[static_cast<std::size_t>(visibility.item - 1)]},
                 54, 11);
  ui.ClearBox(28, 1, 52, 16, colour::kBackground);
  ui.TitlePanel(3, "   Ephemeris  ", colour::kPanelText);
  return Outcome::kDone;
}

StepChoice ChooseEphemerisStep(Session& s) {
  StepChoice choice;
  while (true) {
    const IntervalChoice interval = EnterDateInterval(s);
    choice.outcome = interval.outcome;
    if (interval.outcome != Outcome::kDone) return choice;
    choice.interval = interval.interval;
    choice.outcome = ChooseStepAltitudeVisibility(s, choice);
    if (choice.outcome != Outcome::kCancelled) return choice;
  }
}

/// The interval in the lower window, which the caller has cleared (and may have written in).
void IntervalBlock(Ui& ui, const Interval& interval) {
  ui.Window(2, 16, 78, 23);
  ui.TextColour(colour::kHighlightText);
  auto date = [](const CalendarDay& d) {
    return FormatInt(d.day, 3) + FormatInt(d.month, 3) + FormatInt(d.year, 5);
  };
  ui.WriteAt(4, 2, "  prognoz interval :");
  ui.WriteAt(16, 3, "  from  " + date(interval.start));
  ui.WriteAt(16, 4, "    to  " + date(interval.end));
  ui.GotoXY(16, 5);
}

void StationPanel(Ui& ui, const Station& station, const Geodetic& g) {
  ui.ClearScreen();
  ui.TitlePanel(1, "    Station ", colour::kHighlightText);
  ui.ClearBox(2, 3, 26, 14, colour::kPanelBackground);
  ui.DrawFrame();
  ui.TextColour(colour::kHighlightText);
  Sexagesimal lat = RadiansToSignedDms(g.latitude / kDegreesPerRadian);
  Sexagesimal lon = RadiansToSignedHms(g.longitude / kDegreesPerRadian);
  ui.WriteAt(3, 2, FormatInt(station.number, 4) + " " + station.name);
  ui.WriteAt(3, 3, "cartesic");
  ui.WriteAt(3, 4, "X" + FormatFixed(station.x, 16, 3) + " m");
  ui.WriteAt(3, 5, "Y" + FormatFixed(station.y, 16, 3) + " m");
  ui.WriteAt(3, 6, "Z" + FormatFixed(station.z, 16, 3) + " m");
  ui.WriteAt(3, 7, "geodesic");
  ui.WriteAt(3, 8, "       o  '  \"");
  ui.WriteAt(3, 9,
             "f   " + lat.sign + FormatInt(lat.units, 2) + FormatInt(lat.minutes, 3) +
                 FormatFixed(lat.seconds, 7, 3));
  ui.WriteAt(3, 10,
             "l  " + FormatInt(lon.units, 4) + "h" + FormatInt(lon.minutes, 2) + "m" +
                 FormatFixed(lon.seconds, 6, 3) + "s");
  ui.WriteAt(3, 11, "h" + FormatFixed(g.height, 16, 3) + " m");
  ui.TitlePanel(3, "   Ephemeris  ", colour::kHighlightText);
}

// The stamp of a file of the working directory (any case); nothing when there is none.
std::optional<platform::FileStamp> StampOfFile(std::string_view name) {
  const std::optional<std::filesystem::path> path = FindFile(name);
  if (!path) return std::nullopt;
  return platform::FileTimeStamp(*path);
}

/// The request of a run for the chosen station, interval and step, with its output names.
EphemerisRequest RequestFor(const Session& s, const Station& station, const Geodetic& g,
                            const StepChoice& choice, const std::array<std::string, 3>& names) {
  EphemerisRequest request;
  request.station_number = station.number;
  request.station_name = station.name;
  request.x = station.x;
  request.y = station.y;
  request.z = station.z;
  request.latitude = SexagesimalAngle::Split(g.latitude);
  request.longitude = SexagesimalAngle::Split(g.longitude / 15.0);
  request.height = g.height;
  request.start = choice.interval.start;
  request.end = choice.interval.end;
  request.step_seconds = choice.step;
  request.minimum_altitude = choice.altitude;
  request.condition = choice.visibility;
  request.build_switch = s.build_switch;
  request.pointing_name = names[0];
  request.protocol_name = names[1];
  request.ephemeris_name = names[2];
  return request;
}

/// Whether the approximation file serves the request's interval, so that the prognosis need not
/// be made again; the test is the prognosis program's own.
bool ApproximationServes(const Session& s, const EphemerisRequest& request) {
  ephemlib::CoverageRequest coverage{
      request.x,
      request.y,
      request.z,
      s.time_offsets.ToTheory(
          UniversalTime{CalendarToMjd(request.start.day, request.start.month, request.start.year)}),
      s.time_offsets.ToTheory(
          UniversalTime{CalendarToMjd(request.end.day, request.end.month, request.end.year)}),
      s.elements.mean_motion};
  return ephemlib::ApproximationFileServes(ephemlib::ApproximationFileName(s.code), coverage);
}

/// The prognosis (unless the approximation file serves), the ephemeris and, for a fast
/// satellite, the pointing table, in the lower window. The file to show: the ephemeris or the
/// table, or nothing when a program failed or the file is still the one from before this run.
std::optional<std::string> RunEphemerisPrograms(Session& s, const Interval& interval, bool usable,
                                                const std::array<std::string, 3>& names) {
  Ui& ui = s.ui;
  // A table is shown only when this run wrote it, never one that was there before.
  const std::optional<platform::FileStamp> table_before = StampOfFile(names[0]),
                                           ephemeris_before = StampOfFile(names[2]);

  ui.TitlePanel(2, "      Satellite", colour::kHighlightText, 1);
  ui.ClearBox(28, 3, 52, 5, colour::kPanelBackground);
  ui.DrawFrame();
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(3, 2, s.elements.name);
  if (!usable) {
    ui.TitlePanel(3, "just a moment please", colour::kPanelText);
    ui.ClearBox(2, 16, 78, 23, colour::kPanelBackground);
    ui.TextColour(colour::kPanelText);
    ui.WriteAt(40, 2, "to add short periodic terms");
    ui.WriteAt(40, 3, "to try to approximate passages");
    ui.WriteAt(40, 4, "by the using Chebyshev's polinoms");
    IntervalBlock(ui, interval);
    if (!ui.RunComputingProgram("Zelmor08.Exe")) return std::nullopt;
  }
  ui.TitlePanel(3, "   Ephemeris  ", colour::kPanelText);
  ui.ClearBox(2, 16, 78, 23, colour::kPanelBackground);
  IntervalBlock(ui, interval);
  if (!ui.RunComputingProgram("Zelmor09.Exe")) return std::nullopt;
  std::string shown = names[2];
  std::optional<platform::FileStamp> shown_before = ephemeris_before;
  if (s.elements.mean_motion > 4.9) {
    ui.ClearBox(2, 16, 78, 23, colour::kPanelBackground);
    IntervalBlock(ui, interval);
    if (!ui.RunComputingProgram("Zelmor10.Exe")) return std::nullopt;
    shown = names[0];
    shown_before = table_before;
  }
  // A missing one is told by the viewer; one still as it was is told here.
  const std::optional<platform::FileStamp> after = StampOfFile(shown);
  if (after && after == shown_before) {
    ui.TextColour(colour::kHighlightText);
    ui.screen().Write("\r\n " + shown + " was not written by this run;  any key to continue");
    ui.WaitKeyOrClick();
    return std::nullopt;
  }
  return shown;
}

/// The run's notes as the result window gives them, at most `kNoteRows` lines: those of the Earth
/// rotation table whole, the weather's warnings whole where they fit and else in one line that
/// sends the operator to the protocol, which holds them all.
constexpr std::size_t kNoteRows = 4;
std::vector<std::string> NotesShown(const EphemerisRequest& request,
                                    const TimeOffsetTable& leap_seconds) {
  const UniversalTime start{
      CalendarToMjd(request.start.day, request.start.month, request.start.year)};
  const UniversalTime end{CalendarToMjd(request.end.day, request.end.month, request.end.year)};
  std::vector<std::string> notes =
      ephemlib::EarthRotationNotes(EarthRotationTable::Read(leap_seconds), start, end);
  const std::vector<std::string> weather =
      ephemlib::WeatherWarnings(ephemlib::ReadRefractionParameters());
  if (notes.size() + weather.size() <= kNoteRows) {
    notes.insert(notes.end(), weather.begin(), weather.end());
  } else if (!weather.empty()) {
    notes.push_back(" RefrParm.dat holds weather that no station sees: see " +
                    request.protocol_name);
  }
  return notes;
}

/// The result window once the programs are done, when the run has notes: the interval in one
/// line, the notes and the file to be shown, none of them scrolled away or cut at the frame.
void ShowRunNotes(Ui& ui, const Interval& interval, const std::vector<std::string>& notes,
                  const std::string& shown) {
  ui.ClearBox(2, 16, 78, 23, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  auto date = [](const CalendarDay& d) {
    return FormatInt(d.day, 3) + FormatInt(d.month, 3) + FormatInt(d.year, 5);
  };
  ui.WriteAt(2, 2,
             "  prognoz interval :  from " + date(interval.start) + "    to " + date(interval.end));
  int row = 3;
  for (const std::string& note : notes) ui.WriteAt(2, row++, note);
  ui.WriteAt(2, row, " the result is in the file  " + shown);
}

}  // namespace

Outcome RunEphemeris(Session& s) {
  Ui& ui = s.ui;
  while (true) {
    StationChoice chosen = ChooseStation(s);
    if (chosen.outcome != Outcome::kDone) {
      ui.ClearScreen();
      return s.dialog_result = chosen.outcome;
    }
    const Station station = chosen.station;
    s.chosen_station_name = station.name;
    Geodetic g = CartesianToGeodetic(station.x, station.y, station.z);
    StationPanel(ui, station, g);
    ReadTheoryElements(s);
    StepChoice choice = ChooseEphemerisStep(s);
    if (choice.outcome == Outcome::kCancelled) continue;
    if (choice.outcome == Outcome::kQuit) return s.dialog_result = Outcome::kQuit;

    const std::array<std::string, 3> names = AllocateOutputNames();
    const EphemerisRequest request = RequestFor(s, station, g, choice, names);
    WriteEphemerisRequest(request);
    const bool usable = ApproximationServes(s, request);
    const std::optional<std::string> shown =
        RunEphemerisPrograms(s, choice.interval, usable, names);
    if (shown) {
      if (const std::vector<std::string> notes = NotesShown(request, s.time_offsets);
          !notes.empty()) {
        ShowRunNotes(ui, choice.interval, notes, *shown);
      }
    }
    ui.Window(2, 16, 78, 23);
    ui.DrawFrame();
    DeleteFileIfExists(kEphemerisRequestName);
    if (!shown) return s.dialog_result = Outcome::kDone;
    ui.TitlePanel(3, " Any Key for continue ", colour::kPanelText);
    ui.WaitKeyOrClick();
    ViewTextFile(s, *shown);
    ui.WholeScreen();
    ui.Background(colour::kBackground);
    ui.TextColour(7);
    return s.dialog_result = Outcome::kDone;
  }
}

}  // namespace zelmor::driver
