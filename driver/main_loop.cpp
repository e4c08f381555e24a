/*
 * Runs the operator's session as a state machine: each turn SelectWorkingSatellite settles the
 * state, the matching screen yields a choice, the chosen dialogue runs, and its result proposes
 * the state for the next turn. The menu screens read the theory elements into the session before
 * they draw, so the name and the values shown come from one set. Dialogues ask for the end through
 * session.dialog_result, which the loop tests after its switch, while closing the main menu
 * without a choice leads back to the chooser state.
 */
#include "driver/main_loop.h"

#include "common/errors.h"
#include "common/fields.h"
#include "driver/elements/element_entry.h"
#include "driver/ephemeris/ephemeris_run.h"
#include "driver/forecast/forecast.h"
#include "driver/improvement/improvement.h"
#include "driver/kit/screen_kit.h"
#include "driver/kit/viewer.h"
#include "driver/outcome.h"
#include "driver/satellite_files.h"
#include "driver/session.h"

namespace zelmor::driver {
namespace {

// The order is fixed by this table's users: index k is case k + 1 of the switch in RunMainLoop,
// and both kHelp and the six-item list pick labels by index.
const std::array<std::string, 8> kMainItems = {
    " to rebuild Theory  ", " to improve Orbit   ", " new observations   ", "     Ephemeris      ",
    "    Visibility      ", " reView Ephemeris   ", " to new Satellite   ", " to Exit programm   "};

struct HelpLine {
  int row;
  int item;  // index into kMainItems
  const char* text;
};
constexpr HelpLine kHelp[] = {{2, 3, "to obtain Azimut , Altitude and Range"},
                              {3, 4, "to make deal with the other Satellite"},
                              {4, 5, "to Stop . Keys  X, F10 may be pressed"},
                              {6, 0, "may be used for Photo Data Processing"},
                              {7, 1, "for example satellite Arax 05.09.1997"},
                              {8, 2, "file  AR_11.Obs with the observations"}};

// The choice is numbered as in the menu shown, so for the six-item state the caller must translate
// it to the eight-item numbering.
MenuResult ShowMainMenu(Session& session, DriverState state) {
  Ui& ui = session.ui;
  ui.ClearScreen();
  ReadTheoryElements(session);
  ShowSatelliteHeader(ui, session.elements.name, " SAO middle elem.   ");
  ui.ClearBox(28, 3, 52, 12, colour::kPanelBackground);
  ui.DrawFrame();
  ShowElementValues(ui, session.elements);
  ui.ClearBox(2, 15, 78, 23, colour::kPanelBackground);
  ui.DrawFrame();
  for (const HelpLine& line : kHelp) {
    ui.TextColour(colour::kHighlightText);
    ui.WriteAt(8, line.row, kMainItems[static_cast<std::size_t>(line.item)] + "  : ");
    ui.TextColour(colour::kPanelText);
    ui.Write(line.text);
  }
  ui.TitlePanel(3, " for Quit   Q or Esc  ");
  std::vector<std::string> items;
  int start = 0;
  if (state == DriverState::kEightItemMenu) {
    items.assign(kMainItems.begin(), kMainItems.end());
    start = 4;
  } else {
    // Indexes 0 and 2 are left out, in step with kSixToEight in RunMainLoop. Both of them stand
    // before the starting item, so start 4 of the long menu and start 2 of this one name the same
    // item.
    for (int k : {1, 3, 4, 5, 6, 7}) items.push_back(kMainItems[static_cast<std::size_t>(k)]);
    start = 2;
  }
  const int n = static_cast<int>(items.size());
  // Rows 3 to n + 4 hold one row for each item and two for the frame: 3 to 12 for eight items, 3
  // to 10 for six. The clearing after the menu must use the same bounds, or remnants stay on the
  // screen.
  ui.ClearBox(54, 3, 78, n + 4, colour::kPanelBackground);
  ui.PanelColours();
  ui.DrawFrame();
  const MenuResult result = RunVerticalMenu(ui, items, start);
  ui.ClearBox(54, 1, 78, 1, colour::kBackground);
  ui.ClearBox(54, 3, 78, n + 4, colour::kBackground);
  ui.PanelColours();
  return result;
}

// Leaving the menu without a choice counts as 2, so a theory is built only on an explicit 1. The
// element box shows seven values, without the drift, and is therefore a row shorter than in the
// main menu.
int OfferTheoryConstruction(Session& session) {
  Ui& ui = session.ui;
  ui.ClearScreen();
  ReadTheoryElements(session);
  ShowSatelliteHeader(ui, session.elements.name, " SAO middle elem.   ");
  ui.ClearBox(28, 3, 52, 11, colour::kPanelBackground);
  ShowElementValues(ui, session.elements, 7, 11);
  ui.PanelColours();
  ui.TitlePanel(3, " choice of Satellite  ");
  const std::array<std::string, 2> items = {" to constr. Theory  ", "to  another Elements"};
  ui.ClearBox(54, 3, 78, 6, colour::kPanelBackground);
  ui.PanelColours();
  const MenuResult result = RunVerticalMenu(ui, items, 1);
  ui.ClearBox(54, 1, 78, 1, colour::kBackground);
  ui.ClearBox(54, 3, 78, 6, colour::kBackground);
  ui.PanelColours();
  return result.choice.value_or(2);
}

// The flag full_menu is read after ChooseSatelliteFormat has returned, so a change made there
// already counts.
DriverState AfterFormatMenu(const Session& session, FormatMenuOutcome outcome) {
  if (outcome == FormatMenuOutcome::kCancelled) return DriverState::kChooser;
  return session.full_menu ? DriverState::kEightItemMenu : DriverState::kSixItemMenu;
}

// After an import only kDone leads on to the improvement. The improvement repeats while it answers
// kRunAgain, but a quit recorded in dialog_result stops it before the next pass.
void Improve(Session& session, bool import_first) {
  Outcome outcome = Outcome::kRunAgain;
  if (import_first) {
    const Outcome imported = NewObservations(session, session.improvement);
    if (imported == Outcome::kQuit) session.dialog_result = Outcome::kQuit;
    outcome = imported == Outcome::kDone ? Outcome::kRunAgain : Outcome::kDone;
  }
  while (outcome == Outcome::kRunAgain && session.dialog_result != Outcome::kQuit) {
    outcome = ImproveOrbit(session, session.improvement);
  }
}

// Outcomes other than kQuit leave dialog_result untouched, and the operator returns to the menu.
void Note(Session& session, Outcome outcome) {
  if (outcome == Outcome::kQuit) session.dialog_result = Outcome::kQuit;
}

}  // namespace

// ShowElementValues relies on this order: it takes the first values up to its count and gives
// index 7, the drift, twelve decimals.
std::array<double, 8> ElementValues(const MeanElements& e) {
  return {e.epoch_mjd,    e.perigee,      e.node,        e.inclination,
          e.eccentricity, e.mean_anomaly, e.mean_motion, e.drift};
}

void ShowSatelliteHeader(Ui& ui, const std::string& name, const std::string& title) {
  ui.TitlePanel(1, "     Satellite       ", colour::kHighlightText);
  ui.ClearBox(2, 3, 26, 5, colour::kPanelBackground);
  ui.DrawFrame();
  ui.TextColour(colour::kHighlightText);
  ui.WriteAt(3, 2, RightAligned(name, 20));
  ui.TitlePanel(2, title, colour::kHighlightText);
}

// The count must lie within 0 to 8, the size of the value array. Value k goes to window row k + 2,
// so seven values fill rows 2 to 8 of the nine rows that a bottom of 11 gives.
void ShowElementValues(Ui& ui, const MeanElements& e, int count, int bottom) {
  ui.Window(28, 3, 52, bottom);
  ui.Background(colour::kPanelBackground);
  ui.TextColour(colour::kHighlightText);
  const std::array<double, 8> values = ElementValues(e);
  for (int k = 0; k < count; ++k) {
    const double v = values[static_cast<std::size_t>(k)];
    std::string text;
    // A value that FormatFixed refuses costs only its own row; the others are still shown.
    try {
      text = k == 7 ? FormatFixed(v, 16, 12) : FormatFixed(v, 16, 8);
    } catch (const FieldError&) {
      text = "             ???";
    }
    ui.WriteAt(3, k + 2, text);
  }
}

void RunMainLoop(Session& session) {
  Ui& ui = session.ui;
  DriverState state = DriverState::kChooser;
  // A quit left in the session would otherwise end the loop after its first turn.
  session.dialog_result = Outcome::kDone;
  bool quit = false;
  while (!quit) {
    // The last turn's state goes in as a proposal and the answer replaces it, so a state set in
    // the switch takes effect only through this call.
    state = SelectWorkingSatellite(session, state);
    switch (state) {
      case DriverState::kNoSatellite:
        state = AfterFormatMenu(session, ChooseSatelliteFormat(session));
        break;
      case DriverState::kNoTheory:
        if (OfferTheoryConstruction(session) == 1) {
          RebuildTheory(session);
          state = session.full_menu ? DriverState::kEightItemMenu : DriverState::kSixItemMenu;
        } else {
          state = AfterFormatMenu(session, ChooseSatelliteFormat(session));
        }
        break;
      case DriverState::kEightItemMenu:
      case DriverState::kSixItemMenu: {
        const bool eight = state == DriverState::kEightItemMenu;
        const MenuResult menu = ShowMainMenu(session, state);
        // The six-item menu shows items 2 and 4-8 of the eight.
        constexpr int kSixToEight[] = {0, 2, 4, 5, 6, 7, 8};
        // Choice 3 of the six-item menu becomes 5, the visibility forecast; no choice becomes 0,
        // which runs nothing.
        const int item = !menu.choice ? 0 : eight ? *menu.choice : kSixToEight[*menu.choice];
        switch (item) {
          case 1:
            RebuildTheory(session);
            break;
          // With eight items shown, item 2 imports only when no observation file is present,
          // whereas item 3 imports regardless.
          case 2:
            // In the six-item menu the improvement always imports first.
            Improve(session, !eight || !session.observation_file_present);
            break;
          case 3:
            Improve(session, true);
            break;
          case 4:
            Note(session, RunEphemeris(session));
            break;
          case 5:
            Note(session, ForecastCulminations(session));
            break;
          case 6:
            ReviewEphemerisFiles(session);
            break;
          case 7: {
            const FormatMenuOutcome outcome = ChooseSatelliteFormat(session);
            // Unlike AfterFormatMenu, this also asks which menu was open: from the six-item menu
            // the proposal stays at six items.
            state = outcome == FormatMenuOutcome::kCancelled ? DriverState::kChooser
                    : eight && session.full_menu             ? DriverState::kEightItemMenu
                                                             : DriverState::kSixItemMenu;
            break;
          }
          case 8:
            quit = true;
            break;
          default:
            break;
        }
        if (!menu.choice) state = DriverState::kChooser;
        break;
      }
      case DriverState::kChooser:
        break;
    }
    if (session.dialog_result == Outcome::kQuit) quit = true;
    ui.Background(colour::kBackground);
    ui.WholeScreen();
    ui.Clear();
    ui.PollUserAbort();
  }
  ui.Background(colour::kBackground);
  ui.TextColour(7);
  ui.WholeScreen();
  ui.Clear();
  ui.ShowNormalCursor();
  CleanUpAndHalt();
}

}  // namespace zelmor::driver
