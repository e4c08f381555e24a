#include "driver/improvement/improvement.h"

#include <array>
#include <string>
#include <variant>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "driver/elements/catalogue_scan.h"
#include "driver/ephemeris/stations.h"
#include "driver/improvement/improvement_steps.h"
#include "driver/improvement/residual_plots.h"
#include "driver/kit/screen_kit.h"
#include "driver/observations/observation_import.h"
#include "driver/satellite_files.h"
#include "driver/session.h"
#include "platform/file_services.h"

namespace zelmor::driver {
namespace {

constexpr int kMostListedFiles = 13;
/// The rows the screens give the import's counts; a longer list is read whole in the print.
constexpr std::size_t kImportLineRows = 3;

/// The import's counts as the screens show them, in at most `kImportLineRows` lines.
std::vector<std::string> ImportLinesShown(const ImprovementState& state) {
  std::vector<std::string> lines = state.import_lines;
  if (lines.size() > kImportLineRows) {
    lines.resize(kImportLineRows);
    lines.back() = std::string("the rest in ") + kImportPrintName;
  }
  return lines;
}

/// The import's counts in rows 9 to 11 of the screen, between the panels and the passes' lines,
/// where they stay while the improvement's result is read.
void ShowImportLines(Ui& ui, const ImprovementState& state) {
  if (state.import_lines.empty()) return;
  ui.ClearBox(1, 9, 80, 11, colour::kBackground);
  ui.TextColour(colour::kHighlightText);
  const std::vector<std::string> lines = ImportLinesShown(state);
  for (std::size_t k = 0; k < lines.size(); ++k) ui.WriteAt(3, static_cast<int>(1 + k), lines[k]);
}

/// The import's print, with `used` after its counts (which follow its title and a blank line):
/// what the improvement made of the records.
void WriteImportPrint(const ImprovementState& state, const std::string& used) {
  if (state.import_print.empty()) return;
  TextWriter print;
  const std::size_t counts_end = 2 + state.import_lines.size();
  for (std::size_t k = 0; k < state.import_print.size(); ++k) {
    print.Line(state.import_print[k]);
    if (k + 1 == counts_end && !used.empty()) print.Line(used);
  }
  print.Commit(kImportPrintName);
}

/// The station of angular observations when StatAD.Pgm is missing: the station entry's own.
ObservingStation ImportDefaultStation() {
  Station d = DefaultStation();
  return {d.number, d.x, d.y, d.z};
}

const std::array<std::string, 8> kAccuracyRowTexts = {
    "Argument of Perigee ", "the Ascending Node  ", "Inclination         ", "Eccentricity        ",
    "Mean Anomaly        ", "Mean Motion         ", "Empiric Acceleration", "Reflectance Coeffic."};

/// Title panel 1, 2 or 3 cleared on the screen background (the kit's panels keep their blue).
void ClearTitlePanel(Ui& ui, int panel) {
  const int left = 2 + 26 * (panel - 1);
  ui.ClearBox(left, 1, left + 24, 1, colour::kBackground);
}

void SatellitePanel(Session& s, std::string_view title_2, std::string_view title_3) {
  Ui& ui = s.ui;
  ui.Background(colour::kPanelBackground);
  ui.TitlePanel(1, "     Satellite       ", colour::kHighlightText);
  ui.ClearBox(2, 3, 26, 5, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(3, 2, s.elements.name);
  ui.TitlePanel(3, title_3, colour::kPanelText);
  ui.TitlePanel(2, title_2, colour::kHighlightText);
}

/// SatNumF.in with the kind of the observation file's first record and the code it holds.
void WriteSatNumFile(Session& s, ImprovementState& state) {
  auto records = ReadObservationFile(s.observation_file);
  if (!records.empty()) state.observation_kind = records.front().kind;
  SatelliteNumber number = ReadSatelliteNumber(0);
  number.kind = state.observation_kind;
  WriteSatelliteNumber(number);
}

constexpr std::array<std::string_view, 4> kPassFiles = {"Derv.Tmp", "Iter.Tmp", "Iter.Sar",
                                                        "SelVar.Tmp"};

void ImprovementCleanup(Session& s) {
  Ui& ui = s.ui;
  ui.Background(colour::kBackground);
  ui.TextColour(7);
  ui.WholeScreen();
  ui.Clear();
  for (std::string_view name : kPassFiles) DeleteFileIfExists(name);
}

/// After an improvement that failed part way: the theory data file `before` its passes is
/// written back, once the passes' files have given back their space (the failure may be a full
/// disk). The line that tells the operator which theory data are left.
std::string KeepTheoryBefore(const Session& s, const std::optional<std::string>& before) {
  for (std::string_view name : kPassFiles) RemoveFile(name);
  const std::string name = TheoryDataFileName(s.code);
  if (before && ReadFileBytes(name) != before) {
    try {
      ReplaceFile(name, *before);
    } catch (const InputError&) {
      return "the earlier theory data could not be written back: these are unfinished";
    }
  }
  return "the theory data are those from before the improvement";
}

std::optional<double> RmsOfRound() {
  auto report = ReadTextFileIfExists(kResidualSummaryName);
  if (!report) return std::nullopt;
  return ReadRoundRms(*report);
}

/// The reader of the parameter questions: a key as its upper-case character (an extended key
/// as 0), a click on the answer letters of the table or on the right title panel.
char AskYesNoWrite(Ui& ui) {
  InputEvent event = ui.WaitEvent();
  if (auto* click = std::get_if<CellClick>(&event)) {
    if (click->row == 1 && click->column >= 55 && click->column <= 77) return kEsc;
    if (click->row == 21 && click->column >= 7 && click->column <= 17) return 'Y';
    if (click->row == 21 && click->column >= 53 && click->column <= 63) return 'N';
    if (click->row == 23 && click->column >= 7 && click->column <= 17) return 'W';
    return ' ';
  }
  return Normalise(std::get<Key>(event)).key;
}

void ShowAccuracyTable(Ui& ui, const AccuracyTable& table, bool angles) {
  ui.ClearBox(2, 3, 78, 24, colour::kPanelBackground);
  ui.DrawFrame();
  ui.TextColour(7);
  const std::string unit = angles ? "  in ArcSec" : "  in metr";
  const TableResiduals r = ResidualsOfTable(table);
  ui.WriteAt(2, 2,
             "rank of matrix equal" + FormatInt(table.rank, 3) + " ," + std::string(9, ' ') +
                 "standard deviation " + FormatFixed(r.sigma, 10, 2) + unit);
  if (angles) {
    ui.WriteAt(2, 3,
               "resulting Residuals  for   Alfa  from " + FormatFixed(r.first_min, 10, 2) +
                   "  to " + FormatFixed(r.first_max, 10, 2) + unit);
    ui.WriteAt(21, 4,
               "  for  Delta  from " + FormatFixed(r.second_min, 10, 2) + "  to " +
                   FormatFixed(r.second_max, 10, 2) + unit);
  } else {
    ui.WriteAt(2, 3,
               "resulting Residuals  for  range  from " + FormatFixed(r.first_min, 10, 2) +
                   "  to " + FormatFixed(r.first_max, 10, 2) + unit);
  }
  ui.WriteAt(2, 5,
             "with the use of " + FormatInt(table.observations_in_use, 5) + " from " +
                 FormatInt(table.observations, 5) + "  observations");
  ui.WriteAt(2, 6, "Parameter                    Value     Correction          Error");
  for (std::size_t k = 0; k < kAccuracyRowTexts.size(); ++k) {
    const AccuracyRow& row = table.rows[k];
    ui.WriteAt(2, static_cast<int>(8 + k),
               kAccuracyRowTexts[k] + FormatFixed(row.value, 18, 10) +
                   FormatFixed(row.correction, 15, 10) + FormatFixed(row.error, 15, 10));
  }
  ui.WriteAt(2, 17, "please");
  ui.WriteAt(2, 19, "Press   Y   if You want to adjust the parameter and   N   if  You  do not");
  ui.WriteAt(2, 21, "Press   W   if You want to remember and to write this solution");
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(10, 19, "Y");
  ui.WriteAt(56, 19, "N");
  ui.WriteAt(10, 21, "W");
}

/// The accuracy table of Zelmor07 and the choice of the parameters to solve for; 'W' runs the
/// fourth pass again with the choice. True after that re-run, whose screen the process menu
/// then keeps; otherwise the menu clears the table away.
bool VaryParameters(Session& s, ImprovementState& state) {
  Ui& ui = s.ui;
  bool angles = state.observation_kind == 0;
  char key = 'Q';
  do {
    key = 'Q';
    ui.TitlePanel(1, " to vary parameters ", colour::kHighlightText);
    ui.TitlePanel(3, " Q or Esc for ReTurn", colour::kPanelText);
    ui.ClearBox(2, 12, 78, 23, colour::kPanelBackground);
    auto ran = ui.RunOptionalProgram("Zelmor07.Exe");
    if (!ran || !*ran) return false;
    auto file = ReadTextFileIfExists(kAccuracyTableName);
    if (!file) return false;  // Zelmor07 ended without its table: nothing to show
    AccuracyTable table = ParseAccuracyTable(*file);
    DeleteFileIfExists(kAccuracyTableName);
    state.answers = AnswersOfTable(table);
    ShowAccuracyTable(ui, table, angles);

    ui.ShowBlockCursor();
    std::size_t answered = 0;
    for (std::size_t j = 0; j < 8; ++j) {
      for (std::size_t k = 0; k < 8; ++k) {
        ui.ClearBox(74, static_cast<int>(k + 10), 76, static_cast<int>(k + 10),
                    colour::kPanelBackground);
        ui.TextColour(colour::kHighlightText);
        ui.WriteAt(2, 1, std::string(1, state.answers[k]));
      }
      ui.ClearBox(74, static_cast<int>(j + 10), 76, static_cast<int>(j + 10),
                  colour::kHighlightBackground);
      ui.TextColour(colour::kHighlightText);
      ui.WriteAt(2, 1, std::string(1, state.answers[j]));
      ui.GotoXY(2, 1);
      key = AskYesNoWrite(ui);
      if (key == 'Y' || key == 'N') state.answers[j] = key;
      while (auto more = ui.display().PollEvent()) {
        if (auto* k = std::get_if<Key>(&*more)) key = Normalise(*k).key;
      }
      ui.ClearBox(74, static_cast<int>(j + 10), 76, static_cast<int>(j + 10),
                  colour::kPanelBackground);
      ui.TextColour(colour::kHighlightText);
      ui.WriteAt(2, 1, std::string(1, state.answers[j]));
      ui.Window(2, 3, 78, 24);
      answered = j + 1;
      if (key == 'W' || key == 'Q' || key == kEsc) break;
    }
    ui.HideCursor();
    if (answered == 8 || key == 'W') WriteParameterSelection(SelectionOfAnswers(state.answers));
    if (key == 'W') {
      ui.ClearScreen();
      SatellitePanel(s, " orbit improvement  ", "just a moment please");
      ui.ClearBox(2, 12, 78, 17, colour::kPanelBackground);
      const std::optional<std::string> pass_start = ReadFileBytes(TheoryDataFileName(s.code));
      std::vector<DerivativeRecord> start;
      if (!RunPass(ui, 4, &start)) return false;
      const SavedFit saved = MeasureSavedElements(s, state, 4, start, pass_start);
      if (saved == SavedFit::kFailed || saved == SavedFit::kWorse) return false;
      if (saved == SavedFit::kBetter) state.residual_limit = 5.0 * state.saved_sigma;
      ui.DrawFrame();
      return true;
    }
  } while (key != 'Q' && key != 'W' && key != kEsc);
  return false;
}

/// The observation files the import offers, in directory order, at most 13.
std::vector<std::string> ObservationFileCandidates() {
  long target = LaserTargetOfWorkingSatellite();
  std::vector<std::string> listed;
  for (const auto& name : platform::ListFiles("*.obs")) {
    if (static_cast<int>(listed.size()) >= kMostListedFiles) break;
    auto file = ReadTextFileIfExists(name);
    if (file && OffersObservationFile(*file, target)) listed.push_back(name);
  }
  return listed;
}

/// The rows of Derv.tmp; none when Zelmor05 stopped before writing it.
std::vector<DerivativeRecord> DerivativeRows() {
  return FileExists(kDerivativeFileName) ? ReadDerivativeFile() : std::vector<DerivativeRecord>{};
}

}  // namespace

bool RunPass(Ui& ui, int pass, std::vector<DerivativeRecord>* start) {
  WriteIterationRequest(pass);
  if (!ui.RunComputingProgram("Zelmor05.Exe")) return false;
  if (start) *start = DerivativeRows();
  return ui.RunComputingProgram("Zelmor06.Exe");
}

SavedFit MeasureSavedElements(Session& s, ImprovementState& state, int pass,
                              const std::vector<DerivativeRecord>& start,
                              const std::optional<std::string>& start_theory,
                              std::optional<double> refused_above) {
  Ui& ui = s.ui;
  WriteIterationRequest(pass);
  if (!ui.RunComputingProgram("Zelmor05.Exe")) return SavedFit::kFailed;
  const bool vectors = state.observation_kind == -1;
  const bool angles = state.observation_kind == 0;
  const std::vector<DerivativeRecord> rows = DerivativeRows();
  const std::optional<TextFile> report =
      ReadTextFileIfExists("Zelmor6" + std::to_string(pass) + ".PRT");
  std::optional<double> before;
  if (vectors) {
    const std::optional<VectorSpread> saved = SpreadOfVectorResiduals(rows);
    if (!saved) return SavedFit::kUnmeasured;
    state.saved_sigma = saved->position;
    // In the columns of the passes' own lines, to the millimetre.
    std::string label = "the saved elements";
    label.resize(28, ' ');
    ui.WriteLine("     " + label + FormatInt(saved->vectors, 5) +
                 " points :" + FormatFixed(saved->position, 11, 3) + " m" +
                 FormatFixed(saved->velocity, 11, 4) + " m/s");
    if (const std::optional<VectorSpread> first = SpreadOfVectorResiduals(start)) {
      before = first->position;
    }
  } else {
    const int rank = report ? ReportedRank(*report) : 0;
    const std::optional<ResidualSpread> saved = SpreadOfResiduals(rows, angles, rank);
    if (!saved) return SavedFit::kUnmeasured;
    state.saved_sigma = saved->sigma;
    const int observations = static_cast<int>(rows.size()) / (angles ? 2 : 1);
    const int in_use = saved->observations_in_use;
    ui.WriteLine("     the saved elements, with the Use of " + FormatInt(in_use, 5) + " from" +
                 FormatInt(observations, 5) + (angles ? "  optical Observ." : "  laser Observ."));
    WriteImportPrint(state, "the improvement's saved elements use " + std::to_string(in_use) +
                                " of the " + std::to_string(observations) +
                                " observations of the satellite's file");
    if (angles) {
      ui.WriteLine("      alfa   -" + FormatFixed(saved->first_min, 10, 2) + " : " +
                   FormatFixed(saved->first_max, 10, 2) + "     delta   -" +
                   FormatFixed(saved->second_min, 10, 2) + " : " +
                   FormatFixed(saved->second_max, 10, 2));
    } else {
      ui.WriteLine("         from " + FormatFixed(saved->first_min, 12, 2) + "  to " +
                   FormatFixed(saved->first_max, 12, 2));
    }
    // In the form of the passes' own lines.
    ui.WriteLine(
        std::string(15, ' ') +
        (angles ? "standard deviation   -" + FormatFixed(saved->sigma, 11, 3) + "  in  ArcSec"
                : "standard deviation   - " + FormatFixed(saved->sigma, 12, 3) + "  in metr"));
    if (const std::optional<ResidualSpread> first = SpreadOfResiduals(start, angles, rank)) {
      before = first->sigma;
    }
  }
  // What the last pass made of the default parameters stays on the screen below its figures.
  if (const std::optional<std::string> choice =
          report ? ReportedParameterChoice(*report) : std::nullopt) {
    ui.WriteLine(*choice);
  }
  state.start_sigma = before.value_or(state.saved_sigma);

  // A fit that had converged before the passes comes back the same to the rounding of its
  // residuals; only a worsening beyond that keeps the earlier theory.
  constexpr double kSameFit = 1e-4;  // relative
  if (!before || !(state.saved_sigma > *before * (1.0 + kSameFit))) return SavedFit::kBetter;
  if (start_theory) ReplaceFile(TheoryDataFileName(s.code), *start_theory);
  if (refused_above && !(*before <= *refused_above)) return SavedFit::kWorse;
  ui.ClearScreen();
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(3, 3,
             std::string(vectors ? "the fit to the initial vectors" : "the orbit improvement") +
                 " failed: the passes left the standard deviation");
  const std::string units = angles ? " ArcSec" : vectors ? " m" : " metr";
  ui.WriteAt(3, 4,
             "at " + TrimBlanks(FormatFixed(state.saved_sigma, 14, 3)) + units + ", from " +
                 TrimBlanks(FormatFixed(*before, 14, 3)) + units + " at their start;");
  // The passes of the parameter choice begin from the improvement's own result, and it is that
  // result which they give back.
  const bool whole_improvement = !vectors && start_theory == state.theory_before;
  ui.WriteAt(3, 5,
             whole_improvement ? "the theory data are those from before the improvement"
                               : "the theory data are those from before the passes");
  ui.WriteAt(3, 7, " Any Key for continue ");
  ui.WaitKeyOrClick();
  return SavedFit::kWorse;
}

Outcome NewObservations(Session& s, ImprovementState& state) {
  Ui& ui = s.ui;
  s.dialog_result = Outcome::kDone;
  ui.ClearScreen();
  ReadTheoryElements(s);
  SatellitePanel(s, "  observations file   ", " for Quit   Q or Esc  ");

  auto candidates = ObservationFileCandidates();
  if (candidates.empty()) {
    ui.Background(colour::kBackground);
    ui.TextColour(7);
    ui.WholeScreen();
    ui.Clear();
    ui.WriteAt(1, 1, "no file  *.Obs  with the observations");
    ui.WaitKeyOrClick();
    state.observations_ready = false;
    return s.dialog_result = Outcome::kNothingDone;
  }
  state.observations_ready = true;
  auto chosen = ChooseListedFile(ui, candidates, PlainPreview, false);
  if (!chosen) {
    ui.ClearScreen();
    return s.dialog_result = Outcome::kNothingDone;
  }
  ui.TitlePanel(2, "  observations file   ", colour::kHighlightText);
  ui.ClearBox(28, 3, 52, 5, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(3, 2, *chosen);

  ImportResult result =
      ImportObservationFile(ReadTextFile(*chosen), s.time_offsets, LaserTargetOfWorkingSatellite(),
                            ImportDefaultStation());
  state.import_lines = ImportCountLines(result, *chosen);
  state.import_print = ImportPrint(result, *chosen);
  WriteImportPrint(state, {});
  if (result.records.empty()) {
    std::vector<std::string> message = {"number of the observations equal zero"};
    message.insert(message.end(), state.import_lines.begin(), state.import_lines.end());
    CleanUpAndHalt(message);
  }
  WriteObservationFile(s.observation_file, result.records);
  state.observation_kind = result.kind;
  state.observation_count = static_cast<int>(result.records.size());
  WriteSatNumFile(s, state);

  ui.ClearBox(2, 7, 78, 11, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(3, 2,
             ImportSummary(state.observation_count, result.records.front().time,
                           result.records.back().time));
  const std::vector<std::string> lines = ImportLinesShown(state);
  for (std::size_t k = 0; k < lines.size(); ++k) ui.WriteAt(3, static_cast<int>(3 + k), lines[k]);
  ClearTitlePanel(ui, 3);
  ui.ClearBox(2, 12, 78, 18, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  if (!ui.RunComputingProgram("Zelmor04.Exe")) return s.dialog_result = Outcome::kNothingDone;
  return s.dialog_result;
}

namespace {

/// How the passes of a round went.
struct RoundOfPasses {
  SavedFit saved = SavedFit::kUnmeasured;
};

/// The differences renewed when they are older than the theory, the four passes and the saved
/// elements measured; a failed program is `kFailed`. Bad input ends the driver with its report.
RoundOfPasses RunRound(Session& s, ImprovementState& state) {
  Ui& ui = s.ui;
  RoundOfPasses round;
  std::vector<DerivativeRecord> start;
  try {
    // The differences of the observation file belong to the theory they were formed with.
    if (DifferencesOlderThanTheory(s.code, s.observation_file) &&
        !ui.RunComputingProgram("Zelmor04.Exe")) {
      round.saved = SavedFit::kFailed;
      return round;
    }
    if (!state.theory_before) state.theory_before = ReadFileBytes(TheoryDataFileName(s.code));

    for (int pass = 1; pass <= 4; ++pass) {
      if (!RunPass(ui, pass, pass == 1 ? &start : nullptr)) {
        round.saved = SavedFit::kFailed;
        return round;
      }
    }
    // A round run again after one whose RMS was too large began from that round's theory; the
    // theory that a worse fit gives back is the one from before the whole improvement.
    round.saved = MeasureSavedElements(s, state, 4, start, state.theory_before);
  } catch (const InputError& error) {
    // Still the run-time error report and the end of the driver, now telling the theory left.
    const std::string kept = KeepTheoryBefore(s, state.theory_before);
    CleanUpAndHalt(
        {std::string("run-time error: ") + error.what(), "the orbit improvement failed; " + kept},
        100);
  }
  return round;
}

/// The RMS of a round judged: nothing when it is usable, and the residual limit follows from it.
/// Otherwise the round runs again, or after the last of the failed rounds the improvement is
/// done with the theory data from before it.
std::optional<Outcome> JudgeRound(Session& s, ImprovementState& state, SavedFit saved) {
  Ui& ui = s.ui;
  auto rms = saved == SavedFit::kBetter ? std::optional<double>(state.saved_sigma) : RmsOfRound();
  if (!rms || *rms > kLargestRms) {
    if (++state.failed_rounds < kMostFailedRounds) return Outcome::kRunAgain;
    if (state.theory_before) ReplaceFile(TheoryDataFileName(s.code), *state.theory_before);
    ui.ClearScreen();
    ui.TextColour(colour::kHighlightText);
    ui.WriteAt(3, 3, "the orbit improvement does not converge: the RMS stayed above 1000");
    ui.WriteAt(3, 4,
               "after " + std::to_string(kMostFailedRounds) +
                   " rounds; the theory data are those from before the improvement");
    ui.WriteAt(3, 6, " Any Key for continue ");
    ui.WaitKeyOrClick();
    return Outcome::kDone;
  }
  state.failed_rounds = 0;
  state.residual_limit = 5.0 * *rms;
  return std::nullopt;
}

/// The process menu after a round: the plots and the parameter choice, until the operator goes
/// on. The passes run again at once when the residual plot rejected observations.
Outcome RunProcessMenu(Session& s, ImprovementState& state) {
  Ui& ui = s.ui;
  static const std::vector<std::string> kItems = {" to continue        ", " to view  residuals ",
                                                  " to view   passages ", " to vary parameters "};
  for (int cycle = 1;; ++cycle) {
    if (cycle > 1) ui.ClearScreen();
    SatellitePanel(s, " orbit improvement ", "  choice of Process   ");
    ShowImportLines(ui, state);
    ui.ClearBox(54, 3, 78, 8, colour::kPanelBackground);
    ui.DrawFrame();
    MenuResult menu = RunVerticalMenu(ui, kItems, 1);
    ClearTitlePanel(ui, 3);
    ui.ClearBox(54, 3, 78, 8, colour::kBackground);
    ui.ClearBox(2, 12, 78, 23, colour::kBackground);
    ui.PanelColours();
    // Leaving the menu goes on as " to continue" does.
    const int choice = menu.choice.value_or(1);
    if (choice == 1) return Outcome::kDone;
    if (choice == 2) {
      ui.WholeScreen();
      ui.Background(colour::kBackground);
      ui.TextColour(7);
      const int rejected = PlotResiduals(s, state);
      if (rejected > 0) DropRejectedObservations(s.observation_file);
      ui.HideCursor();
      if (rejected > 0) return Outcome::kRunAgain;
    } else if (choice == 3) {
      ui.WholeScreen();
      PlotPassages(s, state, s.elements.mean_motion);
      ui.HideCursor();
    } else if (choice == 4) {
      if (VaryParameters(s, state)) cycle = 0;
    }
  }
}

}  // namespace

Outcome ImproveOrbit(Session& s, ImprovementState& state) {
  Ui& ui = s.ui;
  ui.ClearScreen();
  ReadTheoryElements(s);
  // An observation file left by an earlier run of the driver is improved on as well.
  if (!FileExists(s.observation_file)) return Outcome::kDone;
  SatellitePanel(s, " orbit improvement ", "just a moment please");
  ShowImportLines(ui, state);
  ui.ClearBox(2, 12, 78, 23, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  WriteSatNumFile(s, state);

  auto finish = [&](Outcome outcome) {
    if (outcome != Outcome::kRunAgain) {
      state.theory_before.reset();
      state.failed_rounds = 0;
    }
    ImprovementCleanup(s);
    return outcome;
  };

  const RoundOfPasses round = RunRound(s, state);
  if (round.saved == SavedFit::kFailed) {
    // A program that fails, or a file that cannot be written, ends the improvement with the
    // theory data from before its passes rather than those of the passes that did run.
    const std::string kept = KeepTheoryBefore(s, state.theory_before);
    ui.ClearScreen();
    ui.TextColour(colour::kHighlightText);
    ui.WriteAt(3, 3, "the orbit improvement failed;");
    ui.WriteAt(3, 4, kept);
    ui.WriteAt(3, 6, " Any Key for continue ");
    ui.WaitKeyOrClick();
    return finish(Outcome::kDone);
  }
  if (round.saved == SavedFit::kWorse) return finish(Outcome::kDone);
  ui.DrawFrame();
  ClearTitlePanel(ui, 2);
  if (const std::optional<Outcome> judged = JudgeRound(s, state, round.saved)) {
    return finish(*judged);
  }
  return finish(RunProcessMenu(s, state));
}

}  // namespace zelmor::driver
