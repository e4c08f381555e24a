// The readers of the observation import: angular observation files and laser normal-point files,
// on small fixtures and on the real files of the reference data, and the store step.

#include "driver/observations/observation_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/earth_rotation.h"
#include "common/errors.h"
#include "common/units.h"
#include "driver/astro.h"
#include "driver/observations/angular_observations.h"
#include "driver/observations/normal_points.h"
#include "driver/observations/reflector_offsets.h"
#include "orbitlib/reduction.h"
#include "tests/support/scratch_directory.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;

TextFile Lines(std::vector<std::string> lines) {
  return TextFile{"test.obs", std::move(lines)};
}

fs::path RealData(const std::string& folder) {
  return fs::path(ZELMOR_REFERENCE_DATA) / "real" / folder;
}

TextFile ReadReal(const std::string& folder, const std::string& name) {
  auto path = RealData(folder) / name;
  auto file = ReadTextFileIfExists(path.string());
  if (!file) throw std::runtime_error("missing " + path.string());
  return *file;
}

// --- Angular observation files ------------------------------------------------------------

std::vector<ObservingStation> Stations() {
  return {{9001, 1.0, 2.0, 3.0}, {4542, 4.0, 5.0, 6.0}};
}

TEST(AngularObservations, ReadsAnObservationLineWithItsStationAndDate) {
  auto obs = ParseAngularObservations(
                 Lines({"J2000", "9001 16 09 2020  08 27 22.099  22 42 13.075  -52 54 04.76"}),
                 Stations(), 4542)
                 .points;
  ASSERT_EQ(obs.size(), 1u);
  EXPECT_EQ(obs[0].station.number, 9001);
  EXPECT_DOUBLE_EQ(obs[0].equinox_mjd, kJ2000Equinox);
  EXPECT_NEAR(obs[0].utc_mjd, 59108.0 + (8 + (27 + 22.099 / 60) / 60) / 24, 1e-12);
  EXPECT_NEAR(obs[0].right_ascension, (22 + (42 + 13.075 / 60) / 60) * kPi / 12, 1e-15);
  EXPECT_NEAR(obs[0].declination, -(52 + (54 + 4.76 / 60) / 60) * kPi / 180, 1e-15);
}

TEST(AngularObservations, DatesCarryOverInAnyOrder) {
  // Date lines year first, day first and with a two-digit year read alike; observation lines
  // without a date use the one in force; the equinox starts at B1950.
  for (std::string date : {"1997 09 05", "05 09 1997", "97 09 05"}) {
    auto obs = ParseAngularObservations(Lines({date, "08 27 22.0  22 42 13.0  52 54 04.7 12 13"}),
                                        Stations(), 9001)
                   .points;
    ASSERT_EQ(obs.size(), 1u) << date;
    EXPECT_NEAR(obs[0].utc_mjd, CalendarToMjd(5, 9, 1997) + (8 + (27 + 22.0 / 60) / 60) / 24,
                1e-12);
    EXPECT_DOUBLE_EQ(obs[0].equinox_mjd, kB1950);
  }
}

TEST(AngularObservations, BadDatesLeaveTheDateUnknown) {
  // Before any date, after a date that fails (day 32, month 13, year 1980) and until the next
  // good one, observations are dropped.
  const std::string line = "08 27 22.0  22 42 13.0  52 54 04.7 12 13";
  EXPECT_TRUE(ParseAngularObservations(Lines({line}), Stations(), 9001).points.empty());
  for (std::string bad : {"32 09 1997", "05 13 1997", "05 09 80", "1997 09 32"}) {
    auto obs = ParseAngularObservations(Lines({"05 09 1997", bad, line, "06 09 1997", line}),
                                        Stations(), 9001)
                   .points;
    ASSERT_EQ(obs.size(), 1u) << bad;
    EXPECT_NEAR(obs[0].utc_mjd, CalendarToMjd(6, 9, 1997) + (8 + (27 + 22.0 / 60) / 60) / 24,
                1e-12);
  }
}

TEST(AngularObservations, FieldsOutOfRangeAndUnknownStationsAreDropped) {
  auto obs =
      ParseAngularObservations(
          Lines({"05 09 1997", "08 61 22.0  22 42 13.0  52 54 04.7 1 2",
                 "08 27 22.0  25 42 13.0  52 54 04.7 1 2", "08 27 22.0  22 42 13.0  91 54 04.7 1 2",
                 "08 27 22.0  22 42 1300  52 54 04.7 1 2", "7777 05 09 1997",
                 "08 27 22.0  22 42 13.0  52 54 04.7 1 2",
                 "4542 05 09 1997 08 27 22.0  22 42 13.0  52 54 04.7"}),
          Stations(), 9001)
          .points;
  ASSERT_EQ(obs.size(), 1u);
  EXPECT_EQ(obs[0].station.number, 4542);
}

TEST(AngularObservations, SignOnlyFromColumnFourteenOn) {
  // A '-' among the first 13 columns (here a date separator) leaves the declination positive.
  auto obs = ParseAngularObservations(Lines({"05-09-1997 08 27 22.0 22 42 13.0 52 54 04.7",
                                             "05 09 1997 08 27 22.0 22 42 13.0 -52 54 04.7"}),
                                      Stations(), 9001)
                 .points;
  ASSERT_EQ(obs.size(), 2u);
  EXPECT_GT(obs[0].declination, 0.0);
  EXPECT_LT(obs[1].declination, 0.0);
}

