/*
 * Plays an operator's key presses through the format menu and checks which files, satellite code
 * and theory programs result. The catalogue and theory files are laid down first, the keys are
 * queued on a scripted display, and ChooseSatelliteFormat then runs until it returns an outcome or
 * throws. Theory programs are replaced by a function that reads the files the menu has written and
 * leaves a theory data file behind, so later choices see the satellite as known. The state shared
 * between calls is in those files and in the session.
 */
#include "driver/elements/element_entry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/files.h"
#include "common/mean_element_file.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "driver/elements/element_sets.h"
#include "driver/session.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

using testing::Extended;
using testing::Plain;
using testing::ScriptedDisplay;
namespace scan = platform::scan;

// The numbers only have to make a theory data file that can be written and read back; the tests
// look at the name, which tells whose theory a code holds.
TheoryDataFile TheoryNamed(const std::string& name) {
  TheoryDataFile t;
  t.name = name;
  t.parameters[parameter::kEccentricity] = 0.01;
  t.parameters[parameter::kCosInclination] = 1.0;
  t.elements = {61000.5, 13.5, 1.0, 2.0, 3.0, 0.0};
  return t;
}

// The theory programs as the tests play them: Zelmor02 writes a theory data file for the
// elements it was given.
platform::ProgramOutcome FakeTheory(const std::string& program) {
  // The mean element file and the number file must both be on disk before this program starts: the
  // first gives the name, the second the code under which the theory is stored. Other programs,
  // such as Zelmor03.Exe, just succeed and write nothing.
  if (program == "Zelmor02.Exe") {
    const MeanElementFile in = ReadMeanElementFile();
    WriteTheoryDataFile(ReadSatelliteNumber(1).code, TheoryNamed(in.elements.name));
  }
  platform::ProgramOutcome ok;
  ok.kind = platform::ProgramOutcome::Kind::kExited;
  return ok;
}

// Appends rather than replaces, so two calls on the same file give a catalogue of two satellites
// in the order of the calls. The values are the format's own examples.
void WriteCatalogue(const char* file, const std::string& name, ElementFormat format) {
  CatalogueEntry entry;
  entry.name = name;
  entry.values = FormatExampleValues(format);
  AppendCatalogueBlock(file, entry, format);
}

// The order of the members matters: the session holds the ui and the ui holds the display, so each
// must be built before its user and outlive it. The directory comes first and is therefore removed
// from use last.
class FormatMenuTest : public ::testing::Test {
 protected:
  FormatMenuTest() : dir("format-menu") {
    display.run = FakeTheory;
    display.keys_wait = false;  // each key comes when the screen waits for it
  }
  testing::WorkingDirectory dir;
  ScriptedDisplay display;
  Ui ui{display};
  Session session{ui};
};

// Key runs count from the item highlighted when the menu opens: SAO is two above it, draconic
// three above, two-line sets one below and the way out of the program three below. A change to the
// menu's order or to its starting item breaks these runs.
TEST_F(FormatMenuTest, TheCodeOfAnotherSatelliteIsErasedOnlyWhenTheOperatorSaysSo) {
  WriteTheoryDataFile("LAGE", TheoryNamed("LAGEOS 1"));
  ReplaceFile("STPrLAGE.seq", "terms");
  WriteCatalogue("SAO.Elm", "LAGEOS 2", ElementFormat::kSao);
  // SAO format, the one satellite, then No; Esc leaves the format menu.
  display.Keys(
      {Extended(scan::kUp), Extended(scan::kUp), Plain(13), Plain(13), Plain('n'), Plain(27)});
  EXPECT_EQ(ChooseSatelliteFormat(session), FormatMenuOutcome::kCancelled);
  EXPECT_TRUE(display.programs.empty());
  EXPECT_EQ(ReadTheoryDataFile("LAGE")->name.substr(0, 8), "LAGEOS 1");
  EXPECT_TRUE(FileExists("STPrLAGE.seq"));

  // The same choice answered with y: the old terms file must go, since it was made for LAGEOS 1,
  // and both programs run in this order. The last key, a space, is for the screen that follows the
  // theory.
  display.Keys(
      {Extended(scan::kUp), Extended(scan::kUp), Plain(13), Plain(13), Plain('y'), Plain(' ')});
  EXPECT_EQ(ChooseSatelliteFormat(session), FormatMenuOutcome::kTheoryBuilt);
  EXPECT_EQ(display.programs, (std::vector<std::string>{"Zelmor02.Exe", "Zelmor03.Exe"}));
  EXPECT_FALSE(FileExists("STPrLAGE.seq"));
  const MeanElementFile written = ReadMeanElementFile();
  EXPECT_EQ(TrimBlanks(written.elements.name), "LAGEOS 2");
  EXPECT_EQ(written.flag, 1);
  EXPECT_DOUBLE_EQ(written.elements.mean_motion, 13.141582);
  EXPECT_EQ(TrimBlanks(session.elements.name), "LAGEOS 2");
}

