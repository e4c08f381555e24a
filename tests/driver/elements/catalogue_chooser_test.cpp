#include "driver/elements/catalogue_chooser.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "driver/elements/catalogue_scan.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

using testing::Extended;
using testing::Plain;
namespace scan = platform::scan;

std::vector<CatalogueEntry> OneSatellite() {
  CatalogueEntry e;
  e.name = "Arax";
  e.values = FormatExampleValues(ElementFormat::kSao);
  return {e};
}

class CatalogueChooserTest : public ::testing::Test {
 protected:
  CatalogueChooserTest() : dir("catalogue-chooser") { display.keys_wait = false; }
  testing::WorkingDirectory dir;
  testing::ScriptedDisplay display;
  Ui ui{display};
};

TEST_F(CatalogueChooserTest, OneSatelliteAndNewElementsWrap) {
  std::vector<CatalogueEntry> entries = OneSatellite();
  // Up from the satellite reaches "new elements", Down from there the satellite again.
  display.Keys({Extended(scan::kUp), Extended(scan::kDown), Plain(13)});
  EXPECT_EQ(ChooseSatellite(ui, ElementFormat::kSao, entries, "SAO.Elm"), 1);
  EXPECT_NE(display.waited_on.find("new elements"), std::string::npos);
  EXPECT_NE(display.waited_on.find("   Epoch  in MJD"), std::string::npos);
  // PgDn goes to the last satellite, not to "new elements".
  display.Keys({Extended(scan::kUp), Extended(scan::kPgDn), Plain(13)});
  EXPECT_EQ(ChooseSatellite(ui, ElementFormat::kSao, entries, "SAO.Elm"), 1);
  // 'q' leaves like Esc; so does a click on the right title panel.
  display.Keys({Plain('q')});
  EXPECT_FALSE(ChooseSatellite(ui, ElementFormat::kSao, entries, "SAO.Elm"));
  display.Click(60, 1);
  EXPECT_FALSE(ChooseSatellite(ui, ElementFormat::kSao, entries, "SAO.Elm"));
  // A click on the highlighted satellite chooses it.
  display.Click(10, 4);
  EXPECT_EQ(ChooseSatellite(ui, ElementFormat::kSao, entries, "SAO.Elm"), 1);
}

TEST_F(CatalogueChooserTest, NewElementsAreEnteredAndAppended) {
  std::vector<CatalogueEntry> entries = OneSatellite();
  display.Click(10, 5);  // "new elements": the first click highlights it, the second chooses
  display.Click(10, 5);
  display.Text("Sat 2\r");
  display.Text("50686\r");
  display.Text("\r\r\r\r\r\r\r");
  EXPECT_EQ(ChooseSatellite(ui, ElementFormat::kSao, entries, "SAO.Elm"), 2);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].name, " Sat 2");
  EXPECT_EQ(entries[1].values[0], " 50686");
  EXPECT_EQ(entries[1].values[1], FormatExampleValues(ElementFormat::kSao)[1]);
  const std::vector<CatalogueEntry> back =
      ParseCatalogue(ReadTextFile("SAO.Elm"), ElementFormat::kSao);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(TrimBlanks(back[0].name), "Sat 2");
}

TEST_F(CatalogueChooserTest, EscInAnEntryFieldAbandonsTheEntry) {
  display.Text("Name\r12");
  display.Keys({Plain(27)});
  EXPECT_FALSE(EnterNewSatellite(ui, ElementFormat::kOsculating));
  // A click on the title panel's Esc does the same; other clicks are Enter.
  display.Click(40, 10);  // Enter in the name field: "unknown"
  display.Click(70, 1);
  EXPECT_FALSE(EnterNewSatellite(ui, ElementFormat::kOsculating));
}

TEST_F(CatalogueChooserTest, TheNameTakesThirteenCharactersAndQIsALetter) {
  // The 13th letter ends the name; the 14th clears the first value's field without being
  // taken, and the blank value that Enter then leaves is no number: the field asks again.
  display.Text("qqqqqqqqqqqqqq\r");
  display.Text("\r\r\r\r\r\r\r\r");
  const std::optional<CatalogueEntry> entry = EnterNewSatellite(ui, ElementFormat::kSao);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, " qqqqqqqqqqqqq");
  EXPECT_EQ(entry->values[0], FormatExampleValues(ElementFormat::kSao)[0]);
  EXPECT_TRUE(display.events.empty());
}

// A typed value outside what an orbit can have is refused with what is taken, under the fields;
// the field asks again, and the message goes once a value is taken.
TEST_F(CatalogueChooserTest, AValueOutsideItsRangeIsRefusedWithTheRangeTaken) {
  display.Text("Sat\r\r\r\r\r1.5\r");
  EXPECT_THROW(EnterNewSatellite(ui, ElementFormat::kSao), std::runtime_error);
  EXPECT_NE(display.waited_on.find("value 5 \"1.5\" is not taken:"), std::string::npos)
      << display.waited_on;
  EXPECT_NE(display.waited_on.find("the eccentricity is taken from 0 up to, not including, 1"),
            std::string::npos)
      << display.waited_on;
  EXPECT_NE(display.waited_on.find("please type it again"), std::string::npos);

  display.Text("Sat\r\r\r\r\r1.5\r0.5\r\r\r\r");
  const std::optional<CatalogueEntry> entry = EnterNewSatellite(ui, ElementFormat::kSao);
  ASSERT_TRUE(entry);
  EXPECT_EQ(TrimBlanks(entry->values[4]), "0.5");
  EXPECT_EQ(display.waited_on.find("is not taken"), std::string::npos) << display.waited_on;
}

// A file name longer than the chooser's column is not cut without a word: it ends in ".." in the
// column, and the highlighted one stands whole under the list.
TEST_F(CatalogueChooserTest, ALongFileNameIsShownWhole) {
  const std::string long_name = "laser-station-graz-week-52.tle";
  const std::vector<std::string> files = {long_name, "b.tle"};
  for (const std::string& name : files) ReplaceFile(name, "a line\r\n");
  // The screen as it waits with the long name highlighted, then with the short one.
  display.Keys({Plain(27)});
  EXPECT_FALSE(ChooseListedFile(ui, files, PlainPreview, false));
  EXPECT_NE(display.waited_on.find(" laser-station-graz..\n"), std::string::npos)
      << display.waited_on;
  EXPECT_NE(display.waited_on.find("\n file " + long_name + "\n"), std::string::npos)
      << display.waited_on;
  display.Keys({Extended(scan::kDown), Plain(27)});
  EXPECT_FALSE(ChooseListedFile(ui, files, PlainPreview, false));
  EXPECT_EQ(display.waited_on.find("file " + long_name), std::string::npos) << display.waited_on;
}

}  // namespace
}  // namespace zelmor::driver