TEST(ObservingStations, NumbersThatAreNoStationNumberStopTheTable) {
  const auto stations = ParseObservingStations(Lines({"header", " 1873 2.8e6 1.6e6 5.5e6", ""}));
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0].number, 1873);
  for (const char* number : {"1e30", "-3.3e48", "inf", "1873.5"}) {
    SCOPED_TRACE(number);
    const std::string line = std::string(" ") + number + " 3785944.0 2550780.0 4439461.0";
    try {
      ParseObservingStations(Lines({"header", " 1873 2.8e6 1.6e6 5.5e6", line}));
      ADD_FAILURE() << "read";
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
  }
}

TEST(AngularObservations, RealFilesReadWhole) {
  if (!fs::exists(RealData("gps28-optical-2020"))) FAIL() << "reference data not present";
  struct Case {
    std::string folder, file;
    std::size_t expected;
    double first, last;  // MJD of the days its source names
  };
  for (const auto& c : {Case{"gps28-optical-2020", "gps28.obs", 144, 59108.0, 59110.0},
                        Case{"geo-optical-2009", "mitex1.obs", 29, 54852.0, 54864.0},
                        Case{"leo-optical-2010", "usa129.obs", 29, 55279.0, 55288.0}}) {
    auto stations = ParseObservingStations(ReadReal(c.folder, "StatAD.Pgm"));
    const AngularObservations read =
        ParseAngularObservations(ReadReal(c.folder, c.file), stations, 0);
    const auto& obs = read.points;
    EXPECT_EQ(obs.size(), c.expected) << c.folder;
    EXPECT_EQ(read.left_out.Total(), 0) << c.folder;
    for (const auto& o : obs) {
      EXPECT_GE(o.utc_mjd, c.first);
      EXPECT_LT(o.utc_mjd, c.last);
    }
  }
}

// --- Laser normal points ------------------------------------------------------------------

const std::vector<ObservingStation> kLaserStations = {{7840, 4033463.327, 23662.981, 4924305.462},
                                                      {8834, 1.0, 2.0, 3.0}};

TEST(NormalPoints, ReadsAPointAndItsBlockHeader) {
  auto points =
      ParseNormalPoints(Lines({"99999", "9207002261178834100153200009877400000000227400000480342",
                               "159364581579055020031359000004709497275107300780000076"}),
                        kLaserStations, 0)
          .points;
  ASSERT_EQ(points.size(), 1u);
  const auto& p = points[0];
  double flight = (55020e-6 + 31359e-12) * 0.5;
  EXPECT_NEAR(p.utc_mjd,
              CalendarToMjd(1, 1, 2026) + 116 + (15936.4 + 0.0581579 + flight) / kSecondsPerDay,
              1e-12);
  EXPECT_NEAR(p.range, 299792458.0 * flight, 1e-6);
  EXPECT_EQ(p.wavelength, 5320);
  EXPECT_EQ(p.pressure, 9497);
  EXPECT_EQ(p.temperature, 2751);
  EXPECT_EQ(p.humidity, 73);
  EXPECT_EQ(p.station.number, 8834);
}

TEST(NormalPoints, HeaderFields) {
  // Wavelengths in whole nm (1000-2999) become 0.1 nm; a blank field is 5321.
  EXPECT_EQ(WavelengthCode("9207002261178834100110640000"), 10640);
  EXPECT_EQ(WavelengthCode("920700226117883410015320"), 5320);
  EXPECT_EQ(WavelengthCode("92070022611788341001    "), 5321);
  EXPECT_TRUE(HeaderNamesTarget("9207002261178834", 9207002));
  EXPECT_TRUE(HeaderNamesTarget("9207002261178834", 92070));
  EXPECT_FALSE(HeaderNamesTarget("9207003261178834", 9207002));
  EXPECT_TRUE(HeaderNamesTarget("anything", 0));
  // A target of the years 2000-2009 written with its leading zeros.
  EXPECT_TRUE(HeaderNamesTarget("0003902261178834", 3902));
  EXPECT_FALSE(HeaderNamesTarget("0003903261178834", 3902));
}

TEST(NormalPoints, BlocksOfOtherTargetsAndStationsAreSkipped) {
  const std::string point = "159364581579055020031359000004709497275107300780000076";
  auto file = Lines({"header text", "99999", "7603901261178834100153200009877400", point, "99999",
                     "9207002261178834100153200009877400", point, "99999",
                     "9207002261179999100153200009877400", point});
  EXPECT_EQ(ParseNormalPoints(file, kLaserStations, 0).points.size(), 2u);
  EXPECT_EQ(ParseNormalPoints(file, kLaserStations, 9207002).points.size(), 1u);
}

