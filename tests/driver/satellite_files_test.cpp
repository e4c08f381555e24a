/*
 * Checks what the driver learns about satellites from their files: which are listed, which menu
 * state one is in, its elements, its laser target and its magnitude. The rules that need no disk
 * are fed values held in memory, while the others first enter a scratch directory, because the
 * files they write and read have relative names. The screens run on a scripted display, so keys
 * must be queued before the call that reads them, and a screen that waits for more than the script
 * holds throws. Several tests change the files or the theory step by step, so their later checks
 * depend on the earlier ones.
 */
#include "driver/satellite_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "common/files.h"
#include "common/satellite_number.h"
#include "common/units.h"
#include "driver/session.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

using platform::FileStamp;
using testing::Plain;
using testing::ScriptedDisplay;
using testing::WorkingDirectory;

TheoryDataFile SampleTheory(const std::string& name) {
  TheoryDataFile t;
  t.name = name;
  t.parameters[parameter::kEccentricity] = 0.01;
  t.parameters[parameter::kSinInclination] = std::sin(0.9);
  t.parameters[parameter::kCosInclination] = std::cos(0.9);
  t.elements = {61000.5, 13.5, 1.0, 2.0, 3.0, 1e-9};
  return t;
}

TEST(DeriveState, FromFilesAndStamps) {
  // The stamps differ by one in the second field only, so an ordering that looked at the first
  // field alone would take them as equal.
  const FileStamp t0{1000, 5}, t1{1000, 6};
  struct Case {
    SatelliteFileFacts facts;
    DriverState state;
    bool stale;
  };
  // The facts go by position: stamp of the theory data file, stamp of the term files, whether the
  // terms are there, whether radiation-pressure terms are there, stamp of the prognosis, and last
  // whether the theory holds an improved set. A prognosis is current only when its stamp is later
  // than both others: t1 against t0 and t0 passes, t1 against t0 and t1 is stale.
  const Case cases[] = {
      {{}, DriverState::kNoSatellite, false},
      {{t0, std::nullopt, false, false, std::nullopt}, DriverState::kNoTheory, false},
      {{t0, t0, false, true, std::nullopt}, DriverState::kNoTheory, false},
      // Stamps too coarse to order the two: the build's own theory data file is complete, one
      // that a fit has rewritten is not.
      {{t0, t0, true, true, std::nullopt}, DriverState::kSixItemMenu, false},
      {{t0, t0, true, true, std::nullopt, true}, DriverState::kEightItemMenu, false},
      {{t0, t1, true, true, std::nullopt, true}, DriverState::kSixItemMenu, false},
      {{t0, t1, true, true, std::nullopt}, DriverState::kSixItemMenu, false},
      // An improvement rewrote the theory data file after the term files.
      {{t1, t0, true, true, std::nullopt}, DriverState::kEightItemMenu, false},
      // A gravity-only theory has no radiation-pressure terms.
      {{t0, t1, true, false, std::nullopt}, DriverState::kEightItemMenu, false},
      {{t0, t1, true, true, t0}, DriverState::kSixItemMenu, true},
      // A prognosis made before an improvement is of the old orbit.
      {{t1, t0, true, true, t0}, DriverState::kEightItemMenu, true},
      {{t0, t0, true, true, t1}, DriverState::kSixItemMenu, false},
      {{t1, t0, true, true, FileStamp{999, 0}}, DriverState::kEightItemMenu, true},
      {{t1, t1, true, true, t0}, DriverState::kSixItemMenu, true},
      // A prognosis of the same stamp as the theory cannot be told to be of it.
      {{t0, t1, true, true, t1}, DriverState::kSixItemMenu, true},
      {{t1, t0, true, true, t1}, DriverState::kEightItemMenu, true},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const DerivedState d = DeriveState(cases[k].facts);
    EXPECT_EQ(d.state, cases[k].state) << k;
    EXPECT_EQ(d.stale_approximation, cases[k].stale) << k;
  }
}

