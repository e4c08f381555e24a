// The improvement dialogue on a scripted screen, with the computing programs stood in for: the
// rounds whose RMS is too large, the restart with an observation file on disk, the clean-up of the
// hand-over files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "driver/improvement/improvement.h"
#include "driver/session.h"
#include "tests/driver/improvement/test_satellite.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

using testing::Ok;
using testing::PrepareSatellite;
using testing::WaitingDisplay;
using testing::WorkingDirectory;

/// Zelmor06 stood in for: it rewrites the theory data file and reports `rms_field` (12
/// characters at columns 53-64 of its "Root" line).
std::function<platform::ProgramOutcome(const std::string&)> Programs(const std::string& rms_field) {
  return [rms_field](const std::string& name) {
    if (name == "Zelmor06.Exe") {
      std::ofstream(PathForWriting(TheoryDataFileName("TEST")), std::ios::app)
          << "changed by a pass\r\n";
      std::string line = std::string(52, ' ') + rms_field + " in metr";
      line.replace(3, 4, "Root");
      std::ofstream("Zelmor06.Prt") << " \r\n mean\r\n" << line << "\r\n\r\n";
    }
    return Ok();
  };
}

/// `passes`, where after each run of Zelmor06 a directory stands in the way of the next pass
/// request, which then cannot be written.
std::function<platform::ProgramOutcome(const std::string&)> RequestBlockedAfterEachPass(
    const std::function<platform::ProgramOutcome(const std::string&)>& passes) {
  return [passes](const std::string& name) {
    platform::ProgramOutcome outcome = passes(name);
    if (name == "Zelmor06.Exe") {
      std::filesystem::remove("Iter.Sar");
      std::filesystem::create_directory("Iter.Sar");
    }
    return outcome;
  };
}

TEST(ImproveOrbit, GivesUpAfterFiveRoundsAndRestoresTheTheory) {
  WorkingDirectory dir("improve-rounds");
  PrepareSatellite();
  const auto before = ReadFileBytes(TheoryDataFileName("TEST"));
  WaitingDisplay display;
  display.run = Programs("            ");  // a blank field: no RMS
  Ui ui(display);
  Session session(ui);
  ImprovementState state;
  for (int round = 1; round < 5; ++round) {
    EXPECT_EQ(ImproveOrbit(session, state), Outcome::kRunAgain) << round;
  }
  display.Answer(kEnter);  // the notice that the improvement gives up
  EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(TheoryDataFileName("TEST")), before);
  EXPECT_EQ(display.programs.size(), 5u * 9u);  // four passes and the saved elements measured
  EXPECT_EQ(state.failed_rounds, 0);
  EXPECT_FALSE(FileExists("Iter.Sar"));
}

// A program that fails part way through the passes (a full disk, say) leaves the theory data of
// the passes that ran: they are put back as they were before the improvement, and the operator
// is told so.
TEST(ImproveOrbit, AFailedPassPutsBackTheTheoryFromBefore) {
  struct Case {
    const char* program;
    int pass;                  // the pass in which it fails
    bool writes_theory_first;  // Zelmor06 rewrites the theory data file before it fails
    int runs_before = 0;       // of the program in that pass: 1 for the measuring run after it
  };
  const Case cases[] = {{"Zelmor05.Exe", 1, false},
                        {"Zelmor05.Exe", 3, false},
                        {"Zelmor06.Exe", 2, true},
                        {"Zelmor06.Exe", 4, true},
                        {"Zelmor05.Exe", 4, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " in pass " + std::to_string(c.pass) + " after " +
                 std::to_string(c.runs_before));
    int runs = 0;
    WorkingDirectory dir("improve-failed");
    PrepareSatellite();
    const auto before = ReadFileBytes(TheoryDataFileName("TEST"));
    WaitingDisplay display;
    auto passes = Programs("       0.305");
    display.run = [&](const std::string& name) {
      if (name == c.program && ReadIterationRequest() == c.pass && runs++ == c.runs_before) {
        if (c.writes_theory_first) passes(name);
        platform::ProgramOutcome failure = Ok();
        failure.code = 1;
        return failure;
      }
      return passes(name);
    };
    Ui ui(display);
    Session session(ui);
    ImprovementState state;
    display.Answer(kEnter);  // the program's failure
    display.Answer(kEnter);  // the notice
    EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
    EXPECT_EQ(ReadFileBytes(TheoryDataFileName("TEST")), before);
    EXPECT_NE(display.waited_on.find("the orbit improvement failed;"), std::string::npos);
    EXPECT_NE(display.waited_on.find("the theory data are those from before the improvement"),
              std::string::npos);
    EXPECT_EQ(display.waited_on.find("choice of Process"), std::string::npos);
    EXPECT_FALSE(state.theory_before);
    EXPECT_FALSE(FileExists("Iter.Sar"));
  }
}

