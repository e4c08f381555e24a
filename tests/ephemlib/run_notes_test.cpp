// The notes of a table run on the Earth rotation table's reach: which days they name, on every
// side of the interval, and that they fit the driver's result window.
#include "ephemlib/run_notes.h"

#include <gtest/gtest.h>

namespace zelmor::ephemlib {
namespace {

// 27 December 2026 is MJD 61401, 3 January 2027 is 61408.
constexpr UniversalTime kStart{61401.0}, kEnd{61408.0};

// A line a day from `first` to `last`.
EarthRotationTable Table(double first, double last) {
  // Whole day numbers are exact in a double, so steps of 1.0 reach `last` exactly and its row is
  // included: 61404 to 61405 gives two rows. The other values are the same in each row, since the
  // expected notes differ only by dates.
  std::vector<EarthRotationValues> rows;
  for (double mjd = first; mjd <= last; mjd += 1.0) rows.emplace_back(mjd, 0.1, 0.3, 0.05);
  return EarthRotationTable(std::move(rows));
}

// Each table is placed differently against the interval 61401 to 61408. An end at or before the
// start is worded for all the rows, an end inside it for the later rows only; a beginning inside
// adds a pair of lines, and both kinds can occur together.
TEST(EarthRotationNotes, NameTheDaysServedOrWhereTheTableLies) {
  struct Case {
    const char* what;
    EarthRotationTable table;
    std::vector<std::string> notes;
  };
  // Second lines of a two-line note: the line before them ends with a semicolon.
  const std::string all = " the rows are turned without UT1 and the pole";
  const std::string before = " the rows before are turned without UT1 and the pole";
  const Case cases[] = {
      {"no table",
       EarthRotationTable(),
       {" no Earth rotation table: the rows are turned without UT1 and the pole"}},
      {"a table over every row", Table(61390.0, 61409.0), {}},
      {"a table ending on the last day",
       Table(61390.0, 61406.0),
       {" Earth rotation table to  1. 1.2027: last values held for the later rows"}},
      {"a table ending inside",
       Table(61390.0, 61403.0),
       {" Earth rotation table to 29.12.2026: last values held for the later rows"}},
      {"a table beginning inside",
       Table(61404.0, 61420.0),
       {" Earth rotation values only from 30.12.2026;", before}},
      {"a table inside",
       Table(61404.0, 61405.0),
       {" Earth rotation values only from 30.12.2026;", before,
        " Earth rotation table to 31.12.2026: last values held for the later rows"}},
      // Dates that would read backwards: the table ends before the start.
      {"a table ending before the start",
       Table(61390.0, 61395.0),
       {" Earth rotation table to 21.12.2026: last values held for all the rows"}},
      {"a table ending at the start",
       Table(61390.0, 61401.0),
       {" Earth rotation table to 27.12.2026: last values held for all the rows"}},
      {"a table beginning after the end",
       Table(61410.0, 61420.0),
       {" no Earth rotation values for these days: the table begins  5. 1.2027;", all}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> notes = EarthRotationNotes(c.table, kStart, kEnd);
    EXPECT_EQ(notes, c.notes);
    // The width is checked on the notes returned, so a longer wording fails here even if the
    // expected text is changed with it.
    for (const std::string& line : notes) EXPECT_LE(line.size(), kRunNoteWidth) << line;
  }
}

TEST(RunNotes, TheWeatherFollowsTheEarthRotation) {
  RefractionParameters weather;
  // 126.85 C is 400 K, and a humidity of 1.5 is 150 percent, as the field holds a fraction. The
  // pressure keeps its default and gives no note.
  weather.temperature = 126.85;
  weather.humidity = 1.5;
  const std::vector<std::string> notes = RunNotes(Table(61390.0, 61395.0), kStart, kEnd, weather);
  // One line for the table that ends before the start, then one each for temperature and humidity,
  // in that order.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_NE(notes[0].find("to 21.12.2026"), std::string::npos);
  EXPECT_NE(notes[1].find("126.85"), std::string::npos);
  EXPECT_NE(notes[2].find("1.5"), std::string::npos);
  // Default weather and a table covering the interval leave nothing to report.
  EXPECT_TRUE(RunNotes(Table(61390.0, 61409.0), kStart, kEnd, {}).empty());
}

}  // namespace
}  // namespace zelmor::ephemlib
