/*
 * Checks the station table from the text of StatAD.Pgm to the station picked from it. A header
 * line comes first and one station to a line follows, written with FormatStationLine and read back
 * with ParseStationTable. ReadStationTable has the first station typed in when the file is absent
 * and then writes the file, while ChooseStation lets the user pick from the table through a
 * Session. The file names are relative, so each test that touches files enters its own
 * WorkingDirectory first. Keys and clicks are queued on the scripted display before the call that
 * consumes them.
 */
#include "driver/ephemeris/stations.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/files.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "driver/astro.h"
#include "driver/session.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

using testing::Extended;
using testing::Plain;

// The table holds 20 stations, and a line past the twentieth overwrites the last slot instead of
// being refused. With 25 lines, slots 0 to 18 keep 1001 to 1019 and slot 19 ends up with 1025, so
// 1020 to 1024 are lost.
TEST(ParseStationTable, TwentyAtMostTheLastLineInTheLastSlot) {
  TextFile file{"StatAD.Pgm", {"header"}};
  for (int k = 1; k <= 25; ++k) {
    Station s = DefaultStation();
    s.number = 1000 + k;
    s.name = "st" + std::to_string(k);
    file.lines.push_back(FormatStationLine(s));
  }
  const std::vector<Station> stations = ParseStationTable(file);
  ASSERT_EQ(stations.size(), 20u);
  EXPECT_EQ(stations[18].number, 1019);
  EXPECT_EQ(stations[19].number, 1025);
  EXPECT_EQ(stations[0].name, "         st1");  // the two blanks after the 0 and 10 columns
  EXPECT_EQ(stations[0].code, "1001");
  EXPECT_DOUBLE_EQ(stations[0].x, DefaultStation().x);
  file.lines.push_back("  12  1.0  2.0");
  try {
    ParseStationTable(file);
    ADD_FAILURE();
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 27);
  }
}

TEST(DefaultStation, IsARealSiteOnTheSurface) {
  const Station s = DefaultStation();
  EXPECT_GE(s.number, 1000);
  EXPECT_LE(s.number, 9998);
  EXPECT_TRUE(OnEarthSurface(s.x, s.y, s.z));
  const Geodetic g = CartesianToGeodetic(s.x, s.y, s.z);
  EXPECT_NEAR(g.latitude, 47.07, 0.01);
  EXPECT_NEAR(g.longitude, 15.49, 0.01);
  EXPECT_FALSE(OnEarthSurface(0, 0, 0));
  // The site's own coordinates divided by 1000 put it about 6400 m from the Earth's centre, so a
  // entry in the wrong unit is refused.
  EXPECT_FALSE(OnEarthSurface(4194.426, 1162.694, 4647.247));  // kilometres
  EXPECT_FALSE(OnEarthSurface(s.x * 2, s.y * 2, s.z * 2));
}

TEST(ReadStationTable, EntryOfTheFirstStationAsksAgainOffTheSurface) {
  testing::WorkingDirectory dir("stations");
  testing::ScriptedDisplay display;
  Ui ui(display);
  // The number 123 and Enter; X typed as 1 (nowhere), Y and Z taken as offered; then all three
  // offered the second time.
  display.Text("123\r1\r\r\r\r\r\r");
  const std::vector<Station> stations = ReadStationTable(ui);
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0].number, 123);
  // The second round offers the default X again, not the rejected 1; otherwise Enter alone could
  // never get past the check.
  EXPECT_DOUBLE_EQ(stations[0].x, DefaultStation().x);
  // Seven Enters are queued: one for the number and three for each round of coordinates. An empty
  // queue shows that both rounds were asked in full.
  EXPECT_TRUE(display.events.empty());
  // While it asks again, the screen says what is taken.
  EXPECT_NE(display.waited_on.find("taken are X, Y, Z in metres of a place -1 to 10 km above"),
            std::string::npos)
      << display.waited_on;
  EXPECT_EQ(ReadTextFile("StatAD.Pgm").lines[0], "  station coordinates in metr");
  // No name is asked for, so the number serves as the name, padded on the left to twelve
  // characters.
  EXPECT_EQ(ParseStationTable(ReadTextFile("StatAD.Pgm"))[0].name, "         123");
}

TEST(ReadStationTable, EntryLayoutAndQAsALetterOfACoordinate) {
  testing::WorkingDirectory dir("stations-layout");
  testing::ScriptedDisplay display;
  display.keys_wait = false;
  Ui ui(display);
  // Q as the first key of a coordinate only clears the field: the entry waits on.
  display.Text("\rq");
  EXPECT_THROW(ReadStationTable(ui), std::runtime_error);
  // The two panels below the title bar with the column between them black; the X row
  // highlighted in both, its field cleared.
  const platform::CellScreen& screen = display.Screen();
  // The high four bits of a text attribute are the background colour. Column 53 is the gap, with
  // the panels ending at column 52 and starting again at 54.
  EXPECT_EQ(screen.At(53, 3).attribute >> 4, colour::kBackground);
  EXPECT_EQ(screen.At(53, 4).attribute >> 4, colour::kBackground);
  EXPECT_EQ(screen.At(52, 5).attribute >> 4, colour::kPanelBackground);
  EXPECT_EQ(screen.At(54, 5).attribute >> 4, colour::kPanelBackground);
  EXPECT_TRUE(display.Highlighted(40, 4));
  EXPECT_TRUE(display.Highlighted(70, 4));
  // Row strings count from 0, so offset 27 with length 25 covers screen columns 28 to 52, the rest
  // of the left panel.
  EXPECT_EQ(display.Row(4).substr(27, 25), std::string(25, ' '));
  EXPECT_EQ(display.Row(4).substr(54), "  X coord. in Metr");

  // The interrupted entry left no table, so this call asks from the number again. Here q clears
  // the offered X and the digits after it replace the value; without the clearing they would mix
  // with the default.
  display.Text("\rq4194426\r\r\r");
  const std::vector<Station> stations = ReadStationTable(ui);
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_DOUBLE_EQ(stations[0].x, 4194426.0);
}