// The offsets of the reflectors: a title line, then target, metres and name; a line that cannot
// be a target's offset names its line. Each point is lengthened by its own block's target's
// offset, and a target without one keeps its ranges at the reflectors, counted.
TEST(ReflectorOffsets, TheTableAndThePointsOfEachTarget) {
  auto table = [](std::vector<std::string> lines) {
    lines.insert(lines.begin(), "laser target, offset (m), satellite");
    return ParseReflectorOffsets(TextFile{"RetroCM.PGM", std::move(lines)});
  };
  const ReflectorOffsets offsets =
      table({" 7603901   0.245   LAGEOS 1", "", "    3902   0.133", " 9306102 0.075 STELLA\r"});
  EXPECT_EQ(offsets.by_target,
            (std::map<long, double>{{3902, 0.133}, {7603901, 0.245}, {9306102, 0.075}}));
  for (const char* bad : {"7603901", "LAGEOS 0.245", "7603901 -0.1", "7603901 5.5", "7603901 nan",
                          "7603901 1e3", "7603901 245", "12345678 0.2", "0 0.2"}) {
    try {
      table({" 9207002   0.245", bad});
      ADD_FAILURE() << "taken: " << bad;
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), 3) << bad;
    }
  }
  EXPECT_THROW(table({"7603901 0.245", "7603901 0.251"}), InputError);

  const std::string point = "159364581579055020031359000004709497275107300780000076";
  const auto file = Lines({"99999", "7603901261178834100153200009877400", point, point, "99999",
                           "9207002261178834100153200009877400", point});
  std::vector<NormalPoint> points = ParseNormalPoints(file, kLaserStations, 0).points;
  const std::vector<NormalPoint> at_reflectors = points;
  const std::vector<TargetRanges> targets = RangesToCentreOfMass(points, offsets);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].target, 7603901);
  EXPECT_EQ(targets[0].ranges, 2);
  EXPECT_EQ(targets[1].target, 9207002);
  EXPECT_FALSE(targets[1].offset.has_value());
  EXPECT_NEAR(points[0].range - at_reflectors[0].range, 0.245, 1e-6);
  EXPECT_NEAR(points[1].range - at_reflectors[1].range, 0.245, 1e-6);
  EXPECT_EQ(points[2].range, at_reflectors[2].range);
  EXPECT_EQ(ReflectorNotes(targets, offsets),
            std::vector<std::string>{
                "target 9207002 not in RetroCM.PGM: 1 range taken at the reflectors"});
  EXPECT_EQ(ReflectorOffsetsUsed(targets),
            std::vector<std::string>{"2 ranges of target 7603901 lengthened by 0.245 m, the "
                                     "reflectors' offset, to the centre of mass"});
  // Without a table every target's ranges stay where they were measured.
  std::vector<NormalPoint> without = at_reflectors;
  const std::vector<TargetRanges> none = RangesToCentreOfMass(without, ReflectorOffsets{});
  EXPECT_EQ(without[0].range, at_reflectors[0].range);
  EXPECT_EQ(ReflectorNotes(none, ReflectorOffsets{}),
            (std::vector<std::string>{
                "no RetroCM.PGM: 2 ranges of target 7603901 taken at the reflectors",
                "no RetroCM.PGM: 1 range of target 9207002 taken at the reflectors"}));
}

TEST(NormalPoints, MidnightBlanksAndYears) {
  // Points after the drop in the time of day are a day later; blanks between fields are removed;
  // year 70 is 2070 and 71 is 1971.
  auto points =
      ParseNormalPoints(Lines({"99999", "9207002701178834100153200009877400",
                               "863990000000055020031359000004709497275107300780000076",
                               "000010 000000 055020 031359 0000047 09497 2751 073 00780000076"}),
                        kLaserStations, 0)
          .points;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[1].utc_mjd - points[0].utc_mjd, 2.0 / kSecondsPerDay, 1e-9);
  EXPECT_GT(points[0].utc_mjd, CalendarToMjd(1, 1, 2070));
  auto old = ParseNormalPoints(Lines({"99999", "9207002711178834100153200009877400",
                                      "863990000000055020031359000004709497275107300780000076"}),
                               kLaserStations, 0)
                 .points;
  ASSERT_EQ(old.size(), 1u);
  EXPECT_LT(old[0].utc_mjd, CalendarToMjd(1, 1, 1972));
}

TEST(NormalPoints, RealFilesGiveTheCountsOfTheirSources) {
  if (!fs::exists(RealData("lageos2-2026"))) FAIL() << "reference data not present";
  struct Case {
    std::string folder, file;
    std::size_t points;
    int wavelength;
  };
  for (const auto& c :
       {Case{"lageos2-2026", "lageos2.obs", 407, 0},
        Case{"lageos2-2026", "infrared/lageos2.obs", 99, 10640},
        Case{"lageos2-2016", "lageos2.obs", 95, 0}, Case{"etalon1-2026", "etalon1.obs", 84, 0},
        Case{"ajisai-2026", "ajisai.obs", 1107, 0}, Case{"stella-2026", "stella.obs", 585, 0}}) {
    auto stations = ParseLaserStations(ReadReal(c.folder, "StnDoi.Pgm"));
    const NormalPoints read = ParseNormalPoints(ReadReal(c.folder, c.file), stations, 0);
    const auto& points = read.points;
    EXPECT_EQ(points.size(), c.points) << c.folder << "/" << c.file;
    EXPECT_EQ(read.left_out.Total(), 0) << c.folder << "/" << c.file;
    for (const auto& p : points) {
      if (c.wavelength) {
        EXPECT_EQ(p.wavelength, c.wavelength);
      }
      EXPECT_GT(p.range, 5.0e5);
      EXPECT_LT(p.range, 3.0e7);
    }
  }
}