// Files of one stamp, as a file system of two-second stamps gives them: the content of the theory
// data file tells whether a fit rewrote it after the build.
TEST(GatherFileFacts, EqualStampsGoByTheImprovedSet) {
  WorkingDirectory dir("stamps");
  // Both passes use the same directory, so the second overwrites the files of the first and
  // differs from it only by the improved set.
  for (const bool improved : {false, true}) {
    TheoryDataFile theory = SampleTheory("LAGEOS 1");
    if (improved) theory.improved = ImprovedSet{1, theory.parameters, theory.elements, 1.0};
    WriteTheoryDataFile("1155", theory);
    for (const char* name : {"SThr1155.seq", "SThr1155.sat", "StPr1155.seq"}) {
      ReplaceFile(name, "terms\r\n");
    }
    // The stamp is read back from the theory data file and copied to the term files, which makes
    // them equal on a file system of any resolution. It has to follow the writes, since each write
    // sets a new stamp.
    const auto stamp = std::filesystem::last_write_time(FindFile("Zlmr1155.Sao").value());
    for (const char* name : {"SThr1155.seq", "SThr1155.sat", "StPr1155.seq"}) {
      std::filesystem::last_write_time(name, stamp);
    }
    EXPECT_EQ(DeriveState(GatherFileFacts("1155")).state,
              improved ? DriverState::kEightItemMenu : DriverState::kSixItemMenu)
        << improved;
  }
}

TEST(ListSatellites, OnlyTheoryDataFilesThatRead) {
  WorkingDirectory dir("list");
  WriteTheoryDataFile("1155", SampleTheory("LAGEOS 1"));
  WriteTheoryDataFile("AJIS", SampleTheory("AJISAI"));
  // Sound content under a name that lacks the Zlmr prefix. The two entries after it are the
  // reverse, a fitting name on a damaged file and on a directory, so name and content must both
  // pass.
  ReplaceFile("copy1155.sao", FormatTheoryDataFile(SampleTheory("copy")));
  ReplaceFile("ZlmrBAD1.sao", "a damaged file\r\n1.0\r\n");
  std::filesystem::create_directory("ZlmrDIRS.sao");
  const std::vector<SatelliteEntry> entries = ListSatellites();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].code, "1155");
  EXPECT_EQ(entries[0].title.substr(0, 8), "LAGEOS 1");
  EXPECT_EQ(entries[1].code, "AJIS");
  // The erase goes by the exact file names of the code; a match on 1155 anywhere in the name would
  // take copy1155.sao as well.
  DeleteSatelliteFiles("1155");
  EXPECT_TRUE(FileExists("copy1155.sao"));
  EXPECT_EQ(ListSatellites().size(), 1u);
}

TEST(DeleteSatelliteFiles, AnEraseCutShortLeavesTheSatelliteListed) {
  WorkingDirectory dir("erase");
  const std::vector<std::string> names = SatelliteFileNames("1155");
  ASSERT_EQ(names.size(), 7u);
  // Each pass stands for an erase that stopped after `cut` files, from none to all seven. The test
  // removes the names itself, so it speaks for DeleteSatelliteFiles only while that erases in the
  // order of SatelliteFileNames.
  for (std::size_t cut = 0; cut <= names.size(); ++cut) {
    SCOPED_TRACE(cut);
    for (const std::string& name : names) ReplaceFile(name, "x");
    // Follows the filling loop so that the theory data file ends up readable; with only an x in it
    // the satellite would not be listed at any cut.
    WriteTheoryDataFile("1155", SampleTheory("LAGEOS 1"));
    for (std::size_t k = 0; k < cut; ++k) RemoveFile(names[k]);
    // Whatever is left of the satellite's files, the satellite is still listed.
    if (FileExists("SObs1155.sap") || FileExists("SApp1155.xyz")) {
      EXPECT_EQ(ListSatellites().size(), 1u);
    }
  }
  // The last pass has already removed all seven names, so this call also shows that files which
  // are not there do not stop the erase.
  DeleteSatelliteFiles("1155");
  for (const std::string& name : names) EXPECT_FALSE(FileExists(name)) << name;
  EXPECT_TRUE(ListSatellites().empty());
}