TEST(ReadStationTable, EscInTheEntryEndsTheDriver) {
  testing::WorkingDirectory dir("stations-esc");
  testing::ScriptedDisplay display;
  Ui ui(display);
  display.Keys({Plain(27)});
  EXPECT_THROW(ReadStationTable(ui), DriverExit);
  // Leaving the entry early must not leave a partial table behind, since a later start would take
  // it for a finished one.
  EXPECT_FALSE(FileExists("StatAD.Pgm"));
}

// A working satellite for the chooser's title.
void WorkingSatellite() {
  TheoryDataFile theory;
  theory.name = "sat";
  theory.parameters[parameter::kCosInclination] = 1.0;
  WriteTheoryDataFile("AAAA", theory);
  // The code must be the one the theory file was written under, as it is the link from the number
  // file to the theory.
  WriteSatelliteNumber({0, "AAAA"});
}

TEST(ChooseStation, WrapsAndKeepsTheName) {
  testing::WorkingDirectory dir("stations-choice");
  TextWriter out;
  out.Line("header");
  for (int k = 1; k <= 3; ++k) {
    Station s = DefaultStation();
    s.number = 1830 + k;
    s.name = "site" + std::to_string(k);
    out.Line(FormatStationLine(s));
  }
  out.Commit("StatAD.Pgm");
  WorkingSatellite();
  testing::ScriptedDisplay display;
  Ui ui(display);
  Session session(ui);
  // Up on the first station wraps round to the last, 1833.
  display.Keys({Extended(platform::scan::kUp), Plain(13)});
  StationChoice c = ChooseStation(session);
  EXPECT_EQ(c.outcome, Outcome::kDone);
  EXPECT_EQ(c.station.number, 1833);
  EXPECT_EQ(session.chosen_station_name, "       site3");
  display.Keys({Extended(platform::scan::kPgDn), Plain(13)});
  EXPECT_EQ(ChooseStation(session).station.number, 1833);
  display.Keys({Extended(platform::scan::kDown), Extended(platform::scan::kPgDn),
                Extended(platform::scan::kPgUp), Plain(13)});
  EXPECT_EQ(ChooseStation(session).station.number, 1831);
  display.Click(10, 5);  // station 2 on row 5: the first click moves there
  display.Click(10, 5);
  EXPECT_EQ(ChooseStation(session).station.number, 1832);
  // The two ways out differ for the caller: q gives up this choice only, while F10 asks to quit.
  display.Keys({Plain('q')});
  EXPECT_EQ(ChooseStation(session).outcome, Outcome::kCancelled);
  display.Keys({Extended(platform::scan::kF10)});
  EXPECT_EQ(ChooseStation(session).outcome, Outcome::kQuit);
}

TEST(ChooseStation, ATableOfItsHeaderOnlyIsNotedInAWholeBox) {
  testing::WorkingDirectory dir("stations-empty");
  // The file exists, so no entry is started even though it holds no station; the chooser shows a
  // note and returns kCancelled after a key.
  ReplaceFile("StatAD.Pgm", "  station coordinates in metr\n");
  WorkingSatellite();
  testing::ScriptedDisplay display;
  Ui ui(display);
  Session session(ui);
  display.Keys({Plain(13)});
  EXPECT_EQ(ChooseStation(session).outcome, Outcome::kCancelled);
  // The frame is drawn with code page 437 double-line characters. Its 23 horizontal strokes match
  // the 23 characters of the note, leading blank included, so the right edge closes.
  EXPECT_EQ(display.Row(3), " \xC9" + std::string(23, '\xCD') + "\xBB");
  EXPECT_EQ(display.Row(4), " \xBA StatAD.Pgm: no station\xBA");
  EXPECT_EQ(display.Row(5), " \xC8" + std::string(23, '\xCD') + "\xBC");
}

TEST(ChooseStation, ADamagedTableIsNamedAndTheDriverGoesOn) {
  testing::WorkingDirectory dir("stations-damaged");
  // The x stands where the second coordinate belongs. ParseStationTable reports such a line by
  // throwing, but here the chooser has to show the message, wait for a key and return normally.
  ReplaceFile("StatAD.Pgm",
              "  station coordinates in metr\n   7839  4194426.0  x  4647247.0 0 Graz\n");
  WorkingSatellite();
  testing::ScriptedDisplay display;
  Ui ui(display);
  Session session(ui);
  display.Keys({Plain(13)});
  EXPECT_EQ(ChooseStation(session).outcome, Outcome::kCancelled);
  EXPECT_NE(display.Row(2).find("StatAD.Pgm, line 2"), std::string::npos) << display.Row(2);
}

}  // namespace
}  // namespace zelmor::driver
