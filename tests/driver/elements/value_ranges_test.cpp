// Values that no orbit has are refused where they enter: typed on the screen, read from a
// catalogue or from an initial-vector file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "driver/elements/element_sets.h"
#include "driver/elements/initial_vectors.h"

namespace zelmor::driver {
namespace {

// An index counts the values of a set from 0 and its meaning depends on the format: value 0 is a
// day, month and year in the draconic and osculating sets but an MJD in the SAO ones. The failure
// message adds 1 to it.
TEST(ValueRanges, TypedValuesOutsideTheCalendarOrAnOrbitAreAskedAgain) {
  struct Case {
    ElementFormat format;
    int index;
    const char* text;
    bool taken;
  };
  // Most limits have a value on either side. 29 February is taken in 2024 and refused in 2023, and
  // years may be written with two digits or four. The last day of the calendar counts to its end:
  // 88127.9 is still 28 February 2100, while 88128 is already 1 March.
  const Case cases[] = {
      {ElementFormat::kDraconic, 0, "45 13 26", false},
      {ElementFormat::kDraconic, 0, "31 4 26", false},
      {ElementFormat::kDraconic, 0, "30 4 26", true},
      {ElementFormat::kDraconic, 0, "29 2 24", true},
      {ElementFormat::kDraconic, 0, "29 2 23", false},
      {ElementFormat::kDraconic, 1, "25 61 99", false},
      {ElementFormat::kDraconic, 1, "23 59 59.9", true},
      {ElementFormat::kDraconic, 4, "200", false},
      {ElementFormat::kSao, 4, "1.5", false},
      {ElementFormat::kSao, 4, "-0.2", false},
      {ElementFormat::kSao, 4, "0.72", true},
      {ElementFormat::kSao, 3, "200", false},
      {ElementFormat::kSao, 3, "98.7", true},
      {ElementFormat::kSao, 6, "0", false},
      {ElementFormat::kSao, 6, "1e30", false},
      {ElementFormat::kSao, 6, "16.9", true},
      {ElementFormat::kOsculating, 0, "5 9 97", true},
      {ElementFormat::kOsculating, 0, "32 1 97", false},
      {ElementFormat::kOsculating, 4, "1.0", false},
      {ElementFormat::kOsculating, 5, "-1", false},
      // The calendar's dates, 1 March 1900 (MJD 15079) to 28 February 2100 (MJD 88127): an SAO
      // epoch at MJD 0 has no date that a date field could show.
      {ElementFormat::kSao, 0, "0", false},
      {ElementFormat::kSao, 0, "15078.9", false},
      {ElementFormat::kSao, 0, "15079", true},
      {ElementFormat::kSao, 0, "88127.9", true},
      {ElementFormat::kSao, 0, "88128", false},
      {ElementFormat::kDraconic, 0, "28 2 1900", false},
      {ElementFormat::kDraconic, 0, "1 3 1900", true},
      {ElementFormat::kDraconic, 0, "28 2 2100", true},
      {ElementFormat::kDraconic, 0, "1 3 2100", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueTextIsValid(c.format, c.index, c.text), c.taken)
        << static_cast<int>(c.format) << " value " << c.index + 1 << " \"" << c.text << "\"";
  }
}

TEST(ValueRanges, ACatalogueValueOutsideItsRangeNamesTheFileAndLine) {
  const std::vector<std::string> draconic = {"  05  9  97", "  2  27  13.66", "129.95249",
                                             "-0.1727e-8",  "63.427",         "45.130",
                                             "0.0664281",   "-0.0283981"};
  const std::vector<std::string> sao = {"50685.0",   "129.95249", "63.427",    "45.130",
                                        "0.0664281", "0.7283981", "13.141582", "2.3e-7"};
  const std::vector<std::string> osculating = {"05 9 97",  "2 27 13.66", "-0.17e-8", "8079.129",
                                               "0.007516", "82.227",     "15.066",   "110.028"};
  // One case puts the text "by" in place of value number "bad", counted from 0, and leaves the
  // other seven good, so the reported line can only be that of the replaced value.
  struct Case {
    ElementFormat format;
    std::vector<std::string> values;
    std::size_t bad;
    const char* by;
  };
  const Case cases[] = {
      {ElementFormat::kDraconic, draconic, 0, "32 9 97"},
      {ElementFormat::kDraconic, draconic, 0, "5 13 97"},
      {ElementFormat::kDraconic, draconic, 1, "25 61 99"},
      {ElementFormat::kOsculating, osculating, 0, "5 13 97"},
      {ElementFormat::kOsculating, osculating, 4, "1.5"},
      {ElementFormat::kOsculating, osculating, 5, "200"},
      {ElementFormat::kSao, sao, 6, "1e30"},
      {ElementFormat::kSao, sao, 4, "-0.2"},
      {ElementFormat::kSao, sao, 0, "0.0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"", "NAME"};
    for (std::size_t k = 0; k < 8; ++k) lines.push_back(k == c.bad ? c.by : c.values[k]);
    // Splitting the catalogue into sets does not judge the values. This call stands outside the
    // try block, so an exception from it would fail the test; the refusal has to come from the
    // format's own parser below, which therefore needs to know the lines its values came from.
    const std::vector<CatalogueEntry> sets = ParseCatalogue({"KOCMOC.Elm", lines}, c.format);
    ASSERT_EQ(sets.size(), 1u);
    try {
      if (c.format == ElementFormat::kDraconic) {
        ParseDraconicValues(sets[0], "KOCMOC.Elm");
      } else if (c.format == ElementFormat::kSao) {
        ParseSaoValues(sets[0], "KOCMOC.Elm");
      } else {
        ParseOsculatingValues(sets[0], "KOCMOC.Elm");
      }
      // Reached only when the parser returns, which means that it accepted the value. An exception
      // of another type than InputError is not caught here and fails the test as well.
      ADD_FAILURE() << c.by << " was taken";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "KOCMOC.Elm") << c.by;
      EXPECT_EQ(e.line(), static_cast<int>(c.bad) + 3) << c.by;
    }
  }
}

TEST(ValueRanges, AVectorEpochOfMonthThirteenNamesTheFileAndLine) {
  const std::string line1 =
      " 2026 13 26  0  0  0.0    7005055.582800    2583977.787900    9391420.859400";
  const std::string line2 =
      " 9003     1     1        -2669.979968400    4479.147757900     777.144691700";
  try {
    CollectVectorPairs({"sample.irv", {"header", line1, line2}});
    ADD_FAILURE() << "month 13 was taken";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "sample.irv");
    EXPECT_EQ(e.line(), 2);
  }
}

}  // namespace
}  // namespace zelmor::driver
