/*
 * Checks the path from a line of fields parted by '!' to mean elements: the line is read into an
 * osculating set, and the set is then converted. The same kind of line fills the files that the
 * directory scan counts and that the choice on a scripted screen picks from. One default line
 * serves all of this; the tests change a few of its fields or its length.
 */
#include "driver/elements/special_objects.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "driver/astro.h"
#include "driver/elements/element_sets.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

// An element line: the fields between sixteen '!', padded to 130 characters.
std::string ElementLine(const std::string& number = "  -12", const std::string& time = "223000.00",
                        const std::string& a = " 7000.5", const std::string& e = " 0.01",
                        const std::string& i = " 65.0") {
  const std::vector<std::string> fields = {number, "x", "y",     "050997", time, "f", "g", "h", a,
                                           e,      i,   "120.0", "40.0",   "m",  "n", "o", "p"};
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) line += '!';
    line += fields[k];
  }
  line.resize(130, ' ');
  return line;
}

// The width of the field is kept: blanks and a plus sign become zeros and a minus moves to the
// front, so "  -12" gives "-0012" and " +5 " gives "0050".
TEST(NormaliseSignedField, SignsAndBlanks) {
  EXPECT_EQ(NormaliseSignedField("  -12"), "-0012");
  EXPECT_EQ(NormaliseSignedField(" +5 "), "0050");
  EXPECT_EQ(NormaliseSignedField("-1"), "-1");
}

TEST(ParseSpecialObjectLine, FieldsAndTheThreeHours) {
  const std::optional<OsculatingSet> set = ParseSpecialObjectLine(ElementLine());
  ASSERT_TRUE(set);
  EXPECT_EQ(set->name, FormatText("-12", 20));
  EXPECT_EQ(SatelliteCodeFromName(set->name), "-120");
  // The set holds the line's 22 hours plus three, so an hour above 23 is valid here. The
  // conversion takes the three off again, which puts the epoch back at 22:30 of the same day.
  EXPECT_EQ(set->hour, 25);
  EXPECT_EQ(set->minute, 30);
  EXPECT_EQ(set->year, 1997);
  EXPECT_EQ(set->axis, 7000.5);
  const MeanElements e = ConvertOsculatingSet(*set);
  EXPECT_NEAR(e.epoch_mjd, CalendarToMjd(5, 9, 1997, 22, 30, 0), 1e-9);
}

TEST(ParseSpecialObjectLine, LinesThatAreNotElementLines) {
  // The cut removes padding only, so the length alone refuses this line. The next has a
  // seventeenth '!', and each of the rest has a value out of range or a letter inside a number.
  EXPECT_FALSE(ParseSpecialObjectLine(ElementLine().substr(0, 126)));
  EXPECT_FALSE(ParseSpecialObjectLine(ElementLine() + "!"));
  EXPECT_FALSE(ParseSpecialObjectLine(ElementLine("1", "223000.00", " 70000")));
  EXPECT_FALSE(ParseSpecialObjectLine(ElementLine("1", "223000.00", " 7000", " 0.7")));
  EXPECT_FALSE(ParseSpecialObjectLine(ElementLine("1", "223000.00", " 7000", " 0.01", " 95")));
  EXPECT_FALSE(ParseSpecialObjectLine(ElementLine("1", "223000.00", " 7a00")));
  EXPECT_FALSE(ParseSpecialObjectLine(ElementLine("1", "2x3000.00")));
}

TEST(ScanSpecialObjectFiles, CountsElementLinesAndSkipsExcludedKinds) {
  testing::WorkingDirectory dir("special");
  const std::string content = ElementLine() + "\n" + ElementLine("7") + "\nshort\n";
  ReplaceFile("objects.lst", content);
  ReplaceFile("objects.txt", content);
  ReplaceFile("noext", content);
  ReplaceFile("other.dat", content);
  // The extension is not enough: a file without a single element line is left out of the list.
  ReplaceFile("empty.lst", "nothing\n");
  const std::vector<SpecialObjectFile> files = ScanSpecialObjectFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "objects.lst");
  EXPECT_EQ(files[0].sets, 2);
}

TEST(ChooseSpecialObject, FileThenLine) {
  testing::WorkingDirectory dir("special-choice");
  ReplaceFile("objects.lst",
              ElementLine("5") + "\n" + std::string(140, '-') + "\n" + ElementLine("7") + "\n");
  testing::ScriptedDisplay display;
  Ui ui(display);
  // The file; then Down to the long line that is no element line: the next one is taken.
  display.Keys({testing::Plain(13), testing::Extended(platform::scan::kDown), testing::Plain(13)});
  const SpecialObjectChoice choice = ChooseSpecialObject(ui);
  ASSERT_TRUE(choice.set);
  EXPECT_EQ(TrimBlanks(choice.set->name), "7");
}

}  // namespace
}  // namespace zelmor::driver