// A hand-over file that cannot be written still ends the driver with the run-time error report,
// which now also says that the theory data from before the improvement are kept.
TEST(ImproveOrbit, AFileThatCannotBeWrittenPutsBackTheTheoryFromBefore) {
  WorkingDirectory dir("improve-unwritable");
  PrepareSatellite();
  const auto before = ReadFileBytes(TheoryDataFileName("TEST"));
  WaitingDisplay display;
  // The pass request of the next pass cannot take the place of this one.
  display.run = RequestBlockedAfterEachPass(Programs("       0.305"));
  Ui ui(display);
  Session session(ui);
  ImprovementState state;
  try {
    ImproveOrbit(session, state);
    ADD_FAILURE() << "the improvement goes on";
  } catch (const DriverExit& end) {
    EXPECT_EQ(end.code, 100);
    ASSERT_EQ(end.message.size(), 2u);
    EXPECT_NE(end.message[0].find("Iter.Sar"), std::string::npos) << end.message[0];
    EXPECT_EQ(end.message[1],
              "the orbit improvement failed; the theory data are those from before the "
              "improvement");
  }
  EXPECT_EQ(ReadFileBytes(TheoryDataFileName("TEST")), before);
}

TEST(ImproveOrbit, LargeRmsRoundsAreCountedUntilOneSucceeds) {
  WorkingDirectory dir("improve-large");
  PrepareSatellite();
  WaitingDisplay display;
  display.run = Programs("    1000.001");
  Ui ui(display);
  Session session(ui);
  ImprovementState state;
  EXPECT_EQ(ImproveOrbit(session, state), Outcome::kRunAgain);
  EXPECT_EQ(state.failed_rounds, 1);
  // An RMS of exactly 1000 opens the process menu; Enter on " to continue" ends the improvement.
  display.run = Programs("    1000.000");
  std::ofstream("SelVar.Tmp") << " 1\r\n";
  display.Answer(kEnter);
  EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
  EXPECT_DOUBLE_EQ(state.residual_limit, 5000.0);
  EXPECT_EQ(state.failed_rounds, 0);
  // The parameter choice does not outlive the improvement.
  EXPECT_FALSE(FileExists("SelVar.Tmp"));
  EXPECT_NE(ReadFileBytes(TheoryDataFileName("TEST")).value().find("changed by a pass"),
            std::string::npos);
}

