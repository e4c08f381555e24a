/*
 * Checks the path of draconic elements from an operator's raw lines to the comparison panel.
 * NormaliseDraconicFile turns raw lines into a work catalogue of nine-line sets, ParseCatalogue
 * splits that into entries, and ParseDraconicValues reads one entry as numbers or throws
 * InputError. ComparisonPartner and ShowDraconicComparison then address the parsed entries by
 * index. A bad value stays in its set as text until it is read, so the other sets still parse.
 */
#include "driver/elements/draconic.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "driver/astro.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

// Builds one set as nine lines: name, date, time, period, change of period, inclination and three
// fixed values. The tests rely on these offsets, for example 3 for the period and 5 for the
// inclination. The period carries its unit, so a reader has to take the first word alone.
std::vector<std::string> Set(const std::string& name, const std::string& date,
                             const std::string& period, const std::string& change,
                             const std::string& inclination) {
  return {name,        date,      " 2  27  13.66", period + " min", change,
          inclination, " 45.130", " 0.000081",     " 0.000046"};
}

// An error of 0 means that the whole word is a number; otherwise it tells where the fault is. In
// 11x.4 the x is the third character of the word, hence 3.
TEST(FirstWordNumber, WordAndFaultPosition) {
  const FirstWord w = FirstWordNumber("   112.42 min");
  EXPECT_EQ(w.word, "112.42");
  EXPECT_EQ(w.error, 0);
  EXPECT_DOUBLE_EQ(w.number, 112.42);
  EXPECT_EQ(FirstWordNumber(" 11x.4").error, 3);
}

TEST(NormaliseDraconicFile, KnownSatellitesRepeatedNamesAndMissingChange) {
  std::vector<std::string> lines = Set("T/P", "05  9  97", "112.4", "-0.17e-8", "66.04");
  for (const auto& l : Set("again", "05  9  97", "112.5", "-0.17e-8", "66.00")) lines.push_back(l);
  // A set without its change of period: the inclination comes fourth.
  std::vector<std::string> third = Set("Lageos", "06 9 97", "225.7", "109.8", "45.1");
  // Offset 5 holds 45.1. With it gone, 109.8 stands fourth among the values, where a change of
  // period would be.
  third.erase(third.begin() + 5);
  lines.insert(lines.end(), third.begin(), third.end());
  for (const auto& l : Set("bad", "07 9 97", "1x1", "0.0", "50.0")) lines.push_back(l);
  const std::vector<std::string> out = NormaliseDraconicFile({"a.kdr", lines}).lines;
  // Four sets go in and 27 lines, three sets, come out: Lageos starts at 9, so the first two sets
  // have become one. The missing change is filled in as 0.0 at 13, which moves 109.8 to 14. The
  // period of the last set is at 18 + 3 = 21.
  ASSERT_EQ(out.size(), 27u);
  EXPECT_EQ(out[0], "Topex   05  9  97");
  EXPECT_EQ(out[9], "Lageos");
  EXPECT_EQ(out[13], "0.0");
  EXPECT_EQ(out[14], "109.8");
  EXPECT_EQ(out[21].substr(0, 5), "Error");
  // The work catalogue reads as one; the set with the error is no number there, not a crash.
  const std::vector<CatalogueEntry> sets =
      ParseCatalogue({"KDrOne.tmp", out}, ElementFormat::kDraconic);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_THROW(ParseDraconicValues(sets[2], "KDrOne.tmp"), InputError);
  EXPECT_FALSE(ComparisonPartner(sets, 2));
}

TEST(NormaliseDraconicFile, AFaultIsToldByTheOperatorsFileAndLine) {
  std::vector<std::string> lines = {"", ""};
  for (const auto& l : Set("T/P", "05  9  97", "112.4", "-0.17e-8", "66.04")) lines.push_back(l);
  for (const auto& l : Set("bad", "07 9 97", "1x1", "0.0", "50.0")) lines.push_back(l);
  const CleanedCatalogue cleaned = NormaliseDraconicFile({"sample.kdr", lines});
  try {
    CheckDraconicSets(cleaned, "sample.kdr");
    ADD_FAILURE() << "the typo was taken";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "sample.kdr");
    // The period of the second set, on the line where the operator typed it.
    ASSERT_GT(e.line(), 0) << e.what();
    EXPECT_EQ(lines[static_cast<std::size_t>(e.line() - 1)], "1x1 min") << e.what();
  }
}

