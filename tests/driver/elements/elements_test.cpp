/*
 * Checks how element catalogues are read, written and turned into numbers. A catalogue is a run of
 * blocks, each a name line and eight values; ParseCatalogue keeps the values as text with their
 * line numbers, and the value parsers convert them later and report a fault by file and line.
 * AppendCatalogueBlock writes blocks that must come back through the same reader, even behind
 * damaged ones. The remaining tests cover the check of typed values, the satellite code made from
 * a name, and the conversion of a draconic set to mean elements.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "common/files.h"
#include "driver/elements/element_sets.h"
#include "tests/driver/scripted_display.h"

namespace zelmor::driver {
namespace {

TextFile Lines(std::vector<std::string> lines) {
  return {"SAO.Elm", std::move(lines)};
}

// Gives a bare block without the padding and the label that the driver writes, as a file typed by
// hand may have it.
std::vector<std::string> Block(const std::string& name, const std::vector<std::string>& values) {
  std::vector<std::string> out = {name};
  out.insert(out.end(), values.begin(), values.end());
  return out;
}

// The order is that of the file. The tests depend on index 6 being the mean motion and index 7 the
// drift.
const std::vector<std::string> kSao = {"50685.0",   "129.95249", "63.427",    "45.130",
                                       "0.0664281", "0.7283981", "13.141582", "2.3e-7"};

TEST(ParseCatalogue, LaterBlockOfAnEqualNameReplacesTheEarlier) {
  std::vector<std::string> lines = Block("Arax", kSao);
  std::vector<std::string> second = kSao;
  second[1] = "11.0";
  for (const auto& l : Block("Arax", second)) lines.push_back(l);
  const std::vector<CatalogueEntry> entries = ParseCatalogue(Lines(lines), ElementFormat::kSao);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].values[1], "11.0");
  EXPECT_EQ(entries[0].lines[1], 12);
}

TEST(ParseCatalogue, TwentyAtMostAndAnIncompleteLastBlockDropped) {
  std::vector<std::string> lines;
  // All 25 names differ, so the result of 20 comes from the limit and not from replaced blocks.
  for (int k = 0; k < 25; ++k) {
    for (const auto& l : Block("sat" + std::to_string(k), kSao)) lines.push_back(l);
  }
  EXPECT_EQ(ParseCatalogue(Lines(lines), ElementFormat::kSao).size(), 20u);
  std::vector<std::string> short_last = Block("one", kSao);
  // Five values of eight do not make a set. The block is left out without an error, and the one
  // before it is kept.
  for (const auto& l : Block("two", {"1", "2", "3", "4", "5"})) short_last.push_back(l);
  const auto entries = ParseCatalogue(Lines(short_last), ElementFormat::kSao);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "one");
}

TEST(ParseCatalogue, AValueZeroIsAValueAndBlankLinesAreNot) {
  std::vector<std::string> values = kSao;
  // A value counts as present by its text, not by its size: the drift 0 must not be taken for a
  // missing line. The blank line is put between the second and third value, where counting it
  // would shift all the later ones.
  values[7] = "0";
  std::vector<std::string> lines = Block("Arax", values);
  lines.insert(lines.begin() + 3, "     ");
  lines.push_back("");
  const auto entries = ParseCatalogue(Lines(lines), ElementFormat::kSao);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].values[7], "0");
  EXPECT_EQ(ParseSaoValues(entries[0], "SAO.Elm").drift, 0.0);
}

// A change of period is tiny, such as -0.17e-8, so 65.0 in its place can only be the inclination.
// A text for zero is put in at index 3 and the rest move up by one, which makes eight values of
// the seven given. Without this the block would be one short and be dropped.
TEST(ParseCatalogue, DraconicFourthValueAboveAThousandthIsTheInclination) {
  const auto entries = ParseCatalogue(
      Lines(Block("Topex", {"05 9 97", "2 27 13.66", "112.4", "65.0", "45.1", "0.001", "0.0"})),
      ElementFormat::kDraconic);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].values[3], "      0.0");
  EXPECT_EQ(entries[0].values[4], "65.0");
  EXPECT_EQ(entries[0].values[7], "0.0");
}

TEST(ParseSaoValues, AValueThatIsNoNumberNamesItsLine) {
  std::vector<std::string> values = kSao;
  values[4] = "0.06a";
  const auto entries = ParseCatalogue(Lines(Block("Arax", values)), ElementFormat::kSao);
  try {
    ParseSaoValues(entries.at(0), "SAO.Elm");
    ADD_FAILURE();
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 6);
    EXPECT_EQ(e.file(), "SAO.Elm");
  }
}

// The format and the index choose the rule. For a draconic set, index 0 is a date of three whole
// numbers and index 1 a time whose last part may have a fraction; the other values tried here must
// be one number and nothing after it, so 1 2 is refused although a date may hold several words.
TEST(ValueTextIsValid, DatesTimesAndNumbers) {
  EXPECT_TRUE(ValueTextIsValid(ElementFormat::kDraconic, 0, "  05  9  97"));
  EXPECT_TRUE(ValueTextIsValid(ElementFormat::kDraconic, 1, "  2  27  13.66"));
  EXPECT_FALSE(ValueTextIsValid(ElementFormat::kDraconic, 0, " 05 9"));
  EXPECT_FALSE(ValueTextIsValid(ElementFormat::kDraconic, 0, " 05.5 9 97"));
  EXPECT_TRUE(ValueTextIsValid(ElementFormat::kSao, 0, " 50685.0"));
  EXPECT_TRUE(ValueTextIsValid(ElementFormat::kSao, 7, " -0.1727e-8"));
  EXPECT_FALSE(ValueTextIsValid(ElementFormat::kSao, 3, " "));
  EXPECT_FALSE(ValueTextIsValid(ElementFormat::kSao, 3, " 1.2.3"));
  EXPECT_FALSE(ValueTextIsValid(ElementFormat::kSao, 3, " 1 2"));
}

// The code becomes part of file names such as STPrLAGE.seq, so a slash, wildcards and control
// characters turn into underscores. Some names have fixed codes, as arcon has ARAX. Otherwise
// blanks are dropped, letters raised, and the result cut or filled with zeros to four: S/C 12
// becomes S_C12 and then S_C1.
TEST(SatelliteCodeFromName, Rules) {
  const std::pair<const char*, const char*> cases[] = {{" Topex/Poseidon", "4377"},
                                                       {"AB", "AB00"},
                                                       {"ajisai", "1500"},
                                                       {"S/C 12", "S_C1"},
                                                       {"", "0000"},
                                                       {"arcon", "ARAX"},
                                                       {"a*?[", "A___"},
                                                       {"a\x1b[2J", "A__2"},
                                                       {"LAGEOS 1", "LAGE"},
                                                       {"-12", "-120"}};
  for (const auto& [name, code] : cases) EXPECT_EQ(SatelliteCodeFromName(name), code) << name;
}

TEST(CatalogueBlock, AppendedBlocksReadBack) {
  testing::WorkingDirectory dir("catalogue");
  CatalogueEntry entry;
  entry.name = " typed";
  for (std::size_t k = 0; k < 8; ++k) entry.values[k] = " " + kSao[k];
  AppendCatalogueBlock("SAO.Elm", entry, ElementFormat::kSao);
  entry.name = " other";
  // The other spelling of the file name must reach the same file, or the read below would find one
  // block instead of two. The name comes back without its label but still padded on the left to 20
  // characters.
  AppendCatalogueBlock("sao.elm", entry, ElementFormat::kSao);
  const std::vector<CatalogueEntry> back =
      ParseCatalogue(ReadTextFile("SAO.Elm"), ElementFormat::kSao);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].name, "               other");
  EXPECT_EQ(ParseSaoValues(back[1], "SAO.Elm").mean_motion, 13.141582);
  EXPECT_EQ(ReadTextFile("SAO.Elm").lines[0], "               typed          name of satellite");
}

// A catalogue whose last block is damaged: a set typed since is appended as a whole block of its
// own and reads back, as do the blocks before the damaged one.
TEST(CatalogueBlock, AppendedAfterADamagedLastBlockReadsBack) {
  const std::vector<std::string> whole = Block("first", kSao);
  const std::vector<std::string> typed_block = {"               first          name of satellite",
                                                "   50685.0", "   129.95249"};
  struct Case {
    const char* what;
    std::vector<std::string> tail;  // after the whole first block
    const char* end;                // the file's last bytes
  };
  // Each tail could spoil the new block in its own way: by taking its lines as missing values, by
  // replacing the whole first block under the same name, by running into its name line where no
  // line end stands, or by shifting the count of lines by one.
  const Case cases[] = {
      {"values missing", Block("cut", {"50685.0", "129.95249", "63.427"}), "\r\n"},
      {"a block of the driver's of the same name, cut short", typed_block, "\r\n"},
      {"the name line alone, no line end", {"lonely"}, ""},
      {"a line too many", {"0.5"}, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WorkingDirectory dir("catalogue-damaged");
    std::string bytes;
    for (const auto& l : whole) bytes += l + "\r\n";
    for (std::size_t i = 0; i < c.tail.size(); ++i) {
      bytes += c.tail[i] + (i + 1 < c.tail.size() ? "\r\n" : c.end);
    }
    ReplaceFile("SAO.Elm", bytes);
    CatalogueEntry entry;
    entry.name = "typed";
    for (std::size_t k = 0; k < 8; ++k) entry.values[k] = " " + kSao[k];
    // The mean motion differs from that of the first block, so a mix-up of the two would show in
    // the values as well as in the names.
    entry.values[6] = " 12.5";
    AppendCatalogueBlock("SAO.Elm", entry, ElementFormat::kSao);
    const std::vector<CatalogueEntry> back =
        ParseCatalogue(ReadTextFile("SAO.Elm"), ElementFormat::kSao);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "first");
    EXPECT_EQ(ParseSaoValues(back[0], "SAO.Elm").mean_motion, 13.141582);
    EXPECT_EQ(TrimBlanks(back[1].name), "typed");
    EXPECT_EQ(ParseSaoValues(back[1], "SAO.Elm").mean_motion, 12.5);
    // The damaged lines stay in the file for the operator to mend.
    EXPECT_EQ(ReadFileBytes("SAO.Elm")->substr(0, bytes.size()), bytes);
  }
}

TEST(DraconicToMean, CircularSetAndPeriod) {
  DraconicSet set;
  set.day = 5;
  set.month = 9;
  // The year may have two digits: 5 September 97 at midnight is day 50696. With l and h at zero
  // the orbit has no perigee to measure from, so perigee and mean anomaly are both set to exactly
  // 0, at the node.
  set.year = 97;
  set.period = 112.0;
  set.inclination = 66.0;
  set.node = 45.0;
  const MeanElements e = DraconicToMean(set, "circle");
  EXPECT_EQ(e.perigee, 0.0);
  EXPECT_EQ(e.eccentricity, 0.0);
  EXPECT_EQ(e.mean_anomaly, 0.0);
  EXPECT_DOUBLE_EQ(e.epoch_mjd, 50696.0);
  // The draconic period is shorter than the anomalistic one by the perigee motion, here
  // negative beyond the critical inclination.
  EXPECT_GT(e.mean_motion, 1440.0 / 112.0);
  EXPECT_LT(e.mean_motion, 1440.0 / 112.0 + 0.01);
  // The two components give an eccentricity of 0.001414 and a perigee of -45 degrees, which is not
  // brought into the range 0 to 360. The mean anomaly is in revolutions and trails the true one of
  // 45 degrees by 2e sin 45, about 0.11 degrees, hence the tolerance of 0.2.
  set.l = 0.001;
  set.h = -0.001;
  const MeanElements f = DraconicToMean(set, "ellipse");
  EXPECT_NEAR(f.eccentricity, std::sqrt(2e-6), 1e-15);
  EXPECT_NEAR(f.perigee, -45.0, 1e-9);
  // At the node the satellite stands -omega past perigee.
  EXPECT_NEAR(f.mean_anomaly * 360.0, 45.0, 0.2);
}

}  // namespace
}  // namespace zelmor::driver