// Every observation line that is not imported is counted with its reason and its line, whether a
// field of its own or of the header or date it stands under is at fault.
TEST(LeftOut, EveryLaserPointNotImportedIsToldWithItsReason) {
  const std::string point = "159364581579055020031359000004709497275107300780000076";
  const std::string later = "159784109260054547756485000005009497275107300930000083";
  struct Case {
    const char* what;
    std::string header;  // of a block of two points
    LeftOutReason reason;
  };
  const Case cases[] = {
      {"a day of year 400", "9207002264008834100153200009877400", LeftOutReason::kOutsideLimits},
      {"day 366 of a common year", "9207002263668834100153200009877400",
       LeftOutReason::kOutsideLimits},
      {"day 0", "9207002260008834100153200009877400", LeftOutReason::kOutsideLimits},
      {"a tab in the header", "9207002\t261178834100153200009877400",
       LeftOutReason::kUnreadableField},
      {"a station not in the table", "9207002261179999100153200009877400",
       LeftOutReason::kNoStation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NormalPoints read = ParseNormalPoints(
        Lines({"99999", "9207002261178834100153200009877400", point, "99999", c.header, point,
               later, "", "99999", "9207002261178834100153200009877400", later}),
        kLaserStations, 9207002);
    EXPECT_EQ(read.points.size(), 2u);
    EXPECT_EQ(read.left_out.Total(), 2);
    EXPECT_EQ(read.left_out.Count(c.reason), 2);
    ASSERT_EQ(read.left_out.lines().size(), 2u);
    EXPECT_EQ(read.left_out.lines()[0].line, 6);
    EXPECT_EQ(read.left_out.lines()[1].line, 7);
  }
  // The edges beside them: the last day of a leap year and the first of any year are read.
  for (const char* header :
       {"9207002243668834100153200009877400", "9207002260018834100153200009877400"}) {
    EXPECT_EQ(ParseNormalPoints(Lines({"99999", header, point}), kLaserStations, 0).points.size(),
              1u)
        << header;
  }
  // A line of a block that is no normal point, and a block of another target, which is no
  // observation of this satellite and is passed over without a count.
  const NormalPoints read = ParseNormalPoints(
      Lines({"99999", "9207002261178834100153200009877400", point, "15978410926005454775x485",
             "99999", "7603901261178834100153200009877400", point}),
      kLaserStations, 9207002);
  EXPECT_EQ(read.points.size(), 1u);
  ASSERT_EQ(read.left_out.lines().size(), 1u);
  EXPECT_EQ(read.left_out.lines()[0].line, 4);
  EXPECT_EQ(read.left_out.Count(LeftOutReason::kUnreadableField), 1);
}

TEST(LeftOut, EveryAngularObservationNotImportedIsToldWithItsReason) {
  const std::string good = "9001 16 09 2020  08 27 22.099  22 42 13.075  +52 54 04.76";
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // the observation lines after a good one
    LeftOutReason reason;
  };
  const Case cases[] = {
      {"a declination of +95 deg",
       {"9001 16 09 2020  08 27 51.933  22 43 38.290  +95 04 31.61"},
       LeftOutReason::kOutsideLimits},
      {"a right ascension of 25 h",
       {"9001 16 09 2020  08 27 51.933  25 43 38.290  +53 04 31.61"},
       LeftOutReason::kOutsideLimits},
      {"61 minutes of time",
       {"9001 16 09 2020  08 61 51.933  22 43 38.290  +53 04 31.61"},
       LeftOutReason::kOutsideLimits},
      {"a year 69 in a date line",
       {"16 09 69", "08 27 51.933  22 43 38.290  +53 04 31.61"},
       LeftOutReason::kOutsideLimits},
      {"a year 69 on the line",
       {"9001 16 09 69  08 27 51.933  22 43 38.290  +53 04 31.61"},
       LeftOutReason::kOutsideLimits},
      {"a seconds field without its point",
       {"9001 16 09 2020  08 27 51  22 43 38.290  +53 04 31.61 1"},
       LeftOutReason::kUnreadableField},
      {"a station not in the table",
       {"4999 16 09 2020  08 27 51.933  22 43 38.290  +53 04 31.61"},
       LeftOutReason::kNoStation},
      {"a line that lost its declination seconds",
       {"08 27 51.933  22 43 38.290  +53 04"},
       LeftOutReason::kUnreadableField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {"J2000", good};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const AngularObservations read =
        ParseAngularObservations(Lines(lines), {{9001, 1.0, 2.0, 3.0}}, 9001);
    EXPECT_EQ(read.points.size(), 1u);
    ASSERT_EQ(read.left_out.lines().size(), 1u);
    EXPECT_EQ(read.left_out.Count(c.reason), 1);
    EXPECT_EQ(read.left_out.lines()[0].line, static_cast<int>(lines.size()));
  }
  // Observations under a refused date are all counted, until a good date comes again; those
  // before any date as well.
  const AngularObservations read = ParseAngularObservations(
      Lines({"08 27 22.0  22 42 13.0  52 54 04.7", "16 09 69", "08 27 22.0  22 42 13.0  52 54 04.7",
             "08 27 23.0  22 42 13.0  52 54 04.7", "16 09 2020",
             "08 27 24.0  22 42 13.0  52 54 04.7"}),
      {{9001, 1.0, 2.0, 3.0}}, 9001);
  EXPECT_EQ(read.points.size(), 1u);
  EXPECT_EQ(read.left_out.Total(), 3);
  EXPECT_EQ(read.left_out.Count(LeftOutReason::kOutsideLimits), 2);
  EXPECT_NE(read.left_out.lines()[1].what.find("line 2"), std::string::npos);
}

// The real laser case with a station left out of its table: the points of that station's blocks,
// counted here from the file itself, are left out for want of a station and the rest imported;
// the screens' lines and the print say so.
TEST(ObservationImport, ARealFileWithAStationLeftOutOfTheTableSaysHowMany) {
  if (!fs::exists(RealData("lageos2-2026"))) FAIL() << "reference data not present";
  const TextFile observations = ReadReal("lageos2-2026", "lageos2.obs");
  int in_file = 0, of_7941 = 0;
  bool is_7941 = false;
  for (std::size_t i = 0; i < observations.lines.size(); ++i) {
    const std::string& line = observations.lines[i];
    if (line.rfind("99999", 0) == 0) {
      is_7941 = observations.lines[i + 1].substr(12, 4) == "7941";
      ++i;  // the header
    } else if (line.find_first_not_of(" \r") != std::string::npos) {
      ++in_file;
      if (is_7941) ++of_7941;
    }
  }
  ASSERT_GT(of_7941, 0);

  zelmor::testing::ScratchDirectory dir("zelmor-import-cut-");
  {
    std::ofstream table("StnDoi.Pgm");
    for (const std::string& line : ReadReal("lageos2-2026", "StnDoi.Pgm").lines) {
      if (line.find(" 7941 ") != 0) table << line << "\r\n";
    }
  }
  const ImportResult result = ImportObservationFile(observations, {}, 0, {});
  EXPECT_EQ(result.InFile(), in_file);
  EXPECT_EQ(static_cast<int>(result.records.size()), in_file - of_7941);
  EXPECT_EQ(result.left_out.Count(LeftOutReason::kNoStation), of_7941);
  EXPECT_EQ(result.left_out.Total(), of_7941);
  const std::vector<std::string> lines = ImportCountLines(result, "lageos2.obs");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::to_string(in_file) +
                          " observations in lageos2.obs: " + std::to_string(in_file - of_7941) +
                          " imported, " + std::to_string(of_7941) + " left out");
  EXPECT_EQ(lines[1], "left out: " + std::to_string(of_7941) + " with no station in StnDoi.Pgm");
  const std::vector<std::string> print = ImportPrint(result, "lageos2.obs");
  EXPECT_EQ(std::count_if(
                print.begin(), print.end(),
                [](const std::string& l) { return l.find("station 7941") != std::string::npos; }),
            of_7941);

  // Without a station table every point is left out, and said to be.
  std::filesystem::remove("StnDoi.Pgm");
  const ImportResult none = ImportObservationFile(observations, {}, 0, {});
  EXPECT_TRUE(none.records.empty());
  EXPECT_EQ(none.left_out.Count(LeftOutReason::kNoStation), in_file);
}