TEST(ElementsOfTheory, InclinationRulesAndTheImprovedSet) {
  TheoryDataFile t = SampleTheory("x");
  EXPECT_NEAR(ElementsOfTheory(t).inclination, 0.9 * kDegreesPerRadian, 1e-9);
  // The sine stays at sin 0.9, so only the zero cosine can give the right angle, and a plain
  // division by it is ruled out.
  t.parameters[parameter::kCosInclination] = 0.0;
  EXPECT_EQ(ElementsOfTheory(t).inclination, 90.0);
  // A negative cosine means an inclination above 90 degrees: 180 - 51.57 = 128.43, where the
  // arctangent of sine over cosine alone would give -51.57.
  t.parameters[parameter::kCosInclination] = -std::cos(0.9);
  EXPECT_NEAR(ElementsOfTheory(t).inclination, 180 - 0.9 * kDegreesPerRadian, 1e-9);
  const MeanElements first = ElementsOfTheory(t);
  // The elements hold radians, but the anomaly comes out in revolutions, 3.0 / 6.2832 = 0.477, and
  // the perigee in degrees, 1.0 becoming 57.296.
  EXPECT_NEAR(first.mean_anomaly, 3.0 / kTwoPi, 1e-15);
  EXPECT_NEAR(first.perigee, kDegreesPerRadian, 1e-12);
  ImprovedSet improved;
  improved.parameters = t.parameters;
  improved.parameters[parameter::kEccentricity] = 0.02;
  improved.elements = {61001.5, 13.6, 1.0, 2.0, 3.0, 0.0};
  t.improved = improved;
  // The improved set replaces both parameters and elements: 0.02 instead of 0.01, and an epoch one
  // day later.
  EXPECT_EQ(ElementsOfTheory(t).eccentricity, 0.02);
  EXPECT_EQ(ElementsOfTheory(t).epoch_mjd, 61001.5);
}

TEST(SelectWorkingSatellite, WritesTheChoiceAndDerivesTheState) {
  WorkingDirectory dir("select");
  ScriptedDisplay display;
  Ui ui(display);
  Session session(ui);
  // No keys are scripted yet, so an empty directory must be answered without any screen waiting
  // for input.
  EXPECT_EQ(SelectWorkingSatellite(session, DriverState::kChooser), DriverState::kNoSatellite);
  WriteTheoryDataFile("AAAA", SampleTheory("first"));
  WriteTheoryDataFile("BBBB", SampleTheory("second"));
  WriteSatelliteNumber({0, "BBBB"});
  // A state of 4 and below keeps the satellite of SatNumF.in without a screen.
  EXPECT_EQ(SelectWorkingSatellite(session, DriverState::kSixItemMenu), DriverState::kNoTheory);
  EXPECT_EQ(ReadSatelliteNumber(1).code, "BBBB");
  EXPECT_TRUE(display.programs.empty());
  // The chooser: Up from the remembered second goes to the first, 'E' erases it, then only
  // one is left and is taken at once.
  display.Keys({testing::Extended(platform::scan::kUp), Plain('e')});
  EXPECT_EQ(SelectWorkingSatellite(session, DriverState::kChooser), DriverState::kNoTheory);
  EXPECT_FALSE(FileExists("ZlmrAAAA.Sao"));
  EXPECT_EQ(session.code, "BBBB");
  EXPECT_FALSE(session.observation_file_present);
}

