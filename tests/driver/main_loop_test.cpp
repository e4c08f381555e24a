/*
 * Runs the main loop on satellite files in a working directory of the test's own, with the user's
 * keys queued beforehand. Which files exist decides the first screen: the format menu, the
 * six-item menu, the offer to construct a theory, or the chooser. The keys then lead to an exit,
 * which Run turns into a code for the test to compare.
 */
#include "driver/main_loop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/files.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "driver/session.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

using testing::Extended;
using testing::Plain;
namespace scan = platform::scan;

class MainLoopTest : public ::testing::Test {
 protected:
  MainLoopTest() : dir("main-loop") { display.keys_wait = false; }
  int Run() {
    try {
      RunMainLoop(session);
    } catch (const DriverExit& e) {
      return e.code;
    }
    // The loop came back without a DriverExit; -1 keeps that apart from the expected exit code 0.
    return -1;
  }
  // With terms, four more files are written, such as SThrONE1.sat and StPrONE1.seq; without them
  // the satellite has elements but no theory.
  void Satellite(const std::string& code, const std::string& name, bool terms) {
    TheoryDataFile t;
    t.name = name;
    t.parameters[parameter::kEccentricity] = 0.01;
    t.parameters[parameter::kCosInclination] = 1.0;
    t.elements = {61000.5, 13.5, 1.0, 2.0, 3.0, 0.0};
    WriteTheoryDataFile(code, t);
    if (terms) {
      for (const char* prefix : {"SThr", "StPr"}) {
        for (const char* ext : {".sat", ".seq"}) ReplaceFile(prefix + code + ext, "terms");
      }
    }
  }
  // Declared first, so the directory is set up before the session and destroyed after it.
  testing::WorkingDirectory dir;
  testing::ScriptedDisplay display;
  Ui ui{display};
  Session session{ui};
};

TEST_F(MainLoopTest, WithoutSatellitesTheFormatMenuComesBackAfterQ) {
  // Esc leaves the format menu; with nothing to choose it comes again; its last item ends.
  display.Keys(
      {Plain(27), Extended(scan::kDown), Extended(scan::kDown), Extended(scan::kDown), Plain(13)});
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(display.waited_on.find("Satellite Format"), std::string::npos);
}

TEST_F(MainLoopTest, OneCompleteSatelliteGoesStraightToTheSixItemMenu) {
  Satellite("ONE1", "only one", true);
  // No chooser for one satellite; the six-item menu, whose last item leaves the program.
  display.Keys({Extended(scan::kDown), Extended(scan::kDown), Extended(scan::kDown),
                Extended(scan::kDown), Plain(13)});
  EXPECT_EQ(Run(), 0);
  // No chooser was answered, so the loop itself must have recorded the only satellite as number 1.
  EXPECT_EQ(ReadSatelliteNumber(1).code, "ONE1");
  EXPECT_NE(display.waited_on.find("  to improve Orbit     \xBA"), std::string::npos)
      << display.waited_on;
}

TEST_F(MainLoopTest, ElementsWithoutTheoryOfferTheConstruction) {
  Satellite("TWO2", "no terms", false);
  // "to  another Elements" leads to the format menu, whose exit item ends.
  display.Keys({Extended(scan::kDown), Plain(13), Extended(scan::kDown), Extended(scan::kDown),
                Extended(scan::kDown), Plain(13)});
  EXPECT_EQ(Run(), 0);
}

TEST_F(MainLoopTest, SeveralSatellitesShowTheChooserAndXLeaves) {
  Satellite("AAAA", "first", true);
  Satellite("BBBB", "second", true);
  // The key is read by the chooser, so the program ends before either satellite is chosen.
  display.Keys({Plain('x')});
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(display.waited_on.find("to delete  E  or  F8"), std::string::npos);
}

}  // namespace
}  // namespace zelmor::driver