// Many reasons at once still give lines that fit the screens.
TEST(ObservationImport, CountLinesFitTheScreen) {
  ImportResult result;
  result.station_table = "StatAD.Pgm";
  for (int k = 0; k < 12345; ++k) {
    for (std::size_t r = 0; r < kLeftOutReasons; ++r) {
      result.left_out.Add(k, static_cast<LeftOutReason>(r), "");
    }
  }
  result.earth_rotation = {60000.0, 0, 12, {}};
  const std::vector<std::string> lines = ImportCountLines(result, "a-long-file-name.obs");
  std::string all;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 76u) << line;
    all += line;
  }
  for (const char* part :
       {"12345 with no station in StatAD.Pgm", "12345 with a field that does not read",
        "12345 with a field out of range", "12345 duplicated", "12 observations"}) {
    EXPECT_NE(all.find(part), std::string::npos) << part;
  }
}

// --- The store step -----------------------------------------------------------------------

namespace store {

ImportedObservation At(double t, int station, double x = 6378137.0, double y = 0.0,
                       double z = 0.0) {
  ImportedObservation o;
  o.universal_time = t;
  o.record.time = t;
  o.record.kind = 1;
  o.record.station = {x, y, z};
  o.record.station_number = station;
  return o;
}

TEST(StoreObservations, DropsOnlyNearDuplicatesOfOneStation) {
  const double t = 60000.25;
  auto kept =
      StoreObservations({At(t, 7840), At(t + 0.5 / kSecondsPerDay, 7840),
                         At(t + 1.5 / kSecondsPerDay, 7840), At(t + 1.5 / kSecondsPerDay, 7839)},
                        {})
          .records;
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[2].station_number, 7839);
  std::vector<ImportedObservation> twice = {At(t, 7840), At(t + 0.5 / kSecondsPerDay, 7840)};
  twice[1].line = 12;
  const StoredObservations stored = StoreObservations(twice, {});
  ASSERT_EQ(stored.left_out.lines().size(), 1u);
  EXPECT_EQ(stored.left_out.lines()[0].line, 12);
  EXPECT_EQ(stored.left_out.Count(LeftOutReason::kDuplicate), 1);
}

TEST(StoreObservations, KeepsEveryRecordSorted) {
  std::vector<ImportedObservation> many;
  many.reserve(2100);
  for (int i = 0; i < 2100; ++i) many.push_back(At(60000.0 + ((i * 7919) % 2100) * 0.001, 7840));
  auto kept = StoreObservations(many, {}).records;
  ASSERT_EQ(kept.size(), 2100u);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; }));
}

