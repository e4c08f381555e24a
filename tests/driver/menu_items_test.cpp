// Every item of the six- and the eight-item menu chosen once: each leads to its own action, told
// by the first screen it shows or the first program it runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/files.h"
#include "common/theory_data_file.h"
#include "driver/main_loop.h"
#include "driver/session.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

using testing::Extended;
using testing::Plain;
namespace scan = platform::scan;

enum class Action {
  kRebuild,
  kImprove,
  kImport,
  kEphemeris,
  kVisibility,
  kReview,
  kNewSatellite,
  kExit
};

struct Outcome {
  std::string what;  // "waits", or the exit code
  std::vector<std::string> programs;
  std::string screen;  // at the first wait after the choice
};

// Chooses the item `downs` below the one the menu starts on and answers each later question with
// Enter, `enters` times in all.
Outcome Choose(bool eight, int downs, int enters) {
  testing::WorkingDirectory dir("menu-items");
  testing::ScriptedDisplay display;
  display.keys_wait = false;
  Ui ui{display};
  Session session{ui};
  TheoryDataFile t;
  t.name = "only one";
  t.parameters[parameter::kEccentricity] = 0.01;
  t.parameters[parameter::kCosInclination] = 1.0;
  t.elements = {61000.5, 13.5, 1.0, 2.0, 3.0, 0.0};
  WriteTheoryDataFile("ONE1", t);
  // Without pressure terms the theory is shown with the eight items; its observations are there.
  for (const char* prefix : {"SThr", "StPr"}) {
    if (eight && prefix[1] == 't') continue;
    for (const char* ext : {".sat", ".seq"})
      ReplaceFile(prefix + std::string("ONE1") + ext, "terms");
  }
  if (eight) ReplaceFile("SObsONE1.Sap", "");
  for (int j = 0; j < downs; ++j) display.Keys({Extended(scan::kDown)});
  for (int j = 0; j < enters; ++j) display.Keys({Plain(13)});
  Outcome out;
  try {
    RunMainLoop(session);
    out.what = "returned";
  } catch (const DriverExit& e) {
    out.what = "exit " + std::to_string(e.code);
  } catch (const std::runtime_error&) {
    out.what = "waits";
  }
  out.programs = display.programs;
  out.screen = display.waited_on;
  return out;
}

bool Shows(const Outcome& o, const std::string& text) {
  return o.screen.find(text) != std::string::npos;
}

void ExpectAction(bool eight, int downs, Action action) {
  const Outcome first = Choose(eight, downs, 1), later = Choose(eight, downs, 6);
  const char* const kImportMessage = "no file  *.Obs  with the observations";
  switch (action) {
    case Action::kRebuild:
      ASSERT_FALSE(first.programs.empty());
      EXPECT_EQ(first.programs[0], "Zelmor02.Exe");
      break;
    case Action::kImprove:
      // With its observations at hand the improvement starts at once, else it imports first.
      if (eight) {
        EXPECT_NE(std::find(first.programs.begin(), first.programs.end(), "Zelmor05.Exe"),
                  first.programs.end());
        EXPECT_FALSE(Shows(first, kImportMessage));
      } else {
        EXPECT_TRUE(Shows(first, kImportMessage)) << first.screen;
      }
      break;
    case Action::kImport:
      EXPECT_TRUE(Shows(first, kImportMessage)) << first.screen;
      EXPECT_TRUE(first.programs.empty());
      break;
    case Action::kEphemeris:
      EXPECT_TRUE(Shows(first, "Number of Station ?")) << first.screen;
      EXPECT_TRUE(Shows(later, "choice of interval")) << later.screen;
      break;
    case Action::kVisibility:
      // The station, then the chart, which the test's display cannot open.
      EXPECT_TRUE(Shows(first, "Number of Station ?")) << first.screen;
      EXPECT_FALSE(Shows(later, "choice of interval")) << later.screen;
      EXPECT_EQ(later.what, "exit 1");
      break;
    case Action::kReview:
      // No table to view: the menu again, nothing run.
      EXPECT_EQ(first.what, "waits");
      EXPECT_TRUE(Shows(first, "SAO middle elem.")) << first.screen;
      EXPECT_FALSE(Shows(first, "Station"));
      EXPECT_TRUE(first.programs.empty());
      break;
    case Action::kNewSatellite:
      EXPECT_TRUE(Shows(first, "Satellite Format")) << first.screen;
      break;
    case Action::kExit:
      EXPECT_EQ(first.what, "exit 0");
      EXPECT_TRUE(first.programs.empty());
      break;
  }
}

// The items as the menu panel lists them, top to bottom.
std::vector<std::string> MenuItemsShown(bool eight) {
  const Outcome menu = Choose(eight, 0, 0);
  std::vector<std::string> items;
  std::size_t at = 0;
  for (std::string row; at < menu.screen.size();) {
    const std::size_t end = menu.screen.find('\n', at);
    row = menu.screen.substr(at, end - at);
    at = end + 1;
    if (row.size() < 60) continue;
    std::string cell = row.substr(55, 22);
    const std::size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    cell = cell.substr(first, last - first + 1);
    for (const char* item :
         {"to rebuild Theory", "to improve Orbit", "new observations", "Ephemeris", "Visibility",
          "reView Ephemeris", "to new Satellite", "to Exit programm"}) {
      if (cell == item) items.push_back(cell);
    }
  }
  return items;
}

TEST(MenuItems, TheMenusListTheirItemsInOrder) {
  EXPECT_EQ(MenuItemsShown(false),
            (std::vector<std::string>{"to improve Orbit", "Ephemeris", "Visibility",
                                      "reView Ephemeris", "to new Satellite", "to Exit programm"}));
  EXPECT_EQ(MenuItemsShown(true),
            (std::vector<std::string>{"to rebuild Theory", "to improve Orbit", "new observations",
                                      "Ephemeris", "Visibility", "reView Ephemeris",
                                      "to new Satellite", "to Exit programm"}));
}

// Both menus start on "Ephemeris" and wrap around at their ends.
TEST(MenuItems, EachItemOfTheSixItemMenuLeadsToItsAction) {
  const Action six[] = {Action::kEphemeris,    Action::kVisibility, Action::kReview,
                        Action::kNewSatellite, Action::kExit,       Action::kImprove};
  for (int downs = 0; downs < 6; ++downs) {
    SCOPED_TRACE(downs);
    ExpectAction(false, downs, six[downs]);
  }
}

TEST(MenuItems, EachItemOfTheEightItemMenuLeadsToItsAction) {
  const Action eight[] = {Action::kEphemeris,    Action::kVisibility, Action::kReview,
                          Action::kNewSatellite, Action::kExit,       Action::kRebuild,
                          Action::kImprove,      Action::kImport};
  for (int downs = 0; downs < 8; ++downs) {
    SCOPED_TRACE(downs);
    ExpectAction(true, downs, eight[downs]);
  }
}

}  // namespace
}  // namespace zelmor::driver
