/*
 * Writes a filled-in theory to text, checks chosen lines and the line count, then parses the text
 * back. One test has no improved set and the other has one, which must take precedence without
 * replacing the original elements.
 */
#include "common/theory_data_file.h"

#include <gtest/gtest.h>

namespace zelmor {
namespace {

TheoryDataFile Sample() {
  TheoryDataFile d;
  d.name = "LAGEOS 2";
  d.magnitude = 0.0;
  // The formulas give neighbouring entries different values, so a shifted line shows up on reading
  // back: derivative row 30 holds -2.0 * 29 = -58 in its second column.
  for (int k = 1; k <= kTheoryParameterCount; ++k) {
    d.parameters[ParameterIndex(k)] = 1.0 / (k + 2) - 0.1 * (k - 1);
  }
  d.parameters[parameter::kMu] = 398600.448;
  d.elements = {57000.25, 6.38, 1.0, 2.0, 3.0, -1e-9};
  for (int j = 1; j <= kDerivativeRows; ++j) {
    d.derivatives[DerivativeRow(j)] = {1e-3 * (j - 1), -2.0 * (j - 1), 0.5};
  }
  d.reflectance = 1.0;
  return d;
}

TEST(TheoryDataFile, BuiltFileHas89LinesAndReadsBack) {
  TheoryDataFile d = Sample();
  d.magnitude = 5.5;
  std::string text = FormatTheoryDataFile(d);
  TextFile file = TextFile::FromBytes("Zlmr1155.sao", text);
  // Title, 50 parameters, 6 elements, 30 derivative rows, reflectance and the improvement number
  // add up to 89.
  ASSERT_EQ(file.lines.size(), 89u);
  EXPECT_EQ(file.lines[0], "LAGEOS 2              5.5");
  EXPECT_EQ(file.lines[1], "          398600.447999999974854");  // the double as it is
  EXPECT_EQ(file.lines[88], "    0");
  TheoryDataFile back = ParseTheoryDataFile(file);
  // The name comes back padded with blanks to its 20-column field.
  EXPECT_EQ(back.name, "LAGEOS 2            ");
  EXPECT_EQ(back.parameters[parameter::kMu], 398600.448);
  // Fifteen decimals can round a small value by up to 5e-16, hence a tolerance here.
  EXPECT_NEAR(back.parameters[parameter::kAxis], d.parameters[parameter::kAxis], 1e-15);
  EXPECT_EQ(back.elements.epoch_mjd, 57000.25);
  EXPECT_EQ(back.derivatives[DerivativeRow(30)][1], -58.0);
  EXPECT_FALSE(back.improved);
}

TEST(TheoryDataFile, ImprovedFileHas146LinesAndItsSetIsInForce) {
  TheoryDataFile d = Sample();
  ImprovedSet improved{3, d.parameters, {57001.0, 6.39, 1.1, 2.1, 3.1, 0.0}, 1.25};
  d.improved = improved;
  d.designator = "92070B";
  TextFile file = TextFile::FromBytes("x", FormatTheoryDataFile(d));
  // The improved set adds 50 parameters, 6 elements and a reflectance, 57 lines after the first
  // 89.
  ASSERT_EQ(file.lines.size(), 146u);
  EXPECT_EQ(file.lines[0].substr(20), "  0.0 92070B");
  EXPECT_EQ(file.lines[88], "    3");
  TheoryDataFile back = ParseTheoryDataFile(file);
  ASSERT_TRUE(back.improved);
  EXPECT_EQ(back.CurrentElements().epoch_mjd, 57001.0);
  EXPECT_EQ(back.CurrentReflectance(), 1.25);
  EXPECT_EQ(back.elements.epoch_mjd, 57000.25);
  EXPECT_EQ(back.magnitude, 99.0);  // a magnitude of 0 means none
  EXPECT_EQ(back.designator, "92070B");
}

}  // namespace
}  // namespace zelmor