TEST(StoreObservations, TurnsTheStationByTheSiderealAngleOfUt1AndThePole) {
  const double t = 60000.3;
  const double r = 6378137.0;
  auto plain = StoreObservations({At(t, 7840)}, {}).records;
  double theta = GreenwichSiderealAngle(t);
  EXPECT_NEAR(plain[0].station[0], r * std::cos(theta), 1e-6);
  EXPECT_NEAR(plain[0].station[1], r * std::sin(theta), 1e-6);
  // UTC - UT1 of +0.5 s turns the station back by half a second of rotation; a pole x of 1"
  // tilts a point on the axis towards Greenwich's meridian.
  EarthRotationTable table({{59999.0, 1.0, 0.0, 0.5}, {60001.0, 1.0, 0.0, 0.5}});
  auto turned = StoreObservations({At(t, 7840), At(t + 0.1, 1, 0.0, 0.0, r)}, table).records;
  double theta1 = GreenwichSiderealAngle(t - 0.5 / kSecondsPerDay);
  EXPECT_NEAR(turned[0].station[0], r * std::cos(theta1), 1e-6);
  EXPECT_NEAR(turned[0].station[1], r * std::sin(theta1), 1e-6);
  double theta2 = GreenwichSiderealAngle(t + 0.1 - 0.5 / kSecondsPerDay);
  double px = kRadiansPerArcsecond;
  EXPECT_NEAR(turned[1].station[0], -px * std::cos(theta2) * r, 1e-6);
  EXPECT_NEAR(turned[1].station[2], r, 1e-6);
}

// A table that ends before the last observations turns every observation after it with its last
// values, however far; only those before its first line go without UT1 and the pole. The screen
// says how far it reached, and how many went without or with held values.
TEST(StoreObservations, ATableEndingEarlyHoldsItsLastValues) {
  const EarthRotationTable table({{59999.0, 0.0, 0.0, 0.5}, {60000.0, 0.0, 0.0, 0.5}});
  const std::vector<ImportedObservation> observations = {At(59998.5, 7840), At(59999.5, 7840),
                                                         At(60002.0, 7840), At(60009.0, 7840)};
  const auto kept = StoreObservations(observations, table).records;
  ASSERT_EQ(kept.size(), 4u);
  const double r = 6378137.0;
  for (int i = 0; i < 4; ++i) {
    const double t = observations[i].universal_time;
    const double theta = GreenwichSiderealAngle(i > 0 ? t - 0.5 / kSecondsPerDay : t);
    EXPECT_NEAR(kept[i].station[0], r * std::cos(theta), 1e-6) << t;
    EXPECT_NEAR(kept[i].station[1], r * std::sin(theta), 1e-6) << t;
  }
  const EarthRotationCover cover = CoverOf(table, observations);
  EXPECT_EQ(cover.carried, 2);
  EXPECT_EQ(cover.uncovered, 1);

  struct Case {
    EarthRotationCover cover;
    std::string note;
  } cases[] = {
      {{60000.0, 0, 0, {}}, ""},
      {{60000.0, 2, 0, {}},
       "Earth rotation table to 25.2.2023: last values held for   2 observations"},
      {{60000.0, 0, 12, {}},
       "Earth rotation table to 25.2.2023:  12 observations without UT1 and pole"},
      {{60000.0, 1234, 1234, {}},
       "Earth rotation table to 25.2.2023:1234 without UT1 and pole,1234 held"},
      {{std::nullopt, 0, 5, {}}, "no Earth rotation table:   5 observations without UT1 and pole"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EarthRotationNote(c.cover), c.note);
    EXPECT_LE(c.note.size(), 74u);  // within the box, short of its last cell
  }
  // The table's own notes come first, then the reach.
  EarthRotationCover noted{60000.0, 2, 0, {"ERP.PGM holds only zeros, no Earth rotation values"}};
  EXPECT_EQ(EarthRotationLines(noted),
            (std::vector<std::string>{noted.notes[0], EarthRotationNote(noted)}));
}

TEST(StoreObservations, EachAngularRecordHasTheOffsetOfItsOwnDate) {
  // A leap second between two observations: the later one carries the new offset.
  TimeOffsetTable offsets({{57754.0, 69.184}, {58000.0, 70.184}});
  AngularObservation a;
  a.utc_mjd = 57999.9;
  a.station = {9001, 1.0, 2.0, 3.0};
  AngularObservation b = a;
  b.utc_mjd = 58000.1;
  auto records = AngularRecords({a, b}, offsets);
  EXPECT_NEAR((records[0].record.time - a.utc_mjd) * kSecondsPerDay, 69.184, 1e-6);
  EXPECT_NEAR((records[1].record.time - b.utc_mjd) * kSecondsPerDay, 70.184, 1e-6);
}

}  // namespace store

TEST(ObservationFiles, KindAndOffer) {
  auto laser = Lines({"99999", "9207002261178834100153200009877400", "99999",
                      "7603901261178834100153200009877400"});
  EXPECT_TRUE(IsNormalPointFile(laser));
  EXPECT_FALSE(IsNormalPointFile(Lines({"J2000", "x 99999"})));
  // The second block is the satellite's: the file is offered.
  EXPECT_TRUE(OffersObservationFile(laser, 7603901));
  EXPECT_FALSE(OffersObservationFile(laser, 9999901));
  EXPECT_TRUE(OffersObservationFile(laser, 0));
  EXPECT_FALSE(OffersObservationFile(Lines({std::string(140, '1')}), 0));
}

