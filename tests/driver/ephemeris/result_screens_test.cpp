// The ephemeris run and the result-file viewer on a scripted screen, with the computing programs
// stood in for: where the date field and its cursor stand, what the lower window shows while the
// programs run, the click zones of the step list, and the viewer's keys, clicks and erase.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "common/ephemeris_request.h"
#include "common/files.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "driver/astro.h"
#include "driver/ephemeris/ephemeris_run.h"
#include "driver/ephemeris/stations.h"
#include "driver/kit/viewer.h"
#include "driver/session.h"
#include "tests/driver/improvement/test_satellite.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

using testing::Extended;
using testing::Ok;
using testing::Plain;
using testing::ScriptedDisplay;
using testing::WorkingDirectory;
using testing::WriteTestTheory;

constexpr double kEpoch = 61150.25;

void PrepareSatelliteAndStation() {
  WriteTestTheory("TEST", "           test sat", kEpoch);
  WriteSatelliteNumber({0, "TEST"});
  std::ofstream("StatAD.Pgm") << "stations\n" << FormatStationLine(DefaultStation()) << "\n";
}

/// The screen as each key or click was read: its rows, and the cursor as a screen cell.
struct Waited {
  std::string screen;
  int column = 0, row = 0;
};

class RecordingDisplay : public ScriptedDisplay {
 public:
  InputEvent ReadEvent() override {
    const platform::TextWindow w = Screen().Window();
    InputEvent e = ScriptedDisplay::ReadEvent();
    waits.push_back(
        {waited_on, w.left + Screen().CursorColumn() - 1, w.top + Screen().CursorRow() - 1});
    return e;
  }
  std::vector<Waited> waits;
};

std::string Line(const std::string& screen, int row) {
  std::size_t at = 0;
  for (int r = 1; r < row; ++r) at = screen.find('\n', at) + 1;
  return screen.substr(at, screen.find('\n', at) - at);
}

TEST(RunEphemeris, DateFieldListsAndTheLowerWindowWhileTheProgramsRun) {
  WorkingDirectory dir("ephemeris-screens");
  PrepareSatelliteAndStation();
  RecordingDisplay display;
  display.keys_wait = false;
  std::vector<std::string> lower_window;  // rows 17-19 as each program starts
  display.run = [&](const std::string&) {
    lower_window.push_back(display.Row(17) + "|" + display.Row(18) + "|" + display.Row(19));
    return Ok();
  };
  Ui ui(display);
  Session session(ui);

  display.Keys({Plain(kEnter)});  // the one station
  display.Keys({Plain(kEnter)});  // the start date as offered
  display.Keys({Plain(kEnter)});  // the end date as offered
  // Column 49 of the highlighted step's row lies outside its zone: the click does nothing.
  display.Click(49, 3 + 8);
  display.Keys({Plain(kEnter), Plain(kEnter), Plain(kEnter)});  // step, altitude, visibility
  display.Keys({Plain(kEnter)});                                // " Any Key for continue "
  display.Keys({Plain(kEnter)});  // the notice of the pointing table the stand-in did not write
  EXPECT_EQ(RunEphemeris(session), Outcome::kDone);
  ASSERT_GE(display.waits.size(), 2u);

  // The date field's text begins at column 4 of its window (screen column 31): the cursor
  // stands on the first digit of the day.
  const CalendarDate start = MjdToDate(kEpoch + 1.5);
  const Waited& first_date = display.waits[1];
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  EXPECT_EQ(Line(first_date.screen, 4).substr(30, 14),
            "    " + two(start.day) + "." + two(start.month) + "." + std::to_string(start.year));
  EXPECT_EQ(first_date.row, 4);
  EXPECT_EQ(first_date.column, 35);
  ASSERT_EQ(display.waits.size(), 9u);
  // The click outside the zone left the step list waiting; the summary shows the dates as typed.
  EXPECT_NE(Line(display.waits[4].screen, 11).find("120  in second"), std::string::npos);
  EXPECT_NE(
      Line(display.waits[5].screen, 5).find("    " + two(start.day) + "  " + two(start.month)),
      std::string::npos);

  // While the prognosis runs its three lines stand beside the interval; the later programs
  // show the interval alone.
  ASSERT_EQ(display.programs,
            (std::vector<std::string>{"Zelmor08.Exe", "Zelmor09.Exe", "Zelmor10.Exe"}));
  EXPECT_NE(lower_window[0].find("prognoz interval :"), std::string::npos);
  EXPECT_NE(lower_window[0].find("to add short periodic terms"), std::string::npos);
  EXPECT_NE(lower_window[0].find("to try to approximate passages"), std::string::npos);
  EXPECT_NE(lower_window[0].find("  from  " + FormatInt(start.day, 3)), std::string::npos);
  EXPECT_EQ(lower_window[1].find("to add short periodic terms"), std::string::npos);
  EXPECT_NE(lower_window[2].find("prognoz interval :"), std::string::npos);
  EXPECT_FALSE(FileExists("ProgDay.Tmp"));
}

