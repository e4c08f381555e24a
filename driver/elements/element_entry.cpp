#include "driver/elements/element_entry.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "driver/elements/catalogue_chooser.h"
#include "driver/elements/catalogue_scan.h"
#include "driver/elements/draconic.h"
#include "driver/elements/element_sets.h"
#include "driver/elements/initial_vectors.h"
#include "driver/elements/special_objects.h"
#include "driver/elements/two_line_sets.h"
#include "driver/improvement/improvement.h"
#include "driver/improvement/improvement_steps.h"
#include "driver/kit/screen_kit.h"
#include "driver/main_loop.h"
#include "driver/outcome.h"
#include "driver/satellite_files.h"
#include "driver/session.h"
#include "platform/file_services.h"

namespace zelmor::driver {
namespace {

// What a format's dialogue leaves for the theory start.
struct ChosenSet {
  MeanElements elements;
  ValueTexts values;
};

struct FormatResult {
  Outcome outcome = Outcome::kCancelled;
  ChosenSet set;
};

// The format menu with its help panel and the preview of the highlighted format's labels.
std::optional<ElementFormat> ShowFormatMenu(Ui& ui) {
  const std::array<std::string, 7>& items = FormatMenuItems();
  ui.ClearBox(2, 15, 78, 23, colour::kPanelBackground);
  ui.PanelColours();
  ui.DrawFrame();
  ui.WriteAt(5, 2, "it is possible to append a set of the new elements  before  runing :");
  struct Help {
    const char* text;
    const char* file;
  };
  constexpr Help help[] = {{" for the  KOCMOC Draconic T Format  to the files", "   *.kdr"},
                           {" for the  IRVs Format to the files with the names", "  *.irv , *.slr"},
                           {" for the NORAD Format to the files with the names", "  *.geo , *.tle"},
                           {" for the  SAO middle elem.  Format   to the file", "       SAO.Elm"},
                           {" for the  KOCMOC osc.elem.  Format   to the file", "    KOCMOC.Elm"}};
  for (int k = 0; k < 5; ++k) {
    ui.TextColour(colour::kPanelText);
    ui.WriteAt(7, k + 4, help[k].text);
    ui.TextColour(colour::kHighlightText);
    ui.Write(help[k].file);
  }
  const int n = static_cast<int>(items.size());
  ui.ClearBox(2, 3, 26, n + 4, colour::kPanelBackground);
  ui.PanelColours();
  ui.DrawFrame();
  ListSpec shape;
  shape.count = n;
  shape.start = 4;
  shape.draw = [&](int item, bool highlighted) {
    ui.Window(2, 3, 26, n + 4);
    ItemColours(ui, highlighted);
    ui.WriteAt(3, item + 1, items[static_cast<std::size_t>(item - 1)]);
  };
  shape.on_highlight = [&](int item) {
    if (item < n) {
      ui.ClearBox(28, 3, 52, 12, colour::kPanelBackground);
      ui.PanelColours();
      const ValueTexts& labels = FormatValueLabels(static_cast<ElementFormat>(item));
      for (int k = 0; k < 8; ++k) ui.WriteAt(3, k + 2, labels[static_cast<std::size_t>(k)]);
    } else {
      ui.ClearBox(28, 3, 52, 12, colour::kBackground);
    }
    ui.Window(2, 3, 26, n + 4);
  };
  shape.item_at = [&](CellClick click) -> std::optional<int> {
    if (click.column > 2 && click.column < 26 && click.row > 3 && click.row < n + 4) {
      return click.row - 3;
    }
    return std::nullopt;
  };
  shape.click_key = TitleEscape;
  shape.extended_key = HaltKey;
  shape.end_keys = "X";
  const ListResult result = RunList(ui, shape);
  ui.DiscardInput();
  if (result.key == 'X' || (result.key == kEnter && result.item == n)) CleanUpAndHalt();
  if (result.key == kEsc) return std::nullopt;
  return static_cast<ElementFormat>(result.item);
}

// The catalogue formats: read the catalogue (or create it with a typed first set) and choose.
FormatResult CatalogueFormat(Session& session, ElementFormat format) {
  Ui& ui = session.ui;
  std::string catalogue = CatalogueFileName(format);
  if (format == ElementFormat::kDraconic) {
    const Outcome imported = ImportDraconicCatalogue(ui);
    if (imported == Outcome::kNothingDone) return {Outcome::kNothingDone, {}};
    if (imported == Outcome::kCancelled) return {};
  }
  std::vector<CatalogueEntry> entries;
  int chosen = 0;
  const std::optional<TextFile> file = ReadTextFileIfExists(catalogue);
  if (!file) {
    const std::optional<CatalogueEntry> entry = EnterNewSatellite(ui, format);
    if (!entry) return {};
    AppendCatalogueBlock(catalogue, *entry, format);
    if (format == ElementFormat::kDraconic) {
      AppendCatalogueBlock("KOCMOCDr.Elm", *entry, format);
    }
    entries.push_back(*entry);
    chosen = 1;
  } else {
    entries = ParseCatalogue(*file, format);
    if (entries.empty()) {
      Message(ui, {"no data in file  " +
                       std::string(format == ElementFormat::kDraconic ? "KOCMOCDr.Elm" : catalogue),
                   "please press any key to continue"});
      return {};
    }
    const std::optional<int> choice = ChooseSatellite(ui, format, entries, catalogue);
    if (!choice) return {};
    chosen = *choice;
  }
  const CatalogueEntry& entry = entries[static_cast<std::size_t>(chosen - 1)];
  FormatResult result;
  result.outcome = Outcome::kDone;
  result.set.values = entry.values;
  const std::string source = format == ElementFormat::kDraconic ? "KDrOne.tmp" : catalogue;
  if (format == ElementFormat::kDraconic) {
    result.set.elements = DraconicToMean(ParseDraconicValues(entry, source), entry.name);
  } else if (format == ElementFormat::kSao) {
    result.set.elements = ParseSaoValues(entry, source);
  } else {
    result.set.elements = ConvertOsculatingSet(ParseOsculatingValues(entry, source));
  }
  result.set.elements.name = entry.name;
  result.set.elements.magnitude = 99.0;
  return result;
}

// Special objects: a line of a table, converted as an osculating set.
FormatResult SpecialObjectFormat(Ui& ui) {
  const SpecialObjectChoice choice = ChooseSpecialObject(ui);
  if (!choice.files_found) return {Outcome::kNothingDone, {}};
  if (!choice.set) return {};
  FormatResult result;
  result.outcome = Outcome::kDone;
  result.set.elements = ConvertOsculatingSet(*choice.set);
  const MeanElements& e = result.set.elements;
  result.set.values = {FormatFixed(e.epoch_mjd, 20, 8),    FormatFixed(e.perigee, 15, 5),
                       FormatFixed(e.node, 15, 5),         FormatFixed(e.inclination, 15, 5),
                       FormatFixed(e.eccentricity, 15, 8), FormatFixed(e.mean_anomaly, 15, 8),
                       FormatFixed(e.mean_motion, 15, 8),  FormatFixed(e.drift, 16, 12)};
  return result;
}

// Two-line sets: a file, then a set of it in the pager.
FormatResult TwoLineFormat(Session& session) {
  Ui& ui = session.ui;
  while (true) {
    const std::vector<std::string> files = ScanCatalogueFiles(CatalogueKind::kTwoLine);
    if (files.empty()) return {Outcome::kNothingDone, {}};
    const std::optional<TextFile> names_file = ReadTextFileIfExists("satname.pgm");
    const std::vector<SatelliteNameRecord> names =
        names_file ? ParseSatelliteNames(*names_file) : std::vector<SatelliteNameRecord>{};
    ui.Background(colour::kBackground);
    ui.ClearBox(1, 3, 80, 25, colour::kBackground);
    const std::optional<std::string> chosen = ChooseTwoLineFile(ui, files, names);
    if (!chosen) return {};
    const TextFile file = ReadTextFile(*chosen);
    const std::vector<TwoLineSet> sets = ReadTwoLineSets(file, names);
    if (sets.empty()) {
      Message(ui, {"no set of elements in file  " + *chosen, " any key to continue"});
      continue;
    }
    const std::optional<int> set = ChooseTwoLineSet(ui, sets);
    if (!set) continue;
    try {
      const ConvertedSet converted =
          ConvertNoradSet(sets[static_cast<std::size_t>(*set - 1)], file.name);
      return {Outcome::kDone, {converted.elements, converted.values}};
    } catch (const InputError& refused) {
      // A damaged set is not taken; the operator may choose another one.
      ShowInputError(ui, refused);
    }
  }
}

// Shows the new set, runs the two theory programs and the elements they built.
bool StartTheory(Session& session, const ChosenSet& set, ElementFormat format, int flag,
                 const std::string& code) {
  Ui& ui = session.ui;
  ui.ClearBox(2, 3, 78, 12, colour::kBackground);
  ui.TitlePanel(3, "just a moment please");
  ShowSatelliteHeader(ui, set.elements.name, FormatTitle(format));
  ui.ClearBox(28, 3, 52, 12, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  for (int k = 0; k < 8; ++k) {
    ui.WriteAt(3, k + 2, RightAligned(TrimBlanks(set.values[static_cast<std::size_t>(k)]), 20));
  }
  ui.ClearBox(2, 14, 78, 24, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  WriteSatelliteNumber({0, code});
  session.code = code;
  DeleteFileIfExists(SatelliteFileName("SApp", code, ".xyz"));
  WriteMeanElementFile({set.elements, flag});
  if (!ui.RunComputingProgram("Zelmor02.Exe")) return false;
  if (!ui.RunComputingProgram("Zelmor03.Exe")) return false;
  ui.Window(2, 14, 78, 24);
  ui.DrawFrame();
  ReadTheoryElements(session);
  ui.TitlePanel(2, " SAO middle elem.   ", colour::kHighlightText);
  ui.ClearBox(28, 3, 52, 12, colour::kPanelBackground);
  ShowElementValues(ui, session.elements);
  ui.ClearBox(54, 3, 78, 12, colour::kPanelBackground);
  ui.PanelColours();
  const ValueTexts& labels = FormatValueLabels(ElementFormat::kSao);
  for (int k = 0; k < 8; ++k) ui.WriteAt(3, k + 2, labels[static_cast<std::size_t>(k)]);
  ui.TitlePanel(3, " Any Key for continue ");
  ui.WaitKeyOrClick();
  ui.ClearBox(2, 14, 78, 24, colour::kBackground);
  ui.WholeScreen();
  ui.TextColour(7);
  return true;
}

// The name in a theory data file of `code`: nothing when there is none; an empty name for a
// damaged one, which is asked about as one of another satellite.
std::optional<std::string> OwnerOf(const std::string& code) {
  try {
    const std::optional<TheoryDataFile> data = ReadTheoryDataFile(code);
    if (!data) return std::nullopt;
    return TrimBlanks(data->name);
  } catch (const InputError&) {
    return std::string();
  }
}

// The code of a new set. A satellite keeps the code its files have. When the code of its name
// belongs to a satellite of another name, it is given a code of its own that no file uses, and
// the operator is told; the other satellite's files are erased only when the operator says so.
std::optional<std::string> CodeForNewSet(Ui& ui, const std::string& name, const std::string& code) {
  const std::string own_name = TrimBlanks(name);
  const std::optional<std::string> owner = OwnerOf(code);
  if (!owner || *owner == own_name) return code;
  std::optional<std::string> free;
  for (const std::string& candidate : AlternativeCodes(name)) {
    const std::optional<std::string> taken = OwnerOf(candidate);
    if (taken && *taken == own_name) return candidate;  // given to it before
    if (taken || free) continue;
    bool unused = true;
    for (const std::string& file : SatelliteFileNames(candidate))
      unused = unused && !FileExists(file);
    if (unused) free = candidate;
  }
  ui.ClearBox(2, 14, 78, 18, colour::kPanelBackground);
  ui.DrawFrame();
  ui.TextColour(colour::kPanelText);
  ui.WriteAt(3, 2, "the code " + code + " belongs to the satellite " + *owner);
  ui.TextColour(colour::kHighlightText);
  if (free) {
    ui.WriteAt(3, 3, own_name + " gets the code " + *free + " of its own: press Enter");
    ui.WriteAt(3, 4, "Y erases the files of " + *owner + " for it, any other key goes back");
  } else {
    ui.WriteAt(3, 3, "to erase its files and go on press  Y , any other key to go back");
  }
  while (true) {
    const InputEvent event = ui.WaitEvent();
    if (const Key* key = std::get_if<Key>(&event)) {
      const char answer = Normalise(*key).key;
      ui.DiscardInput();
      ui.ClearBox(2, 14, 78, 18, colour::kBackground);
      if (answer == kEnter && free) return free;
      if (answer != 'Y') return std::nullopt;
      DeleteSatelliteFiles(code);
      return code;
    }
  }
}

// A file as it was before a start, to be put back when the start is refused.
struct KeptFile {
  std::string name;
  std::optional<std::string> bytes;  // nothing: the file did not exist
  platform::FileStamp stamp;
};

// The theory files of a satellite and the satellite number file, as they are now.
std::vector<KeptFile> KeepTheoryFiles(const std::string& code) {
  std::vector<KeptFile> kept;
  for (const std::string& name :
       {SatelliteFileName("Zlmr", code, ".Sao"), SatelliteFileName("SThr", code, ".seq"),
        SatelliteFileName("SThr", code, ".sat"), SatelliteFileName("STPr", code, ".seq"),
        SatelliteFileName("STPr", code, ".sat"), std::string("SatNumF.in")}) {
    KeptFile file{name, ReadFileBytes(name), {}};
    if (const std::optional<std::filesystem::path> path = FindFile(name)) {
      file.stamp = platform::FileTimeStamp(*path).value_or(platform::FileStamp{});
    }
    kept.push_back(std::move(file));
  }
  return kept;
}

// The kept files put back: those that did not exist are removed, so that a new satellite leaves
// no theory behind for the chooser to offer. The others are written oldest first, so that of the
// theory data file and its term files the one that was the newer stays the newer (it tells
// whether the theory has been improved since it was built).
void PutBack(std::vector<KeptFile> kept) {
  std::stable_sort(kept.begin(), kept.end(),
                   [](const KeptFile& a, const KeptFile& b) { return a.stamp < b.stamp; });
  for (const KeptFile& file : kept) {
    if (file.bytes) {
      ReplaceFile(file.name, *file.bytes);
    } else {
      DeleteFileIfExists(file.name);
    }
  }
}

// The vector pairs of a chosen file; nothing (after a message) when the file is refused or holds
// none.
std::optional<std::vector<VectorPair>> VectorPairsOfFile(Ui& ui, const std::string& chosen) {
  const TextFile file = ReadTextFile(chosen);
  std::vector<VectorPair> all;
  try {
    all = CollectVectorPairs(file);
  } catch (const InputError& refused) {
    ShowInputError(ui, refused);
    return std::nullopt;
  }
  if (all.empty()) {
    Message(ui, {"no pair of vector lines in file  " + chosen, " any key to continue"});
    return std::nullopt;
  }
  return all;
}

// The theory of the converted vectors, its short-periodic differences and four passes of the
// fit, with the start's values shown; how the saved elements compare, kFailed when a program
// failed.
SavedFit FitToVectors(Session& session, const VectorStart& start) {
  Ui& ui = session.ui;
  ui.ClearScreen();
  ui.TitlePanel(3, "  just a moment please");
  ShowSatelliteHeader(ui, start.elements.name, " SAO middle elements");
  ui.ClearBox(28, 3, 52, 12, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  for (int k = 0; k < 8; ++k) {
    ui.WriteAt(3, k + 2, RightAligned(start.values[static_cast<std::size_t>(k)], 20));
  }
  ui.ClearBox(2, 14, 78, 24, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  if (!ui.RunComputingProgram("Zelmor02.Exe") || !ui.RunComputingProgram("Zelmor03.Exe")) {
    return SavedFit::kFailed;
  }
  ui.ClearBox(2, 14, 78, 24, colour::kBackground);
  ui.ClearBox(28, 3, 52, 12, colour::kBackground);
  ui.TitlePanel(2, "to add short p. terms", colour::kHighlightText);
  ui.ClearBox(2, 12, 78, 18, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  if (!ui.RunComputingProgram("Zelmor04.Exe")) return SavedFit::kFailed;
  ui.TitlePanel(2, " to adjust elements");
  ui.ClearBox(2, 9, 78, 25, colour::kPanelBackground);
  ui.PanelColours();
  const std::optional<std::string> passes_start = ReadFileBytes(TheoryDataFileName(start.code));
  std::vector<DerivativeRecord> residuals;
  for (int pass = 1; pass <= 4; ++pass) {
    if (!RunPass(ui, pass, pass == 1 ? &residuals : nullptr)) return SavedFit::kFailed;
  }
  return MeasureSavedElements(session, session.improvement, 4, residuals, passes_start,
                              kLargestVectorSpread);
}

// Why the fit to the vectors of file `chosen` gives no theory.
void ShowVectorFitRefused(Ui& ui, const std::string& chosen, SavedFit saved, double kept_sigma) {
  ui.ClearScreen();
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(3, 3, "the fit to the initial vectors of file  " + chosen + "  is refused:");
  ui.WriteAt(3, 4,
             saved == SavedFit::kUnmeasured
                 ? "its residuals could not be measured, so the vectors may fit no orbit;"
                 : "it ends " + TrimBlanks(FormatFixed(kept_sigma, 16, 3)) +
                       " m off; vectors of one orbit fit within a kilometre;");
  ui.WriteAt(3, 5, "no theory is made of them, and the satellite's files are as before");
  ui.WriteAt(3, 7, " Any Key for continue ");
  ui.WaitKeyOrClick();
}

// The initial-vector start: the file, the conversion, the theory and four passes of the fit.
FormatResult InitialVectorFormat(Session& session, int& remembered) {
  Ui& ui = session.ui;
  const std::vector<std::string> files = ScanCatalogueFiles(CatalogueKind::kInitialVectors);
  if (files.empty()) return {Outcome::kNothingDone, {}};
  ui.ClearBox(1, 3, 80, 25, colour::kBackground);
  const std::optional<std::string> chosen = ChooseInitialVectorFile(ui, files, remembered);
  if (!chosen) return {};
  const std::optional<std::vector<VectorPair>> all = VectorPairsOfFile(ui, *chosen);
  if (!all) return {};
  const std::vector<VectorPair> pairs = PairsOfFirstSatellite(*all);
  const VectorStart start =
      ConvertInitialVectors(all->front(), pairs, LookupStandardMagnitude(all->front().satellite),
                            EarthRotationTable::Read(session.time_offsets));
  // The code of vectors is the satellite's number, which no other satellite has.
  if (!CodeForNewSet(ui, start.elements.name, start.code)) return {};
  const std::vector<KeptFile> kept = KeepTheoryFiles(start.code);
  const std::string code_before = session.code, observation_file_before = session.observation_file;
  const bool full_menu_before = session.full_menu;
  WriteMeanElementFile({start.elements, 0});
  WriteSatelliteNumber({-1, start.code});
  session.code = start.code;
  session.observation_file = SatelliteFileName("SObs", start.code, ".sap");
  session.full_menu = false;
  session.improvement.observation_kind = -1;
  WriteObservationFile("irvsdata.tmp", start.records);

  const SavedFit saved = FitToVectors(session, start);
  DeleteFileIfExists("irvsdata.tmp");
  if (saved == SavedFit::kFailed) return {};
  // Passes that made the fit worse have put back the theory they began with.
  const double kept_sigma =
      saved == SavedFit::kWorse ? session.improvement.start_sigma : session.improvement.saved_sigma;
  if (saved == SavedFit::kUnmeasured || !(kept_sigma <= kLargestVectorSpread)) {
    // Vectors that fit no orbit give no theory: the satellite's files are put back as they were.
    PutBack(kept);
    session.code = code_before;
    session.observation_file = observation_file_before;
    session.full_menu = full_menu_before;
    ShowVectorFitRefused(ui, *chosen, saved, kept_sigma);
    return {};
  }
  ui.DrawFrame();
  ui.TitlePanel(3, " Any Key for continue ");
  ui.WaitKeyOrClick();
  ui.TitlePanel(2, "");
  ui.ClearBox(28, 1, 52, 1, colour::kBackground);
  FormatResult result;
  result.outcome = Outcome::kDone;
  return result;
}

}  // namespace

FormatMenuOutcome ChooseSatelliteFormat(Session& session) {
  Ui& ui = session.ui;
  while (true) {
    ui.ClearScreen();
    ui.PanelColours();
    ui.TitlePanel(1, "   Satellite Format   ");
    ui.TitlePanel(3, " for Quit   Q or Esc  ");
    ui.ClearBox(2, 3, 26, 11, colour::kPanelBackground);
    const std::optional<ElementFormat> format = ShowFormatMenu(ui);
    if (!format) return FormatMenuOutcome::kCancelled;
    ui.ClearBox(1, 3, 80, 25, colour::kBackground);
    ui.TitlePanel(3, " for Quit   Q or Esc  ", colour::kHighlightText);
    ui.TitlePanel(1, " choice of Satellite  ");
    ui.TitlePanel(2, FormatTitle(*format));
    try {
      FormatResult result;
      switch (*format) {
        case ElementFormat::kDraconic:
        case ElementFormat::kSao:
        case ElementFormat::kOsculating:
          result = CatalogueFormat(session, *format);
          break;
        case ElementFormat::kInitialVectors: {
          result = InitialVectorFormat(session, session.remembered_vector_file);
          if (result.outcome == Outcome::kDone) {
            DeleteFileIfExists(SatelliteFileName("SApp", session.code, ".xyz"));
            return FormatMenuOutcome::kVectorStart;
          }
          break;
        }
        case ElementFormat::kTwoLine:
          result = TwoLineFormat(session);
          break;
        case ElementFormat::kSpecial:
          result = SpecialObjectFormat(ui);
          break;
      }
      if (result.outcome == Outcome::kNothingDone) {
        Message(ui, {"no files with the data for this format", " any key to continue"});
        continue;
      }
      if (result.outcome != Outcome::kDone) continue;
      const std::optional<std::string> code = CodeForNewSet(
          ui, result.set.elements.name, SatelliteCodeFromName(result.set.elements.name));
      if (!code) continue;
      session.full_menu = true;
      if (!StartTheory(session, result.set, *format, 1, *code))
        return FormatMenuOutcome::kCancelled;
      return FormatMenuOutcome::kTheoryBuilt;
    } catch (const InputError& error) {
      ShowInputError(ui, error);
    } catch (const FieldError& error) {
      // A set whose conversion gives no finite elements is not stored.
      Message(ui, {std::string("the elements of this set cannot be used: ") + error.what(),
                   " any key to continue"});
    }
  }
}

void RebuildTheory(Session& session) {
  Ui& ui = session.ui;
  ui.ClearScreen();
  ReadTheoryElements(session);
  ui.TitlePanel(3, "just a moment please");
  ShowSatelliteHeader(ui, session.elements.name, " SAO middle elem.   ");
  session.full_menu = false;
  ui.ClearBox(28, 3, 52, 12, colour::kPanelBackground);
  ShowElementValues(ui, session.elements);
  DeleteFileIfExists(SatelliteFileName("SApp", session.code, ".xyz"));
  ui.ClearBox(2, 14, 78, 24, colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  WriteMeanElementFile({session.elements, 0});
  if (!ui.RunComputingProgram("Zelmor02.Exe") || !ui.RunComputingProgram("Zelmor03.Exe")) return;
  ui.Window(2, 14, 78, 24);
  ui.DrawFrame();
  ui.TitlePanel(3, " Any Key for continue ");
  ui.WaitKeyOrClick();
  ui.ClearBox(2, 14, 78, 24, colour::kBackground);
  ui.WholeScreen();
  ui.TextColour(7);
}

}  // namespace zelmor::driver