// The ranges and times read from a real file, against the independent precise orbit: the
// measured ranges exceed the geometric ones by the atmosphere and the reflector offset (1.7 to
// 6.2 m for this satellite, as its source states).
TEST(ObservationFiles, RealRangesAgreeWithThePreciseOrbit) {
  if (!fs::exists(RealData("lageos2-2026"))) FAIL() << "reference data not present";
  struct State {
    double t, x[3], v[3];
  };
  std::vector<State> orbit;
  for (const auto& line : ReadReal("lageos2-2026", "orbit.txt").lines) {
    if (line.empty() || line[0] == '#') continue;
    State s{};
    std::istringstream in(line);
    in >> s.t >> s.x[0] >> s.x[1] >> s.x[2] >> s.v[0] >> s.v[1] >> s.v[2];
    orbit.push_back(s);
  }
  // Ten-point Lagrange interpolation of the positions.
  auto position = [&](double t, int k) {
    auto it = std::upper_bound(orbit.begin(), orbit.end(), t,
                               [](double u, const State& s) { return u < s.t; });
    auto first = std::clamp<std::ptrdiff_t>((it - orbit.begin()) - 5, 0,
                                            static_cast<std::ptrdiff_t>(orbit.size()) - 10);
    double sum = 0.0;
    for (int i = 0; i < 10; ++i) {
      double w = 1.0;
      for (int j = 0; j < 10; ++j) {
        if (j != i) w *= (t - orbit[first + j].t) / (orbit[first + i].t - orbit[first + j].t);
      }
      sum += w * orbit[first + i].x[k];
    }
    return sum;
  };
  auto stations = ParseLaserStations(ReadReal("lageos2-2026", "StnDoi.Pgm"));
  auto points = ParseNormalPoints(ReadReal("lageos2-2026", "lageos2.obs"), stations, 0).points;
  int inside = 0;
  for (const auto& p : points) {
    if (p.utc_mjd <= orbit.front().t || p.utc_mjd >= orbit.back().t) continue;
    double d[3] = {position(p.utc_mjd, 0) - p.station.x, position(p.utc_mjd, 1) - p.station.y,
                   position(p.utc_mjd, 2) - p.station.z};
    double excess = p.range - std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (p.station.number == 7105) continue;  // the one point its source marks as off
    EXPECT_GT(excess, 1.0) << p.utc_mjd;
    EXPECT_LT(excess, 7.0) << p.utc_mjd;
    ++inside;
  }
  EXPECT_GT(inside, 390);
}

// The imported ranges of three satellites, point by point against their independent precise
// orbits: the orbit's position at the record's time turned into the theory's frame as the import
// turned the record's station, and the record's range less the tropospheric delay that the pass
// takes off. The ranges are measured to the reflectors, short of the centre of mass by the offset
// that the source of each case states; with the installation's table of offsets the import
// lengthens them by it, so what is left is the solid tide, which nothing here models (some
// centimetres, a decimetre or two at most). A time tag off by the flight time or by a day, a
// station turned otherwise than the orbit, a refraction of the wrong wavelength or elevation, an
// offset not taken or taken the wrong way would stand out by decimetres to kilometres; the 1064 nm
// passes are held as well. Without the table the ranges stay at the reflectors, and the import
// says so.
TEST(ObservationFiles, ImportedRangesLessTheirDelayMeetThePreciseOrbitAtTheCentreOfMass) {
  struct Case {
    const char* folder;
    const char* file;
    const char* target;
    double offset;  ///< metres, the reflectors' offset from the centre of mass, as stated
  } cases[] = {{"lageos1-2026", "lageos1.obs", "7603901", 0.245},
               {"lageos1-2026", "infrared/lageos1.obs", "7603901", 0.245},
               {"lageos2-2026", "lageos2.obs", "9207002", 0.245},
               {"lageos2-2026", "infrared/lageos2.obs", "9207002", 0.245},
               {"etalon1-2026", "etalon1.obs", "8900103", 0.570},
               {"etalon1-2026", "infrared/etalon1.obs", "8900103", 0.570}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.file);
    if (!fs::exists(RealData(c.folder) / "orbit.txt")) FAIL() << "reference data not present";
    const zelmor::testing::ScratchDirectory scratch("zelmor-import-reflectors-");
    fs::copy_file(RealData(c.folder) / "StnDoi.Pgm", "StnDoi.Pgm");
    fs::copy_file(RealData(c.folder) / "ERP.PGM", "ERP.PGM");
    const ImportResult at_reflectors =
        ImportObservationFile(ReadReal(c.folder, c.file), TimeOffsetTable(), 0, {});
    ASSERT_EQ(at_reflectors.reflector_notes.size(), 1u);
    EXPECT_EQ(at_reflectors.reflector_notes[0],
              "no RetroCM.PGM: " + std::to_string(at_reflectors.records.size()) +
                  " ranges of target " + c.target + " taken at the reflectors");
    fs::copy_file(fs::path(ZELMOR_SOURCE_DIR) / "data" / "RetroCM.PGM", "retrocm.pgm");
    const ImportResult imported =
        ImportObservationFile(ReadReal(c.folder, c.file), TimeOffsetTable(), 0, {});
    EXPECT_TRUE(imported.reflector_notes.empty());
    ASSERT_EQ(imported.records.size(), at_reflectors.records.size());
    for (std::size_t k = 0; k < imported.records.size(); ++k) {
      ASSERT_NEAR(imported.records[k].measurement[0] - at_reflectors.records[k].measurement[0],
                  c.offset, 0.0005);
    }
    const EarthRotationTable earth = EarthRotationTable::Read(TimeOffsetTable());
    std::vector<std::array<double, 4>> orbit;  // time, Earth-fixed position (m)
    for (const auto& line : ReadReal(c.folder, "orbit.txt").lines) {
      if (line.empty() || line[0] == '#') continue;
      std::array<double, 4> s{};
      std::istringstream(line) >> s[0] >> s[1] >> s[2] >> s[3];
      orbit.push_back(s);
    }
    // Lagrange interpolation over sixteen states: within a millimetre for both orbits.
    auto earth_fixed = [&](double t) {
      auto it = std::upper_bound(orbit.begin(), orbit.end(), t,
                                 [](double u, const std::array<double, 4>& s) { return u < s[0]; });
      const auto first = std::clamp<std::ptrdiff_t>((it - orbit.begin()) - 8, 0,
                                                    static_cast<std::ptrdiff_t>(orbit.size()) - 16);
      std::array<double, 3> x{};
      for (std::ptrdiff_t i = first; i < first + 16; ++i) {
        double w = 1.0;
        for (std::ptrdiff_t j = first; j < first + 16; ++j) {
          if (j != i) w *= (t - orbit[j][0]) / (orbit[i][0] - orbit[j][0]);
        }
        for (int k = 0; k < 3; ++k) x[k] += w * orbit[i][k + 1];
      }
      return x;
    };
    std::map<int, std::vector<double>> left;  // per station
    for (const ObservationRecord& r : imported.records) {
      ImportedObservation satellite;
      satellite.universal_time = satellite.record.time = r.time;
      satellite.record.station = earth_fixed(r.time);
      const auto p = StoreObservations({satellite}, earth).records.front().station;
      const orbitlib::Vector3 station{r.station[0] * 1e-3, r.station[1] * 1e-3,
                                      r.station[2] * 1e-3};
      const orbitlib::Vector3 rho =
          orbitlib::Vector3{p[0] * 1e-3, p[1] * 1e-3, p[2] * 1e-3} - station;
      const double delay = orbitlib::TroposphericRangeCorrection(
          orbitlib::UnpackMeteoData(r.measurement[1], r.measurement[2]),
          orbitlib::ElevationSine(station, rho, rho.Norm()));
      left[r.station_number].push_back(r.measurement[0] - delay - 1000.0 * rho.Norm());
    }
    // Each point within 0.3 m of the centre but the one that the source of LAGEOS 2 marks as
    // off by up to 1.7 m; each station's mean within 0.2 m of it (a station's own bias, the tide
    // of its few passes), the mean of the file within 0.08 m (the tide averages out).
    ASSERT_FALSE(left.empty());
    int points = 0, off = 0;
    double sum = 0.0;
    for (const auto& [number, residuals] : left) {
      int kept = 0;
      double station_sum = 0.0;
      for (double v : residuals) {
        if (std::fabs(v) > 0.3) {
          ++off;
          continue;
        }
        ++kept;
        station_sum += v;
      }
      ASSERT_GT(kept, 0) << "station " << number;
      EXPECT_NEAR(station_sum / kept, 0.0, 0.2) << "station " << number;
      points += kept;
      sum += station_sum;
    }
    EXPECT_LE(off, 1);
    EXPECT_GT(points, 50);
    EXPECT_NEAR(sum / points, 0.0, 0.08);
  }
}