// LAGEOS 1 and LAGEOS 2 both give the code LAGE: the second is told so and, on Enter, gets a code
// of its own, so that neither reads or writes the other's files; each keeps its code afterwards.
TEST_F(FormatMenuTest, ASecondSatelliteOfATakenCodeGetsACodeOfItsOwn) {
  WriteTheoryDataFile("LAGE", TheoryNamed("LAGEOS 1"));
  ReplaceFile("SObsLAGE.sap", "the ranges of LAGEOS 1");
  WriteCatalogue("SAO.Elm", "LAGEOS 1", ElementFormat::kSao);
  WriteCatalogue("SAO.Elm", "LAGEOS 2", ElementFormat::kSao);
  const std::vector<platform::Key> sao = {Extended(scan::kUp), Extended(scan::kUp), Plain(13)};
  // Replaces the whole queue instead of adding to it, so that keys left from an earlier call, such
  // as the one that ends in an exception, cannot reach the next. LAGEOS 2 is the second entry and
  // needs one step down.
  const auto choose = [&](bool second, std::vector<platform::Key> then) {
    std::vector<platform::Key> keys = sao;
    if (second) keys.push_back(Extended(scan::kDown));
    keys.push_back(Plain(13));
    keys.insert(keys.end(), then.begin(), then.end());
    display.events.assign(keys.begin(), keys.end());
    return ChooseSatelliteFormat(session);
  };
  // The question, as the screen shows it while it waits.
  EXPECT_THROW(choose(true, {}), std::runtime_error);
  EXPECT_NE(display.waited_on.find("the code LAGE belongs to the satellite LAGEOS 1"),
            std::string::npos)
      << display.waited_on;
  EXPECT_NE(display.waited_on.find("LAGEOS 2 gets the code LAG2 of its own: press Enter"),
            std::string::npos)
      << display.waited_on;
  EXPECT_TRUE(display.programs.empty());
  EXPECT_EQ(choose(true, {Plain(13), Plain(' ')}), FormatMenuOutcome::kTheoryBuilt);
  EXPECT_EQ(ReadSatelliteNumber(1).code, "LAG2");
  EXPECT_EQ(TrimBlanks(ReadTheoryDataFile("LAG2")->name), "LAGEOS 2");
  EXPECT_EQ(TrimBlanks(ReadTheoryDataFile("LAGE")->name), "LAGEOS 1");
  EXPECT_EQ(ReadFileBytes("SObsLAGE.sap"), "the ranges of LAGEOS 1");
  EXPECT_EQ(session.observation_file, "SObsLAG2.sap");

  // A new set of either goes to its own files without a question.
  EXPECT_EQ(choose(true, {Plain(' ')}), FormatMenuOutcome::kTheoryBuilt);
  // The keys hold no answer to a question, only the closing space: LAG2 and LAGE now each have a
  // theory file that names its satellite.
  EXPECT_EQ(ReadSatelliteNumber(1).code, "LAG2");
  EXPECT_EQ(choose(false, {Plain(' ')}), FormatMenuOutcome::kTheoryBuilt);
  EXPECT_EQ(ReadSatelliteNumber(1).code, "LAGE");
  EXPECT_EQ(TrimBlanks(ReadTheoryDataFile("LAG2")->name), "LAGEOS 2");
  EXPECT_EQ(ReadFileBytes("SObsLAGE.sap"), "the ranges of LAGEOS 1");
}