TEST(ChooseSatelliteFile, SatellitesBeyondTheScreenAreCounted) {
  WorkingDirectory dir("many");
  std::vector<SatelliteEntry> entries;
  for (int k = 0; k < kMostSatellites + 2; ++k) {
    SatelliteEntry e;
    e.code = "S" + std::to_string(100 + k);
    e.file_name = "Zlmr" + e.code + ".Sao";
    e.title = "sat " + std::to_string(k + 1);
    entries.push_back(e);
  }
  ScriptedDisplay display;
  Ui ui(display);
  display.Keys({testing::Extended(platform::scan::kEnd), Plain(13)});
  const SatelliteChoice choice = ChooseSatelliteFile(ui, entries, DriverState::kChooser);
  EXPECT_EQ(choice.answer, SatelliteAnswer::kChosen);
  // With more satellites than fit, End stops at the last one shown, and Enter chooses it. In the
  // shorter list of the next test End lands on the item that leaves the chooser.
  EXPECT_EQ(choice.index, kMostSatellites - 1);
  EXPECT_NE(display.Row(22).find("2 more satellites are not shown"), std::string::npos)
      << display.Row(22);
}

TEST(ChooseSatelliteFile, FourteenSatellitesInTwoColumns) {
  WorkingDirectory dir("grid");
  std::vector<SatelliteEntry> entries;
  for (int k = 0; k < 14; ++k) {
    SatelliteEntry e;
    // Counting from 100 keeps each code at four characters, S100 to S113.
    e.code = "S" + std::to_string(100 + k);
    e.file_name = "Zlmr" + e.code + ".Sao";
    e.title = "sat " + std::to_string(k + 1);
    entries.push_back(e);
  }
  ScriptedDisplay display;
  Ui ui(display);
  // 15 items with " to another choice": columns of eight and seven; Tab from 3 goes to 11.
  display.Keys({Plain(27)});
  EXPECT_EQ(ChooseSatelliteFile(ui, entries, DriverState::kChooser).answer, SatelliteAnswer::kNone);
  // The blank after the number matters: without it "sat 1" would also be found in "sat 10" to "sat
  // 14".
  EXPECT_NE(display.Row(4).find("sat 1 "), std::string::npos);
  EXPECT_NE(display.Row(4).find("sat 9 "), std::string::npos);
  EXPECT_NE(display.Row(10).find("to another choice"), std::string::npos);
  EXPECT_EQ(display.Row(11).find("sat 16"), std::string::npos);
  EXPECT_NE(display.Row(11).find("sat 8 "), std::string::npos);
  // Two steps down from item 1 reach item 3, Tab crosses to the second column by adding eight, and
  // item 11 has the index 10.
  display.Keys({testing::Extended(platform::scan::kDown), testing::Extended(platform::scan::kDown),
                Plain(9), Plain(13)});
  const SatelliteChoice choice = ChooseSatelliteFile(ui, entries, DriverState::kChooser);
  EXPECT_EQ(choice.answer, SatelliteAnswer::kChosen);
  EXPECT_EQ(choice.index, 10);
  display.Keys({testing::Extended(platform::scan::kEnd), Plain(13)});
  EXPECT_EQ(ChooseSatelliteFile(ui, entries, DriverState::kChooser).answer, SatelliteAnswer::kNone);
  // F10 leaves by an exception instead of an answer, so callers of the chooser get no choice to
  // act on.
  display.Keys({testing::Extended(platform::scan::kF10)});
  EXPECT_THROW(ChooseSatelliteFile(ui, entries, DriverState::kChooser), DriverExit);
}