TEST(ParseDraconicValues, DatesAndTimesBeyondAnyCalendarAreInputErrors) {
  // The year, the day and the minutes in turn lie outside the range of a 32-bit int.
  // ParseCatalogue still accepts the block because it keeps values as text; the error has to come
  // when they are read.
  for (const auto& [date, time] :
       {std::pair{"05 9 8.8e11", " 2 27 13.66"}, std::pair{"5e20 9 97", " 2 27 13.66"},
        std::pair{"05 9 97", " 2 -4e12 13.66"}}) {
    SCOPED_TRACE(date);
    std::vector<std::string> lines = Set("T/P", date, "112.4", "-0.17e-8", "66.04");
    lines[2] = time;
    const std::vector<CatalogueEntry> sets =
        ParseCatalogue({"KOCMOCDr.Elm", lines}, ElementFormat::kDraconic);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_THROW(ParseDraconicValues(sets[0], "KOCMOCDr.Elm"), InputError);
  }
}

TEST(ComparisonPartner, NearestEarlierSetWithinLimits) {
  std::vector<std::string> lines;
  const char* dates[] = {"30  9  97", "31  8  97", "20  9  97",
                         "10  9  97", "21  8  97", "29  9  97"};
  const char* periods[] = {"112.4", "112.4", "112.4", "112.4", "112.4", "113.4"};
  // Names must differ, since ParseCatalogue lets a later block replace an earlier one of an equal
  // name. The dates are out of order, so the partner cannot be found by position.
  for (int k = 0; k < 6; ++k) {
    for (const auto& l : Set("sat" + std::to_string(k), dates[k], periods[k], "0.0", "66.0")) {
      lines.push_back(l);
    }
  }
  const std::vector<CatalogueEntry> sets = ParseCatalogue(
      {"KDrOne.tmp", NormaliseDraconicFile({"a.kdr", lines}).lines}, ElementFormat::kDraconic);
  ASSERT_EQ(sets.size(), 6u);
  // 30, 10 and 20 days before the first: the one 20 September (10 days) is taken; 21 August is
  // 40 days before, and the set of 29 September has another period.
  EXPECT_EQ(ComparisonPartner(sets, 0), 2);
  // Set 4 is the oldest and has nothing before it; set 5 differs from all the others by a whole
  // minute of period.
  EXPECT_FALSE(ComparisonPartner(sets, 4));
  EXPECT_FALSE(ComparisonPartner(sets, 5));
}

TEST(CompareElementSets, ASetAgreesWithItself) {
  DraconicSet s;
  s.day = 5;
  s.month = 9;
  s.year = 1997;
  s.period = 112.42;
  s.inclination = 66.04;
  s.node = 45.13;
  s.l = 0.000081;
  s.h = 0.000046;
  const PositionDifference same = CompareElementSets(s, s);
  EXPECT_NEAR(std::hypot(same.x, same.y, same.z), 0.0, 1e-9);
  // One day earlier with the same elements: a day of motion on the orbit, far from agreement.
  DraconicSet earlier = s;
  // A day holds 1440 / 112.42 = 12.81 revolutions, so the earlier set, carried forward, is about a
  // fifth of a revolution short of the node where the other set stands.
  earlier.day = 4;
  const PositionDifference moved = CompareElementSets(s, earlier);
  EXPECT_GT(std::hypot(moved.x, moved.y, moved.z), 100.0);
}

TEST(ShowDraconicComparison, PanelTexts) {
  std::vector<std::string> lines;
  for (const auto& l : Set("sat a", "05  9  97", "112.4", "0.0", "66.0")) lines.push_back(l);
  for (const auto& l : Set("sat b", "01  9  97", "112.4", "0.0", "66.0")) lines.push_back(l);
  const std::vector<CatalogueEntry> sets = ParseCatalogue(
      {"KDrOne.tmp", NormaliseDraconicFile({"a.kdr", lines}).lines}, ElementFormat::kDraconic);
  testing::ScriptedDisplay display;
  Ui ui(display);
  // Index 1 is the older set and has no partner; index 0 finds it four days back. Index 2, one
  // past the last set, comes last so that there is text on the panel to clear.
  ShowDraconicComparison(ui, sets, 1);
  EXPECT_NE(display.Row(15).find("it is not possible to try to compare elements"),
            std::string::npos);
  ShowDraconicComparison(ui, sets, 0);
  EXPECT_NE(display.Row(15).find("to compare a prognoz of position has been made"),
            std::string::npos);
  EXPECT_NE(display.Row(16).find("from   1  9 1997"), std::string::npos) << display.Row(16);
  EXPECT_NE(display.Row(19).find("kilometer"), std::string::npos);
  ShowDraconicComparison(ui, sets, 2);  // "new elements": the panel is cleared
  EXPECT_EQ(display.Row(15), "");
}

}  // namespace
}  // namespace zelmor::driver