TEST(ImproveOrbit, RunsOnAnObservationFileOfAnEarlierRun) {
  WorkingDirectory dir("improve-restart");
  PrepareSatellite();
  WaitingDisplay display;
  display.run = Programs("       0.305");
  Ui ui(display);
  Session session(ui);
  ImprovementState state;  // no observation file listed in this run
  // The term file written after the observation file: the differences are formed again first.
  std::filesystem::last_write_time(
      "SObsTEST.sap", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  std::ofstream("SThrTEST.seq") << "terms\r\n";
  display.Answer('q');
  EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
  ASSERT_EQ(display.programs.size(), 10u);
  EXPECT_EQ(display.programs.front(), "Zelmor04.Exe");
  // Without a newer term file the passes start at once.
  display.programs.clear();
  display.Answer('q');
  std::filesystem::last_write_time(
      "SThrTEST.seq", std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
  ASSERT_EQ(display.programs.size(), 9u);
  EXPECT_EQ(display.programs.front(), "Zelmor05.Exe");
}

TEST(ImproveOrbit, TheParameterChoiceLeavesTheMenuClean) {
  WorkingDirectory dir("improve-vary");
  PrepareSatellite();
  WaitingDisplay display;
  auto passes = Programs("       0.305");
  display.run = [&](const std::string& name) {
    if (name == "Zelmor07.Exe") {
      std::ofstream table("Zelmor07.Tmp");
      table << "  7\n -1.5 1.5 0 0 0.305\n";
      for (int row = 0; row < 8; ++row) table << " 1.0 0.0 0.0 1\n";
      table << " 1 1\n";
      return Ok();
    }
    return passes(name);
  };
  Ui ui(display);
  Session session(ui);
  ImprovementState state;
  // " to vary parameters ", 'Q' at the first answer, then " to continue        ".
  display.answers.push_back(testing::Extended(platform::scan::kUp));
  display.Answer(kEnter);
  display.Answer('Q');
  display.Answer(kEnter);
  EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
  // The menu after the choice was left shows no line of the accuracy table.
  EXPECT_EQ(display.waited_on.find("Argument of Perigee"), std::string::npos);
  EXPECT_EQ(display.waited_on.find("Press   W"), std::string::npos);
  EXPECT_NE(display.waited_on.find(" to continue"), std::string::npos);
  EXPECT_FALSE(FileExists("Zelmor07.Tmp"));
  EXPECT_FALSE(FileExists("SelVar.Tmp"));  // 'Q' before the eighth answer writes no choice
}

/// Zelmor05 stood in for as well: its n-th run writes ranges of `residuals[n]` (the last list
/// for any later run) into Derv.tmp.
std::function<platform::ProgramOutcome(const std::string&)> Passes(
    const std::vector<std::vector<double>>& residuals) {
  auto report = Programs("       9.999");
  auto run = std::make_shared<std::size_t>(0);
  return [=](const std::string& name) {
    if (name == "Zelmor05.Exe") {
      const std::vector<double>& values = residuals[std::min(*run, residuals.size() - 1)];
      ++*run;
      std::vector<DerivativeRecord> rows;
      for (double v : values) rows.push_back({61000.5, v, {}});
      WriteDerivativeFile(rows);
      return Ok();
    }
    return report(name);
  };
}

TEST(ImproveOrbit, ShowsAndJudgesTheSpreadOfTheSavedElements) {
  // The passes start from residuals of spread 2, and the elements they save give a spread of 1:
  // the screen shows that, not the 9.999 of the passes' report, and the
  // plots' limit follows it.
  WorkingDirectory dir("improve-saved");
  PrepareSatellite();
  WaitingDisplay display;
  display.run =
      Passes({{2, -2, 2, -2}, {1, -1, 1, -1}, {1, -1, 1, -1}, {1, -1, 1, -1}, {1, -1, 1, -1}});
  Ui ui(display);
  Session session(ui);
  ImprovementState state;
  display.Answer(kEnter);
  EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
  EXPECT_EQ(display.programs.size(), 9u);
  EXPECT_EQ(display.programs.back(), "Zelmor05.Exe");
  EXPECT_DOUBLE_EQ(state.saved_sigma, 1.0);  // four rows, no rank reported
  EXPECT_DOUBLE_EQ(state.residual_limit, 5.0);
  EXPECT_NE(display.waited_on.find("standard deviation   -        1.000  in metr"),
            std::string::npos)
      << display.waited_on;
  EXPECT_NE(ReadFileBytes(TheoryDataFileName("TEST")).value().find("changed by a pass"),
            std::string::npos);
}

TEST(ImproveOrbit, PassesThatLeaveTheFitWorseKeepTheTheoryAndSaySo) {
  WorkingDirectory dir("improve-worse");
  PrepareSatellite();
  const auto before = ReadFileBytes(TheoryDataFileName("TEST"));
  WaitingDisplay display;
  display.run = Passes({{1, -1, 1, -1}, {3, -3, 3, -3}});
  Ui ui(display);
  Session session(ui);
  ImprovementState state;
  display.Answer(kEnter);  // the notice
  EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(TheoryDataFileName("TEST")), before);
  EXPECT_NE(display.waited_on.find("the orbit improvement failed"), std::string::npos)
      << display.waited_on;
  EXPECT_NE(display.waited_on.find("at 3.000 metr, from 1.000 metr at their start"),
            std::string::npos)
      << display.waited_on;
  EXPECT_EQ(display.waited_on.find("choice of Process"), std::string::npos);
  EXPECT_FALSE(FileExists("Iter.Sar"));
}

// A round whose RMS was above 1000 m runs again from the theory that it left; when the repeated
// round then fails, in whichever way, the theory data file is the one from before the
// improvement, byte for byte, as the screen says.
TEST(ImproveOrbit, ARepeatedRoundThatFailsPutsBackTheTheoryFromBeforeTheImprovement) {
  enum class Failure { kProgram, kWorseFit, kUnwritableFile };
  for (Failure failure : {Failure::kProgram, Failure::kWorseFit, Failure::kUnwritableFile}) {
    SCOPED_TRACE(static_cast<int>(failure));
    WorkingDirectory dir("improve-repeated");
    PrepareSatellite();
    const auto before = ReadFileBytes(TheoryDataFileName("TEST"));
    WaitingDisplay display;
    display.run = Programs("    1000.001");
    Ui ui(display);
    Session session(ui);
    ImprovementState state;
    ASSERT_EQ(ImproveOrbit(session, state), Outcome::kRunAgain);
    ASSERT_NE(ReadFileBytes(TheoryDataFileName("TEST")), before);  // the first round's theory

    auto passes = Programs("       0.305");
    if (failure == Failure::kProgram) {
      display.run = [&](const std::string& name) {
        if (name == "Zelmor05.Exe" && ReadIterationRequest() == 2) {
          platform::ProgramOutcome fails = Ok();
          fails.code = 1;
          return fails;
        }
        return passes(name);
      };
      display.Answer(kEnter);  // the program's failure
    } else if (failure == Failure::kWorseFit) {
      display.run = Passes({{1, -1, 1, -1}, {3, -3, 3, -3}});
    } else {
      display.run = RequestBlockedAfterEachPass(passes);
    }
    display.Answer(kEnter);  // the notice
    try {
      EXPECT_EQ(ImproveOrbit(session, state), Outcome::kDone);
      EXPECT_NE(display.waited_on.find("the theory data are those from before the improvement"),
                std::string::npos)
          << display.waited_on;
      EXPECT_NE(failure, Failure::kUnwritableFile);
    } catch (const DriverExit& end) {
      EXPECT_EQ(failure, Failure::kUnwritableFile);
      ASSERT_EQ(end.message.size(), 2u);
      EXPECT_NE(end.message[1].find("from before the improvement"), std::string::npos);
    }
    EXPECT_EQ(ReadFileBytes(TheoryDataFileName("TEST")), before);
  }
}

TEST(DeleteTemporaryFiles, TakesTheParameterChoice) {
  WorkingDirectory dir("temporary-files");
  for (auto name : {"SelVar.Tmp", "Iter.Sar", "Derv.Tmp"}) std::ofstream(name) << " 1\n";
  DeleteTemporaryFiles();
  for (auto name : {"SelVar.Tmp", "Iter.Sar", "Derv.Tmp"}) EXPECT_FALSE(FileExists(name)) << name;
}

TEST(NewObservations, ImportsTheChosenFile) {
  WorkingDirectory dir("new-observations");
  PrepareSatellite();
  WaitingDisplay display;
  Ui ui(display);
  Session session(ui);
  ImprovementState state;
  // No observation file: the notice, and nothing is imported.
  display.Answer(kEnter);
  EXPECT_EQ(NewObservations(session, state), Outcome::kNothingDone);
  EXPECT_FALSE(state.observations_ready);

  std::ofstream("StnDoi.Pgm") << "station X Y Z\n 7840 4033463.327 23662.981 4924305.462\n";
  std::ofstream("pass.obs") << "99999\n9207002261177840100153200009877400\n"
                               "159364581579055020031359000004709497275107300780000076\n"
                               "159784109260054547756485000005009497275107300930000083\n";
  display.Answer(kEnter);  // the one file listed
  EXPECT_EQ(NewObservations(session, state), Outcome::kDone);
  auto records = ReadObservationFile("SObsTEST.sap");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, 1);
  EXPECT_EQ(records[0].station_number, 7840);
  EXPECT_EQ(ReadSatelliteNumber(0).kind, 1);
  EXPECT_EQ(display.programs, std::vector<std::string>{"Zelmor04.Exe"});
  EXPECT_EQ(state.observation_count, 2);
}

}  // namespace
}  // namespace zelmor::driver