TEST(MagnitudeTable, LaserTargetsAndMagnitudes) {
  const TextFile file{
      "SatStdM.pgm",
      {"header", " 1155" + std::string(" 123456 7603901") + std::string(33, ' ') + " 3.5",
       "junk line", "22" + std::string(" 123456 76x3901") + std::string(33, ' ') + " 4.0",
       " 1155" + std::string(" 123456 7603902") + std::string(33, ' ') + " 3.7"}};
  const std::vector<MagnitudeTableRow> rows = ParseMagnitudeTable(file);
  // The header and the junk line are dropped, but the row with 76x3901 stays: an unreadable target
  // becomes 0 and does not cost the row.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].laser_target, 7603901);
  EXPECT_EQ(rows[0].magnitude, 3.5);
  EXPECT_EQ(rows[1].laser_target, 0);
  WorkingDirectory dir("magnitudes");
  TextWriter out;
  for (const std::string& line : file.lines) out.Line(line);
  out.Commit("SatStdM.pgm");
  // Satellite 1155 is in the table twice and the later row wins, for the target as for the
  // magnitude.
  EXPECT_EQ(LookupLaserTarget(1155), 7603902);
  EXPECT_EQ(LookupStandardMagnitude(1155), 3.7);
  // 99.0 is the answer for a number the table lacks.
  EXPECT_EQ(LookupStandardMagnitude(9), 99.0);
  WriteSatelliteNumber({0, "1155"});
  EXPECT_EQ(LaserTargetOfWorkingSatellite(), 7603902);
  WriteSatelliteNumber({0, "LAGE"});
  EXPECT_EQ(LaserTargetOfWorkingSatellite(), 0);
}

TEST(LaserTargetOfDesignator, YearLaunchAndPiece) {
  // The target is year * 100000 + launch * 100 + the piece's place in the alphabet: 92070B gives
  // 9200000 + 7000 + 2 = 9207002. Year 00 leaves just 3902. A wrong length, a small letter, two
  // piece letters or a letter among the digits gives 0.
  const std::pair<const char*, long> cases[] = {
      {"92070B", 9207002}, {"86061A", 8606101}, {"00039B", 3902}, {"16002Z", 1600226}, {"", 0},
      {"9207B", 0},        {"92070b", 0},       {"98067AB", 0},   {"92O70B", 0}};
  for (const auto& [designator, target] : cases) {
    EXPECT_EQ(LaserTargetOfDesignator(designator), target) << designator;
  }
}

// A satellite taken from a two-line set is known by the designator in its theory data file; a
// target of SatStdM.pgm for a numeric code still comes first.
TEST(LaserTargetOfWorkingSatellite, TheDesignatorOfTheTheoryDataFile) {
  WorkingDirectory dir("laser-target");
  TheoryDataFile data;
  data.name = "LAGEOS 2";
  data.designator = "92070B";
  WriteTheoryDataFile("LAGE", data);
  WriteSatelliteNumber({0, "LAGE"});
  EXPECT_EQ(LaserTargetOfWorkingSatellite(), 9207002);
  data.designator.clear();
  WriteTheoryDataFile("LAGE", data);
  EXPECT_EQ(LaserTargetOfWorkingSatellite(), 0);

  data.designator = "86061A";
  WriteTheoryDataFile("1500", data);
  WriteSatelliteNumber({0, "1500"});
  EXPECT_EQ(LaserTargetOfWorkingSatellite(), 8606101);
  // The stream is a temporary, closed at the end of this statement, so the table is complete on
  // disk before the next lookup reads it.
  std::ofstream("SatStdM.pgm") << "header\n1500 123456 8606199" << std::string(33, ' ') << " 3.5\n";
  EXPECT_EQ(LaserTargetOfWorkingSatellite(), 8606199);
}

TEST(NormalPointFileMatches, FirstBlockDecides) {
  // A file without a 99999 line passes for any target asked here, and a target of 0 accepts a
  // block of another satellite. A 99999 with no line after it, as in the last case, is a block
  // that cannot match.
  EXPECT_TRUE(NormalPointFileMatches({"a", {"no blocks"}}, 7603901));
  EXPECT_TRUE(NormalPointFileMatches({"a", {"99999", "76039 rest"}}, 76039));
  EXPECT_FALSE(NormalPointFileMatches({"a", {"99999", "86061 rest", "99999", "76039"}}, 76039));
  EXPECT_TRUE(NormalPointFileMatches({"a", {"99999", "86061"}}, 0));
  EXPECT_FALSE(NormalPointFileMatches({"a", {"x", "99999"}}, 76039));
}

}  // namespace
}  // namespace zelmor::driver