// The first choice joins the first three characters to the last one of the name: LAGEOS 2 gives
// LAG2 and COSMOS 1989 (E gives COSE. By that rule 7603 1 would give 7601, which is digits alone
// and must not be offered; a name of digits only leaves no code at all.
TEST(AlternativeCodes, FromTheNameNeverDigitsAlone) {
  const std::vector<std::string> lageos = AlternativeCodes("LAGEOS 2");
  ASSERT_GE(lageos.size(), 3u);
  EXPECT_EQ(lageos[0], "LAG2");
  EXPECT_EQ(lageos[1], "LAG1");
  const std::vector<std::string> cosmos = AlternativeCodes("COSMOS 1989 (E");
  EXPECT_EQ(cosmos[0], "COSE");
  for (const auto& list : {lageos, cosmos, AlternativeCodes("7603 1"), AlternativeCodes("AB")}) {
    for (const std::string& code : list) {
      EXPECT_EQ(code.size(), 4u);
      EXPECT_NE(code.find_first_not_of("0123456789"), std::string::npos) << code;
    }
  }
  EXPECT_TRUE(AlternativeCodes("7603").empty());
}

TEST_F(FormatMenuTest, ATypedDraconicSetGoesToTheCollectionFileAndNoNumberIsTaken) {
  WriteCatalogue("KOCMOCDr.Elm", "Topex", ElementFormat::kDraconic);
  std::string keys;
  display.Keys({Extended(scan::kUp), Extended(scan::kUp), Extended(scan::kUp), Plain(13),
                Plain(13),                           // the collection file
                Extended(scan::kDown), Plain(13)});  // "new elements"
  // Enter on an empty field takes the example value. After the name, two of them pass the date and
  // the time, E is refused as the third value, and the six that follow fill values three to eight.
  display.Text("Ne\r\r\r");
  display.Text("E\r");  // the third value: "E" is no number and is asked for again
  display.Text("\r\r\r\r\r\r");
  display.Keys({Plain(' ')});
  EXPECT_EQ(ChooseSatelliteFormat(session), FormatMenuOutcome::kTheoryBuilt);
  const TextFile collection = ReadTextFile("KOCMOCDr.Elm");
  // Two blocks of nine lines. The new one starts at index 9, so its third value is at 9 + 3 = 12
  // and holds the example, not the refused E. The short name Ne is raised to capitals and filled
  // with zeros to NE00.
  ASSERT_EQ(collection.lines.size(), 18u);
  EXPECT_EQ(collection.lines[9], FormatText(" Ne", 20) + "          name of satellite");
  EXPECT_EQ(collection.lines[12].substr(0, 20), FormatExampleValues(ElementFormat::kDraconic)[2]);
  EXPECT_EQ(ReadSatelliteNumber(1).code, "NE00");
}

TEST_F(FormatMenuTest, AFailedTheoryProgramGoesBackWithoutShowingOldResults) {
  WriteTheoryDataFile("ARAX", TheoryNamed("Arax"));
  WriteCatalogue("SAO.Elm", "Arax", ElementFormat::kSao);
  display.keys_wait = false;
  // The program ends by itself but with code 1, which must count as a failure. The theory file
  // already there for Arax would otherwise pass for a new result. Zelmor03.Exe is not started, and
  // the space answers the message.
  display.run = [](const std::string&) {
    platform::ProgramOutcome failed;
    failed.kind = platform::ProgramOutcome::Kind::kExited;
    failed.code = 1;
    return failed;
  };
  display.Keys({Extended(scan::kUp), Extended(scan::kUp), Plain(13), Plain(13), Plain(' ')});
  EXPECT_EQ(ChooseSatelliteFormat(session), FormatMenuOutcome::kCancelled);
  EXPECT_EQ(display.programs, (std::vector<std::string>{"Zelmor02.Exe"}));
  EXPECT_TRUE(display.events.empty());
}

TEST_F(FormatMenuTest, NoFilesForAFormat) {
  // Two-line sets without a file: the message, a key, the menu again.
  display.Keys({Extended(scan::kDown), Plain(13), Plain(' '), Plain('q')});
  EXPECT_EQ(ChooseSatelliteFormat(session), FormatMenuOutcome::kCancelled);
  // The last item leaves the program.
  display.Keys({Extended(scan::kDown), Extended(scan::kDown), Extended(scan::kDown), Plain(13)});
  // Leaving the program is an exception, not an outcome, so it passes through the callers of the
  // menu.
  EXPECT_THROW(ChooseSatelliteFormat(session), DriverExit);
}

}  // namespace
}  // namespace zelmor::driver
