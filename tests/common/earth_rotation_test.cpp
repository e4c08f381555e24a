#include "common/earth_rotation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/errors.h"
#include "common/units.h"

namespace zelmor {
namespace {

namespace fs = std::filesystem;

const fs::path kReal = fs::path(ZELMOR_REFERENCE_DATA) / "real";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// TAI - UTC as the IERS publishes it, independent of the data/ copy the programs read.
TimeOffsetTable PublishedLeapSeconds() {
  std::vector<TimeOffsetTable::Entry> entries;
  std::ifstream in(fs::path(ZELMOR_REFERENCE_DATA) / "models" / "leap-seconds.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    double mjd, seconds;
    if (words >> mjd >> seconds) entries.push_back({mjd, seconds});
  }
  return TimeOffsetTable(std::move(entries));
}

// The notes of a table for any time.
std::vector<std::string> AllNotes(const EarthRotationTable& table) {
  return table.Notes(UniversalTime{40000.0}, UniversalTime{100000.0});
}

TEST(EarthRotation, LinesOfEveryLayout) {
  struct Case {
    const char* line;
    double mjd, x, utc_minus_ut1;
  } cases[] = {
      {" 61153.00   0.151686   0.416812  -0.0386657", 61153.0, 0.151686, -0.0386657},
      // A date past August 2028 (MJD 62000), and signed values.
      {"63222.00  -0.010000  +0.300000   0.1000000", 63222.0, -0.01, 0.1},
      // Without a '.' in the first token the date is the second...
      {"7 51544 0.1 0.2 0.3", 51544.0, 0.1, 0.3},
      // ...unless that is no date: then the first is a whole-number date.
      {"61153 0.151686 0.416812 -0.0386657", 61153.0, 0.151686, -0.0386657},
      {"61154\t-0.1\t0.4\t0.02\r", 61154.0, -0.1, 0.02},
      // The largest values that can be: beside the bounds.
      {"61155.00 -1.0 1.0 -0.8999999", 61155.0, -1.0, -0.8999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto row = EarthRotationTable::ParseLine(c.line);
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->mjd(), c.mjd);
    EXPECT_DOUBLE_EQ(row->x_arcsec(), c.x);
    EXPECT_DOUBLE_EQ(row->utc_minus_ut1(), c.utc_minus_ut1);
  }
  for (const char* skipped :
       {"  MJD       x arcsec   y arcsec   UTC-UT1 s", " 41999.00   0.1 0.2 0.3", "", "   ",
        "12 0.1 0.2 0.3", "2026 4 27 0.1"}) {
    EXPECT_FALSE(EarthRotationTable::ParseLine(skipped)) << skipped;
  }
}

// Values no measurement of the Earth gives, and numbers that do not read, are refused: a line
// that carries a date is never skipped or read as zeros.
TEST(EarthRotation, ImpossibleLinesAreRefusedWithTheirReason) {
  const std::string digits308(308, '7'), digits401(401, '3');
  struct Case {
    std::string line;
    const char* reason;
  } cases[] = {
      {"61153.00 0.15 0.41 5.0", "UTC-UT1"},
      {"61153.00 0.15 0.41 -0.9", "UTC-UT1"},
      {"61153.00 0.15 0.41 -37.0386657", "UTC-UT1"},  // UT1 - TAI in the last column
      {"61153.00 100.0 0.41 -0.03", "pole x"},
      {"61153.00 0.15 416.812 -0.03", "pole y"},  // milliarcseconds
      {"61153.00 0.15 1.0000001 -0.03", "pole y"},
      {"61153.00 " + digits308 + " 0.41 -0.03", "pole x"},
      {"61153.00 0.15 " + digits401 + " -0.03", "y '333333333333...' does not read"},
      {"61153.00 0.15 0.41 0.0.3", "UTC-UT1 '0.0.3' does not read"},
      {"61153.00 0.15 0.41", "three values"},
      {"61153.0.0 0.15 0.41 -0.03", "the date '61153.0.0' does not read"},
      {digits308 + ".0 0.15 0.41 -0.03", "no date of a table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 60));
    try {
      EarthRotationTable::ParseLine(c.line);
      ADD_FAILURE() << "not refused";
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// A refused line and a second line of one date name the file and the line.
TEST(EarthRotation, AFileWithARefusedLineNamesItsLine) {
  const std::vector<std::string> lines = {"  MJD  x  y  UTC-UT1", "61150.00 0.10 0.30 -0.010",
                                          "61151.00 0.12 0.32 -0.012", "61152.00 0.14 0.34 -0.016"};
  struct Case {
    std::vector<std::string> lines;
    const char* what;
  } cases[] = {
      {{lines[0], lines[1], "61151.00 0.12 0.32 5.0", lines[3]}, "ERP.cur, line 3: UTC-UT1"},
      {{lines[0], lines[1], lines[2], lines[2], lines[3]},
       "ERP.cur, line 4: the date 21.4.2026 also on line 3"},
      // Newest first, the later line in the file is the one named.
      {{lines[0], lines[3], lines[2], "61151.00 0.12 0.32 -0.013"},
       "ERP.cur, line 4: the date 21.4.2026 also on line 3"},
  };
  for (const Case& c : cases) {
    try {
      EarthRotationTable::Parse({"ERP.cur", c.lines});
      ADD_FAILURE() << "not refused: " << c.what;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.what, 0), 0u) << e.what();
    }
  }
}

// Between lines the values are interpolated; after the last line its values hold, however far;
// before the first line there are none. Each lookup says which.
TEST(EarthRotation, InterpolatesAndHoldsTheLastValues) {
  const EarthRotationTable table(
      {{60000.0, 0.0, 0.0, 0.0}, {60001.0, 0.648, 0.5, 0.864}, {60002.0, 0.0, 0.0, 0.0}});
  const EarthRotationAt half = table.At(UniversalTime{60000.5});
  EXPECT_EQ(half.source, EarthRotationSource::kTable);
  EXPECT_NEAR(half.orientation.px, 0.324 * kRadiansPerArcsecond, 1e-18);
  EXPECT_NEAR(half.orientation.utc_minus_ut1_days, 0.432 / kSecondsPerDay, 1e-15);
  const EarthRotationAt at_date = table.At(UniversalTime{60001.0});  // the interval beginning there
  EXPECT_NEAR(at_date.orientation.py, 0.5 * kRadiansPerArcsecond, 1e-18);
  EXPECT_EQ(table.At(UniversalTime{59999.99}).source, EarthRotationSource::kNone);
  EXPECT_EQ(table.At(UniversalTime{59999.99}).orientation.utc_minus_ut1_days, 0.0);

  const EarthRotationTable ending({{60000.0, 0.1, 0.2, 0.3}, {60001.0, 0.2, 0.4, 0.6}});
  EXPECT_EQ(ending.LastDate(), 60001.0);
  EXPECT_EQ(ending.At(UniversalTime{60001.0}).source, EarthRotationSource::kTable);
  for (double t : {60001.5, 60004.0, 60008.0, 60400.0}) {
    const EarthRotationAt held = ending.At(UniversalTime{t});
    EXPECT_EQ(held.source, EarthRotationSource::kHeld) << t;
    EXPECT_NEAR(held.orientation.py, 0.4 * kRadiansPerArcsecond, 1e-18) << t;
    EXPECT_NEAR(held.orientation.utc_minus_ut1_days, 0.6 / kSecondsPerDay, 1e-15) << t;
  }
  EXPECT_EQ(EarthRotationTable().At(UniversalTime{60000.0}).source, EarthRotationSource::kNone);
  EXPECT_FALSE(EarthRotationTable().LastDate());
}

TEST(EarthRotation, ATableNewestFirstGivesTheSameValues) {
  const std::vector<std::string> lines = {"  MJD  x  y  UTC-UT1", "61150.00 0.10 0.30 -0.010",
                                          "61151.00 0.12 0.32 -0.012", "61152.00 0.14 0.34 -0.016"};
  const EarthRotationTable oldest_first = EarthRotationTable::Parse({"ERP.PGM", lines});
  const EarthRotationTable newest_first =
      EarthRotationTable::Parse({"ERP.PGM", {lines[0], lines[3], lines[2], lines[1]}});
  for (double mjd : {61150.0, 61150.5, 61151.75, 61152.0, 61153.0}) {
    const auto a = oldest_first.At(UniversalTime{mjd}), b = newest_first.At(UniversalTime{mjd});
    EXPECT_DOUBLE_EQ(a.orientation.utc_minus_ut1_days, b.orientation.utc_minus_ut1_days) << mjd;
    EXPECT_DOUBLE_EQ(a.orientation.px, b.orientation.px) << mjd;
  }
  EXPECT_NEAR(newest_first.At(UniversalTime{61150.5}).orientation.py, 0.31 * kRadiansPerArcsecond,
              1e-15);
}

TEST(EarthRotation, RealTableKeepsEveryLine) {
  const fs::path path = kReal / "lageos2-2026" / "ERP.PGM";
  if (!fs::exists(path)) FAIL() << "reference data not present";
  const auto file = ReadTextFileIfExists(path.string());
  ASSERT_TRUE(file);
  const EarthRotationTable table = EarthRotationTable::Parse(*file);
  EXPECT_EQ(table.rows().size(), file->lines.size() - 1);  // all but the header
  const EarthRotationAt values = table.At(UniversalTime{61157.5});
  EXPECT_NEAR(values.orientation.utc_minus_ut1_days * kSecondsPerDay, -0.0357576, 1e-6);
}

// Daily values of the IERS EOP C04 series about the leap second at the end of 31 December 2016
// (MJD 57753; TAI - UTC 36 s before, 37 s from 57754): pole x, y (") and UTC - UT1 (s, the
// table's sign), rounded to 0.1 mas and 0.1 ms. The test rests on the whole second of the step
// and on UT1 running on smoothly through it (the length of day changes by tenths of a
// millisecond over these days), not on the last digits.
constexpr const char* kLeapSecondTable[] = {
    "  MJD       x arcsec   y arcsec   UTC-UT1 s", " 57750.00   0.0596   0.2812   0.4029",
    " 57751.00   0.0572   0.2808   0.4040",        " 57752.00   0.0547   0.2805   0.4052",
    " 57753.00   0.0523   0.2803   0.4064",        " 57754.00   0.0498   0.2802  -0.5924",
    " 57755.00   0.0474   0.2802  -0.5912",        " 57756.00   0.0450   0.2803  -0.5900",
    " 57757.00   0.0427   0.2805  -0.5889",
};

// Across a leap second UT1 - UTC steps by a whole second between two lines; UT1 itself does
// not. With the lines of 31 December and 1 January left out, the values on both sides of the
// step come from the lines two days around it, within 1 ms of the published ones.
TEST(EarthRotation, ALeapSecondBetweenLinesLeavesUt1Right) {
  const TimeOffsetTable leaps = PublishedLeapSeconds();
  ASSERT_NEAR((leaps.OffsetDays(57754.0) - leaps.OffsetDays(57753.9)) * kSecondsPerDay, 1.0, 1e-9);
  std::vector<std::string> lines(std::begin(kLeapSecondTable), std::end(kLeapSecondTable));
  const EarthRotationTable full(EarthRotationTable::Parse({"ERP.PGM", lines}).rows(), leaps);
  lines.erase(lines.begin() + 4, lines.begin() + 6);
  const EarthRotationTable cut(EarthRotationTable::Parse({"ERP.PGM", lines}).rows(), leaps);
  const auto seconds = [](const EarthRotationAt& at) {
    return at.orientation.utc_minus_ut1_days * kSecondsPerDay;
  };
  for (auto [mjd, published] : {std::pair{57753.0, 0.4064}, std::pair{57754.0, -0.5924}}) {
    EXPECT_NEAR(seconds(cut.At(UniversalTime{mjd})), published, 0.001) << mjd;
  }
  // Within the day of the step, UTC - UT1 is that of the old second, the next day the new one.
  EXPECT_NEAR(seconds(full.At(UniversalTime{57753.5})), (0.4064 + (-0.5924 + 1.0)) / 2, 0.001);
  EXPECT_NEAR(seconds(full.At(UniversalTime{57753.999})), -0.5924 + 1.0, 0.001);
  EXPECT_NEAR(seconds(full.At(UniversalTime{57754.0})), -0.5924, 1e-9);
  // Without the steps the day before the leap second is spread over the whole of that day.
  const EarthRotationTable unaware(full.rows());
  EXPECT_GT(std::abs(seconds(unaware.At(UniversalTime{57753.5})) - 0.4070), 0.4);

  // A table that ends before a leap second holds UT1 - TAI beyond it.
  const EarthRotationTable ending({full.rows().begin(), full.rows().begin() + 3}, leaps);
  EXPECT_NEAR(seconds(ending.At(UniversalTime{57753.5})), 0.4052, 1e-9);
  EXPECT_NEAR(seconds(ending.At(UniversalTime{57755.0})), 0.4052 - 1.0, 1e-9);
}

// The files of the working directory: ERP.cur lengthens ERP.PGM at either end, and a file that is
// refused, holds no line of the layout or only zeros is left out and said.
class EarthRotationFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zelmor-earth-rotation-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void Write(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
  }
  // The real table of a case, each line passed through `edit` (the header as it is).
  static std::string RealTable(const std::function<std::string(const std::string&)>& edit) {
    std::istringstream in(ReadAll(kReal / "lageos2-2026" / "ERP.PGM"));
    std::string text, line;
    std::getline(in, line);
    text += line + "\n";
    while (std::getline(in, line)) text += edit(line) + "\n";
    return text;
  }
  // The four numbers of a line of the table, and a line of four numbers.
  static std::array<double, 4> Numbers(const std::string& line) {
    std::istringstream words(line);
    std::array<double, 4> n{};
    for (double& v : n) words >> v;
    return n;
  }
  static std::string Line(const std::array<double, 4>& n) {
    char text[96];
    std::snprintf(text, sizeof text, " %8.2f %10.6f %10.6f %11.7f", n[0], n[1], n[2], n[3]);
    return text;
  }
  static bool SameValues(const EarthRotationTable& a, const EarthRotationTable& b) {
    for (double t = 61150.0; t < 61190.0; t += 0.25) {
      const EarthRotationAt x = a.At(UniversalTime{t}), y = b.At(UniversalTime{t});
      if (x.source != y.source || x.orientation.px != y.orientation.px ||
          x.orientation.py != y.orientation.py ||
          x.orientation.utc_minus_ut1_days != y.orientation.utc_minus_ut1_days)
        return false;
    }
    return true;
  }

  fs::path dir_, old_;
};

TEST_F(EarthRotationFiles, TheCurrentTableLengthensTheMainOne) {
  EXPECT_TRUE(EarthRotationTable::Read({}).rows().empty());
  EXPECT_TRUE(AllNotes(EarthRotationTable::Read({})).empty());
  Write("ERP.cur",
        "  MJD x y UTC-UT1\r\n59999.00 0.1 0.1 0.1\r\n60000.00 0.8 0.8 0.8\r\n"
        "60001.00 0.8 0.8 0.8\r\n60002.00 0.3 0.3 0.3\r\n");
  EXPECT_EQ(EarthRotationTable::Read({}).rows().size(), 4u);
  Write("ERP.PGM", "  MJD x y UTC-UT1\n60000.00 0.2 0.2 0.2\n60001.00 0.2 0.2 0.2\n");
  const EarthRotationTable joined = EarthRotationTable::Read({});
  ASSERT_EQ(joined.rows().size(), 4u);
  const double expected[] = {0.1, 0.2, 0.2, 0.3};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(joined.rows()[i].mjd(), 59999.0 + static_cast<double>(i));
    EXPECT_DOUBLE_EQ(joined.rows()[i].utc_minus_ut1(), expected[i]);
  }
  EXPECT_TRUE(AllNotes(joined).empty());
}

// The real table beside itself as ERP.cur, with ERP.PGM zeroed, doubled, shifted into other
// columns or in another layout: ERP.cur alone serves, and the note names ERP.PGM (with the
// line where one is refused).
TEST_F(EarthRotationFiles, AnUnusableMainTableLeavesTheCurrentOneAlone) {
  const fs::path real = kReal / "lageos2-2026" / "ERP.PGM";
  if (!fs::exists(real)) FAIL() << "reference data not present";
  Write("ERP.cur", ReadAll(real));
  const EarthRotationTable alone = EarthRotationTable::Read({});
  ASSERT_GT(alone.rows().size(), 10u);
  EXPECT_TRUE(AllNotes(alone).empty());
  int line_number = 1;
  struct Case {
    std::string table;
    std::string note;
  } cases[] = {
      {RealTable([](const std::string& l) {
         return Line({Numbers(l)[0], 0.0, 0.0, 0.0});
       }),
       "ERP.PGM holds only zeros"},
      {RealTable([&](const std::string& l) { return ++line_number == 6 ? l + "\n" + l : l; }),
       "ERP.PGM, line 7: the date 27.4.2026 also on line 6"},
      // UT1 - TAI for UTC - UT1.
      {RealTable([](const std::string& l) {
         std::array<double, 4> n = Numbers(l);
         n[3] = -n[3] - 37.0;
         return Line(n);
       }),
       "ERP.PGM, line 2: UTC-UT1 of -36.9613"},
      // The pole in milliarcseconds.
      {RealTable([](const std::string& l) {
         std::array<double, 4> n = Numbers(l);
         n[1] *= 1000.0;
         return Line(n);
       }),
       "ERP.PGM, line 2: pole x of 151.686"},
      // A service's own layout: dates with letters among them, no line of this one.
      {"16 1228 57750.00 I  0.059600 0.000041  0.281200 0.000045  I-0.4029000 0.0000100\n",
       "ERP.PGM has no line of the layout MJD, x, y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Write("ERP.PGM", c.table);
    const EarthRotationTable read = EarthRotationTable::Read({});
    EXPECT_TRUE(SameValues(read, alone));
    ASSERT_EQ(AllNotes(read).size(), 1u);
    EXPECT_EQ(AllNotes(read)[0].rfind(c.note, 0), 0u) << AllNotes(read)[0];
    EXPECT_NE(AllNotes(read)[0].find("not used"), std::string::npos) << AllNotes(read)[0];
  }
  // Alone, a refused table is no table.
  fs::remove("ERP.cur");
  const EarthRotationTable none = EarthRotationTable::Read({});
  EXPECT_TRUE(none.rows().empty());
  EXPECT_EQ(none.At(UniversalTime{61160.0}).source, EarthRotationSource::kNone);
}

// The real table cut after 27 April: a week on, its last values, as a table whose values run on
// unchanged gives them. A table with days missing is bridged, and says where.
TEST_F(EarthRotationFiles, ACutTableHoldsItsLastValuesAndAGapIsNamed) {
  const fs::path real = kReal / "lageos2-2026" / "ERP.PGM";
  if (!fs::exists(real)) FAIL() << "reference data not present";
  std::string last_kept;
  Write("ERP.PGM", RealTable([&](const std::string& l) {
          if (Numbers(l)[0] <= 61157.0) return last_kept = l;
          return std::string();
        }));
  const EarthRotationTable cut = EarthRotationTable::Read({});
  EXPECT_EQ(cut.LastDate(), 61157.0);
  Write("ERP.PGM",
        RealTable([&](const std::string& l) {
          if (Numbers(l)[0] <= 61157.0) return l;
          std::array<double, 4> n = Numbers(last_kept);
          n[0] = Numbers(l)[0];
          return Line(n);
        }) + Line({61190.0, Numbers(last_kept)[1], Numbers(last_kept)[2], Numbers(last_kept)[3]}) +
            "\n");
  const EarthRotationTable run_on = EarthRotationTable::Read({});
  ASSERT_GT(run_on.rows().size(), cut.rows().size());
  for (double t = 61157.0; t <= 61165.0; t += 0.125) {
    const EarthRotationAt a = cut.At(UniversalTime{t}), b = run_on.At(UniversalTime{t});
    EXPECT_EQ(a.orientation.px, b.orientation.px) << t;
    EXPECT_EQ(a.orientation.py, b.orientation.py) << t;
    EXPECT_EQ(a.orientation.utc_minus_ut1_days, b.orientation.utc_minus_ut1_days) << t;
    EXPECT_EQ(a.source, t == 61157.0 ? EarthRotationSource::kTable : EarthRotationSource::kHeld);
  }
  ASSERT_EQ(AllNotes(run_on).size(), 1u);  // the gap before the added line of 61190
  EXPECT_EQ(AllNotes(run_on)[0],
            "no Earth rotation values from 13.5.2026 to 30.5.2026 (17 days): bridged");

  // Three days apart is no gap; four is.
  Write("ERP.PGM", "61150.00 0.1 0.3 0.01\n61153.00 0.1 0.3 0.01\n61157.00 0.1 0.3 0.01\n");
  const EarthRotationTable gapped = EarthRotationTable::Read({});
  ASSERT_EQ(AllNotes(gapped).size(), 1u);
  EXPECT_NE(AllNotes(gapped)[0].find("from 23.4.2026 to 27.4.2026 (4 days)"), std::string::npos)
      << AllNotes(gapped)[0];
  // A gap is named for the times that reach into it, not for others.
  EXPECT_EQ(gapped.Notes(UniversalTime{61155.0}, UniversalTime{61155.5}), AllNotes(gapped));
  EXPECT_TRUE(gapped.Notes(UniversalTime{61150.0}, UniversalTime{61153.0}).empty());
  EXPECT_TRUE(gapped.Notes(UniversalTime{61157.0}, UniversalTime{61160.0}).empty());
}

}  // namespace
}  // namespace zelmor
