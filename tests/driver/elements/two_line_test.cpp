/*
 * Follows two-line sets from text to theory. ReadTwoLineSets groups the lines of a file into sets,
 * FindSetByName searches those sets, and ConvertNoradSet reads the fixed columns of one set into
 * mean elements or throws an InputError with file and line. Most tests edit the two ISS lines
 * below, and an edit has to keep every column in place and leave a matching checksum unless the
 * damage itself is under test. The last tests take thirty reference sets from disk and run the
 * theory programs on them, passing data through files in a temporary working directory.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>

#include "common/errors.h"
#include "common/files.h"
#include "common/mean_element_file.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"
#include "driver/elements/two_line_sets.h"
#include "platform/process.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

namespace fs = std::filesystem;

const char* kIss1 = "1 25544U 98067A   26115.61933537  .00010271  00000+0  19457-3 0  9991";
const char* kIss2 = "2 25544  51.6320 200.2872 0006949 349.7097  10.3748 15.48952974563604";

// The line with its last column set by the published rule: the digits summed, a minus counting
// one, modulo 10.
std::string WithChecksum(std::string line) {
  // The line must have at least 69 characters, since column 68 is written without a check. For
  // kIss1 the digits add up to 170 and the minus of "19457-3" makes 171, so the last column is 1.
  // Letters, blanks, points and plus signs count nothing.
  int sum = 0;
  for (std::size_t k = 0; k < 68; ++k)
    sum += std::isdigit(static_cast<unsigned char>(line[k])) ? line[k] - '0' : line[k] == '-';
  line[68] = static_cast<char>('0' + sum % 10);
  return line;
}

fs::path Reference(const char* name) {
  return fs::path(ZELMOR_REFERENCE_DATA) / "real" / "tle-2026" / name;
}

// value() throws when there are no bytes to hand over, so the ReferenceSets tests look for the
// file first and fail with a plain message instead.
TextFile ReadReference(const char* name) {
  const fs::path path = Reference(name);
  return TextFile::FromBytes(name, ReadFileBytes(path.string()).value());
}

TEST(ReadTwoLineSets, NamesFromTheFileOrSuppliedInMemory) {
  const TextFile file{"t.tle",
                      {"ISS (ZARYA)             ", kIss1, kIss2, kIss1, "junk", kIss2,
                       "1 00900U          26088.19909488  .00000769  00000+0  77417-3 0  9990"}};
  const std::vector<SatelliteNameRecord> names = {{25544, "ZARYA"}, {99999, "X"}};
  const std::vector<TwoLineSet> sets = ReadTwoLineSets(file, names);
  ASSERT_EQ(sets.size(), 2u);  // the last "1 " line has no line 2
  EXPECT_TRUE(sets[0].named);
  EXPECT_EQ(sets[0].name_line, "ISS (ZARYA)             ");
  EXPECT_FALSE(sets[1].named);
  EXPECT_EQ(sets[1].name_line, "98067A   ZARYA");
  EXPECT_EQ(sets[1].line_number, 4);
  EXPECT_TRUE(ReadTwoLineSets({"empty.tle", {"nothing", "here"}}).empty());
}

// With the designator columns blank, the catalogue field "A1234U" takes their place in the made-up
// name line, and the name comes from the record numbered 1234. The letter in the number must not
// stop the conversion either.
TEST(ReadTwoLineSets, EmptyDesignatorTakesTheCatalogueNumber) {
  const TextFile file{"t.tle",
                      {"1 A1234U          26088.19909488  .00000769  00000+0  77417-3 0  9992",
                       "2 A1234  90.2181  69.8964 0025571 169.0644 202.9437 13.76523737 60428"}};
  const std::vector<TwoLineSet> sets = ReadTwoLineSets(file, {{1234, "ALPHA"}});
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].name_line, "A1234U   ALPHA");
  EXPECT_NO_THROW(ConvertNoradSet(sets[0], "t.tle"));
}

// Results are positions counted from 1, hence the "- 1" when indexing, and 0 means a search from
// the start. Passing the last find continues after it. The search does not wrap round, so after
// LAGEOS 2 nothing is found, although LAGEOS 1 stands earlier.
TEST(FindSetByName, GoesBySetsAndOnFromTheLastFind) {
  const TextFile file = ReadReference("mixed.tle");
  const std::vector<TwoLineSet> sets = ReadTwoLineSets(file);
  const std::optional<int> first = FindSetByName(sets, "LAGEOS", 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(sets[static_cast<std::size_t>(*first - 1)].name_line.substr(0, 8), "LAGEOS 1");
  const std::optional<int> second = FindSetByName(sets, "LAGEOS", *first);
  ASSERT_TRUE(second);
  EXPECT_EQ(sets[static_cast<std::size_t>(*second - 1)].name_line.substr(0, 8), "LAGEOS 2");
  EXPECT_FALSE(FindSetByName(sets, "LAGEOS", *second));
  EXPECT_FALSE(FindSetByName(sets, "NOSUCHNAME", 0));
}

TEST(ConvertNoradSet, FieldsOfASet) {
  const ConvertedSet c = ConvertNoradSet({"ISS (ZARYA)             ", kIss1, kIss2, 1, true}, "t");
  const MeanElements& e = c.elements;
  // The name is held at 14 characters, so the 11 of "ISS (ZARYA)" are followed by three blanks.
  EXPECT_EQ(e.name, "ISS (ZARYA)   ");
  EXPECT_EQ(e.magnitude, 99.0);  // the name line is shorter than 36 characters
  // Day 1 of the set's epoch is 1 January, so the day count is added to the MJD of the last day of
  // the year before.
  EXPECT_NEAR(e.epoch_mjd, 61040.0 + 115.61933537, 1e-9);  // 31 December 2025 is MJD 61040
  EXPECT_DOUBLE_EQ(e.inclination, 51.632);
  EXPECT_DOUBLE_EQ(e.node, 200.2872);
  EXPECT_DOUBLE_EQ(e.eccentricity, 0.0006949);
  EXPECT_DOUBLE_EQ(e.perigee, 349.7097);
  // The anomaly is held in revolutions, while the node and the perigee stay in degrees.
  EXPECT_DOUBLE_EQ(e.mean_anomaly, 10.3748 / 360);
  EXPECT_DOUBLE_EQ(e.mean_motion, 15.48952974);
  EXPECT_DOUBLE_EQ(e.drift, 0.00010271);
  EXPECT_EQ(c.values[6], "  15.48952974");
  // Thirty letters and six more characters make the 36 that a magnitude needs; it is read from the
  // end of the line.
  const ConvertedSet m =
      ConvertNoradSet({std::string(30, 'x') + " 4.5  ", kIss1, kIss2, 1, true}, "t");
  EXPECT_EQ(m.elements.magnitude, 4.5);
}

// The designator of line 1 goes with the elements; what only looks like one does not.
TEST(ConvertNoradSet, TheDesignatorOfLineOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"98067A  ", "98067A"},    // the set's own
      {"98067ABC", "98067ABC"},  // a piece of three letters
      {"        ", ""},          // none
      {"25544U  ", ""},          // the catalogue number of a repaired file
      {"98067a  ", ""},         {"9806 7A ", ""}, {"98067A1 ", ""}};
  for (const auto& [field, designator] : cases) {
    SCOPED_TRACE(field);
    // Each field is eight characters wide, so the columns after it stay put. The checksum is made
    // anew because a set with a wrong one is refused before its designator could be compared.
    const std::string line1 = WithChecksum(std::string(kIss1).replace(9, 8, field));
    const TwoLineSet set{"ISS (ZARYA)", line1, kIss2, 2, true};
    EXPECT_EQ(ConvertNoradSet(set, "t.tle").elements.designator, designator);
  }
}

// The leading "0 " has to go before the name is stored, because the satellite code is taken from
// the stored name.
TEST(ConvertNoradSet, TheMarkOfAThreeLineNameIsNoPartOfTheName) {
  EXPECT_EQ(ConvertNoradSet({"0 ISS (ZARYA)", kIss1, kIss2, 2, true}, "t").elements.name,
            "ISS (ZARYA)   ");
  EXPECT_EQ(SatelliteCodeFromName(
                ConvertNoradSet({"0 LAGEOS 2", kIss1, kIss2, 2, true}, "t").elements.name),
            "LAGE");
}

TEST(ReadTwoLineSets, AByteOrderMarkDropsNoSet) {
  for (const char* name : {"ISS (ZARYA)", ""}) {
    std::string bytes = "\xEF\xBB\xBF";
    if (*name) bytes += std::string(name) + "\r\n";
    bytes += std::string(kIss1) + "\r\n" + kIss2 + "\r\n";
    const std::vector<TwoLineSet> sets = ReadTwoLineSets(TextFile::FromBytes("t.tle", bytes));
    ASSERT_EQ(sets.size(), 1u) << name;
    EXPECT_EQ(sets[0].named, *name != '\0');
    if (*name) {
      EXPECT_EQ(ConvertNoradSet(sets[0], "t.tle").elements.name, "ISS (ZARYA)   ");
    }
  }
}

// The century turns between 50 and 51: "50" is 2050 and "51" is 1951.
TEST(ConvertNoradSet, TwoDigitYears) {
  for (const auto& [yy, year] : {std::pair{"00", 2000}, {"50", 2050}, {"51", 1951}}) {
    std::string l1 = kIss1;
    l1.replace(18, 2, yy);
    l1 = WithChecksum(l1);
    const double epoch = ConvertNoradSet({"n", l1, kIss2, 1, true}, "t").elements.epoch_mjd;
    // The expected date is worked out apart from the converter, as 31 December of the year before
    // plus the day of the year. For "00", y is 99 and leap_days 24: 15078 + 36135 + 24 + 275 + 31
    // = 51543, which is 31 December 1999.
    const int y = year - 1 - 1900;
    const int leap_days = y / 4;
    const double expected =
        15078.0 + 365.0 * y + leap_days + std::trunc(30.6 * 9 + 0.5) + 31 + 115.61933537;
    EXPECT_DOUBLE_EQ(epoch, expected) << yy;
  }
}

// The last day of a year is day 365 of a common year and day 366 of a leap year: by the calendar,
// 31 December 2026 is MJD 61405 and 31 December 2024 MJD 60675.
TEST(ConvertNoradSet, TheLastDayOfTheYear) {
  // The day number counts from the end of the year before: 61040 + 365.75 = 61405.75 for 2026 and
  // 60309 + 366.5 = 60675.5 for 2024.
  for (const auto& [field, mjd] :
       {std::pair{"26365.75000000", 61405.75}, {"24366.50000000", 60675.5}}) {
    std::string l1 = kIss1;
    l1 = WithChecksum(l1.replace(18, 14, field));
    EXPECT_DOUBLE_EQ(ConvertNoradSet({"n", l1, kIss2, 1, true}, "t").elements.epoch_mjd, mjd)
        << field;
  }
}

// A set whose fields do not read is refused with its file and line, never read with defaults.
TEST(ConvertNoradSet, DamagedSetsAreRefused) {
  struct Case {
    const char* what;
    int line;  // 1 or 2
    std::string text;
  };
  // Puts in exactly as many characters as it takes out and then renews the checksum, so that a
  // refusal comes from the damaged field and not from shifted columns or a stale checksum.
  auto l1 = [](std::size_t at, const std::string& by) {
    std::string l = kIss1;
    return WithChecksum(l.replace(at, by.size(), by));
  };
  auto l2 = [](std::size_t at, const std::string& by) {
    std::string l = kIss2;
    return WithChecksum(l.replace(at, by.size(), by));
  };
  // The cut line and the wrong checksum are built without the helpers, which would mend the one
  // and fail on the other's missing last column.
  const Case cases[] = {
      {"line 2 cut after column 52", 2, std::string(kIss2).substr(0, 52)},
      {"a letter in the eccentricity", 2, l2(28, "O")},
      {"a blank epoch", 1, l1(18, std::string(14, ' '))},
      {"a letter in the year", 1, l1(18, "x")},
      {"a tab between fields", 2, l2(16, "\t")},
      {"a wrong checksum", 2, std::string(kIss2).substr(0, 68) + "5"},
      {"a zero mean motion", 2, l2(52, " 0.00000000")},
      {"day 366 of a common year", 1, l1(18, "26366.25000000")},
      {"day 367 of a leap year", 1, l1(18, "24367.00000000")},
  };
  for (const Case& c : cases) {
    const TwoLineSet set{"n", c.line == 1 ? c.text : kIss1, c.line == 2 ? c.text : kIss2, 7, true};
    try {
      ConvertNoradSet(set, "bad.tle");
      ADD_FAILURE() << c.what << " was taken";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "bad.tle") << c.what;
      EXPECT_EQ(e.line(), 6 + c.line) << c.what;
    }
  }
}

// The inclination begins with the readable "51.6"; the number must be refused as a whole and not
// cut short at the letter.
TEST(ConvertNoradSet, BadNumberNamesFileAndLine) {
  std::string l2 = kIss2;
  l2.replace(8, 8, " 51.6x20");
  l2 = WithChecksum(l2);
  try {
    ConvertNoradSet({"n", kIss1, l2, 7, true}, "bad.tle");
    ADD_FAILURE();
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "bad.tle");
    EXPECT_EQ(e.line(), 8);
  }
}

TEST(ReferenceSets, ThirtySetsWithAndWithoutNameLines) {
  if (!fs::exists(Reference("mixed.tle"))) FAIL() << "reference data absent";
  const std::vector<TwoLineSet> named = ReadTwoLineSets(ReadReference("mixed.tle"));
  const std::vector<TwoLineSet> bare = ReadTwoLineSets(ReadReference("noname.tle"));
  ASSERT_EQ(named.size(), 30u);
  ASSERT_EQ(bare.size(), 30u);
  // The two files hold the same sets in the same order, so they are compared by position. The
  // numbers come from the same text and must be equal to the last bit; only the name may differ,
  // and it must not be blank.
  for (std::size_t k = 0; k < 30; ++k) {
    EXPECT_TRUE(named[k].named);
    EXPECT_FALSE(bare[k].named);
    const MeanElements a = ConvertNoradSet(named[k], "mixed.tle").elements;
    const MeanElements b = ConvertNoradSet(bare[k], "noname.tle").elements;
    EXPECT_EQ(a.epoch_mjd, b.epoch_mjd);
    EXPECT_EQ(a.mean_motion, b.mean_motion);
    EXPECT_EQ(a.eccentricity, b.eccentricity);
    EXPECT_FALSE(TrimBlanks(b.name).empty());
  }
}

// Each of the thirty sets, with and without its name line, through the two theory programs:
// every theory is finite.
TEST(ReferenceSets, EverySetGivesAFiniteTheory) {
  if (!fs::exists(Reference("mixed.tle"))) FAIL() << "reference data absent";
  const fs::path bin = fs::path(ZELMOR_BINARY_DIR) / "bin";
  for (const char* program : {"Zelmor02", "Zelmor03"}) {
    if (!fs::exists(bin / program)) FAIL() << program << " is not built";
  }
  std::vector<TwoLineSet> sets = ReadTwoLineSets(ReadReference("mixed.tle"));
  for (const TwoLineSet& set : ReadTwoLineSets(ReadReference("noname.tle"))) sets.push_back(set);
  ASSERT_EQ(sets.size(), 60u);
  testing::WorkingDirectory dir("tle-theories");
  // The programs run in the temporary directory and need the data files there.
  for (const auto& entry : fs::directory_iterator(fs::path(ZELMOR_SOURCE_DIR) / "data")) {
    fs::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  // The gravity-only theory of a new set, and the full one of a rebuild.
  for (int flag : {1, 0}) {
    // Sixty sets, two flags and two programs make 240 runs. For each set the elements and the
    // satellite number are written first, then Zelmor02 and Zelmor03 run in that order, and the
    // result is read back under the code "TEST".
    for (const TwoLineSet& set : sets) {
      const MeanElements e = ConvertNoradSet(set, "mixed.tle").elements;
      WriteMeanElementFile({e, flag});
      WriteSatelliteNumber({0, "TEST"});
      for (const char* program : {"Zelmor02", "Zelmor03"}) {
        const platform::ProgramOutcome outcome =
            platform::RunProgram(std::string(program) + ".Exe", [](std::string_view) {});
        ASSERT_EQ(outcome.kind, platform::ProgramOutcome::Kind::kExited)
            << set.name_line << " flag " << flag;
        ASSERT_EQ(outcome.code, 0) << program << " " << set.name_line << " flag " << flag;
      }
      const std::optional<TheoryDataFile> theory = ReadTheoryDataFile("TEST");
      ASSERT_TRUE(theory) << set.name_line << " flag " << flag;
      for (double p : theory->parameters)
        ASSERT_TRUE(std::isfinite(p)) << set.name_line << " flag " << flag;
      const TheoryElements& t = theory->elements;
      for (double v : {t.epoch_mjd, t.mean_motion, t.perigee, t.node, t.mean_anomaly, t.drift}) {
        ASSERT_TRUE(std::isfinite(v)) << set.name_line << " flag " << flag;
      }
      // The tolerance is in days: 1e-6 is a little under a tenth of a second.
      EXPECT_NEAR(t.epoch_mjd, e.epoch_mjd, 1e-6);
      EXPECT_TRUE(FileExists("SThrTEST.seq")) << set.name_line << " flag " << flag;
      // The full theory has the radiation-pressure terms as well.
      EXPECT_EQ(FileExists("StPrTEST.seq"), flag == 0) << set.name_line << " flag " << flag;
      // The code is the same for every set, so a file left here would let the next full theory
      // pass without having written its own.
      RemoveFile("StPrTEST.seq");
    }
  }
}

}  // namespace
}  // namespace zelmor::driver