// With every number of the pointing tables taken, the run writes table 00 again; a table 00 that
// the run did not write is not shown as its result.
TEST(RunEphemeris, ATableIsShownOnlyWhenThisRunWroteIt) {
  for (const bool writes : {false, true}) {
    SCOPED_TRACE(writes ? "written" : "not written");
    WorkingDirectory dir("ephemeris-own-table");
    PrepareSatelliteAndStation();
    for (int n = 0; n <= 99; ++n) {
      std::ofstream("EfKesp" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".AFU")
          << "an older run\n";
    }
    std::filesystem::last_write_time(
        "EfKesp00.AFU", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    RecordingDisplay display;
    display.keys_wait = false;
    display.run = [&](const std::string& name) {
      if (writes && name == "Zelmor10.Exe") std::ofstream("EfKesp00.AFU") << "this run\n";
      return Ok();
    };
    Ui ui(display);
    Session session(ui);
    // Station, dates, step, altitude, visibility; then the note or " Any Key for continue ",
    // and Esc in the viewer.
    for (int k = 0; k < 7; ++k) display.Keys({Plain(kEnter)});
    display.Keys({Plain(kEsc)});
    EXPECT_EQ(RunEphemeris(session), Outcome::kDone);
    bool noted = false, viewed = false;
    for (const Waited& w : display.waits) {
      noted =
          noted || w.screen.find("EfKesp00.AFU was not written by this run") != std::string::npos;
      viewed = viewed || w.screen.find(writes ? "this run" : "an older run") != std::string::npos;
    }
    EXPECT_EQ(noted, !writes);
    EXPECT_EQ(viewed, writes);
  }
}

// What the table programs said of the Earth rotation table and the weather stays in the result
// window after the last program: the interval, the notes and the file, each inside the frame,
// whatever the programs wrote there before. Weather of four values that no station sees goes to
// one line that names the protocol.
TEST(RunEphemeris, TheRunsNotesStayInTheResultWindow) {
  for (const bool all_weather : {false, true}) {
    SCOPED_TRACE(all_weather ? "four odd values of the weather" : "one");
    WorkingDirectory dir("ephemeris-notes");
    PrepareSatelliteAndStation();
    // The table begins long after the interval: two lines that no row has values.
    std::ofstream("ERP.PGM") << "  MJD x y UTC-UT1\n 69000.00 0.1 0.3 0.1\n 69001.00 0.1 0.3 0.1\n";
    std::ofstream("RefrParm.dat") << (all_weather ? "400.0\n9000\n150\n" : "400.0\n760\n50\n");
    RecordingDisplay display;
    display.keys_wait = false;
    display.run = [&](const std::string& name) {
      const EphemerisRequest request = ReadEphemerisRequest();
      if (name == "Zelmor10.Exe") std::ofstream(request.pointing_name) << "the table\n";
      // The programs' own lines, one past the frame, which the result window replaces.
      display.Screen().Write(std::string("\r\n") + std::string(90, '#'));
      return Ok();
    };
    Ui ui(display);
    Session session(ui);
    // Station, dates, step, altitude, visibility, " Any Key for continue ", Esc in the viewer.
    for (int k = 0; k < 7; ++k) display.Keys({Plain(kEnter)});
    display.Keys({Plain(kEsc)});
    EXPECT_EQ(RunEphemeris(session), Outcome::kDone);
    const Waited* result = nullptr;
    for (const Waited& w : display.waits) {
      if (w.screen.find("Any Key for continue") != std::string::npos) result = &w;
    }
    ASSERT_NE(result, nullptr);
    std::string window;
    for (int row = 17; row <= 22; ++row) {
      const std::string line = Line(result->screen, row);
      window += line + "\n";
      EXPECT_EQ(line.find('#'), std::string::npos) << line;
    }
    EXPECT_NE(window.find("prognoz interval :  from"), std::string::npos) << window;
    EXPECT_NE(window.find("no Earth rotation values for these days: the table begins"),
              std::string::npos)
        << window;
    EXPECT_NE(window.find("the rows are turned without UT1 and the pole"), std::string::npos);
    EXPECT_EQ(window.find("Refrkal") != std::string::npos, !all_weather) << window;
    EXPECT_EQ(window.find("RefrParm.dat holds weather that no station sees: see SatVux") !=
                  std::string::npos,
              all_weather)
        << window;
    EXPECT_NE(window.find("the result is in the file  EfKesp"), std::string::npos) << window;
  }
}

TEST(ViewTextFile, KeysClicksAndErase) {
  WorkingDirectory dir("viewer-screens");
  {
    std::ofstream out("EfKesp03.AFU");
    for (int i = 1; i <= 100; ++i) out << "line " << i << std::string(100, '.') << "\n";
  }
  std::ofstream("EfKesp03.AHU") << "hours\n";
  RecordingDisplay display;
  display.keys_wait = false;
  Ui ui(display);
  Session session(ui);
  // End, Up, a click on "Up" (a page), a click on "Home", PgDn, Down, then F8.
  display.Keys({Extended(platform::scan::kEnd), Extended(platform::scan::kUp)});
  display.Click(39, 3);
  display.Click(76, 3);
  display.Keys({Extended(platform::scan::kPgDn), Extended(platform::scan::kDown),
                Extended(platform::scan::kF1 + 7)});
  EXPECT_EQ(ViewTextFile(session, "EfKesp03.AFU"), ViewerExit::kErase);
  std::vector<std::string> tops;
  for (const Waited& w : display.waits) tops.push_back(Line(w.screen, 4).substr(0, 8));
  EXPECT_EQ(tops, (std::vector<std::string>{"line 1..", "line 80.", "line 79.", "line 58.",
                                            "line 1..", "line 22.", "line 23."}));
  EXPECT_EQ(Line(display.waits[0].screen, 4).size(), 78u);
  EXPECT_FALSE(FileExists("EfKesp03.AFU"));
  EXPECT_FALSE(FileExists("EfKesp03.AHU"));

  // Enter and a click on the first title panel go on to the next file, Esc leaves.
  std::ofstream("short.eph") << "a\nb\n";
  display.Keys({Extended(platform::scan::kPgDn), Plain(kEnter)});
  EXPECT_EQ(ViewTextFile(session, "short.eph"), ViewerExit::kNext);
  display.Click(10, 1);
  EXPECT_EQ(ViewTextFile(session, "short.eph"), ViewerExit::kNext);
  display.Keys({Plain('q')});
  EXPECT_EQ(ViewTextFile(session, "short.eph"), ViewerExit::kQuit);
  // A file that is not there is reported, not shown.
  display.Keys({Plain(kEnter)});
  EXPECT_EQ(ViewTextFile(session, "none.eph"), ViewerExit::kQuit);
  EXPECT_TRUE(FileExists("short.eph"));
}

}  // namespace
}  // namespace zelmor::driver