// The real ranges imported with the day's values in ERP.cur, beside an ERP.PGM of zeros over the
// same days (the sample table that older installations gave), of zeros over other days, or a
// refused one: each record as with ERP.cur alone, and the screen names the ERP.PGM left out.
TEST(ObservationFiles, AnUnusableMainTableLeavesTheRecordsOfTheCurrentOne) {
  if (!fs::exists(RealData("lageos2-2026"))) FAIL() << "reference data not present";
  const fs::path dir =
      fs::temp_directory_path() / ("zelmor-import-erp-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  fs::copy_file(RealData("lageos2-2026") / "StnDoi.Pgm", "StnDoi.Pgm");
  fs::copy_file(RealData("lageos2-2026") / "ERP.PGM", "ERP.cur");
  const TextFile ranges = ReadReal("lageos2-2026", "lageos2.obs");
  auto import = [&] { return ImportObservationFile(ranges, TimeOffsetTable(), 0, {}); };
  const ImportResult alone = import();
  ASSERT_GT(alone.records.size(), 400u);
  EXPECT_TRUE(alone.earth_rotation.notes.empty());
  EXPECT_EQ(alone.earth_rotation.carried + alone.earth_rotation.uncovered, 0);
  auto zeros = [](int first, int last) {
    std::string text = "  MJD       x arcsec   y arcsec   UTC-UT1 s\r\n";
    for (int day = first; day <= last; ++day)
      text += " " + std::to_string(day) + ".00   0.000000   0.000000   0.0000000\r\n";
    return text;
  };
  struct Case {
    std::string table;
    const char* note;
  } cases[] = {
      {zeros(61150, 61175), "ERP.PGM holds only zeros"},
      {zeros(61398, 61410), "ERP.PGM holds only zeros"},
      {"61155.00 0.15 0.42 -0.04\n61156.00 0.15 0.42 -0.04\n61157.00 0.15 0.42 -4.0\n",
       "ERP.PGM, line 3: UTC-UT1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    std::ofstream("ERP.PGM", std::ios::binary | std::ios::trunc) << c.table;
    const ImportResult beside = import();
    ASSERT_EQ(beside.records.size(), alone.records.size());
    for (std::size_t i = 0; i < alone.records.size(); ++i)
      EXPECT_EQ(beside.records[i].station, alone.records[i].station) << i;
    const std::vector<std::string> lines = EarthRotationLines(beside.earth_rotation);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(c.note, 0), 0u) << lines[0];
  }
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zelmor::driver
