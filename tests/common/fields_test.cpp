/*
 * Checks number reading from fixed columns and from free-form lists, and fixed-width output,
 * against Fortran's conventions; both readers keep their place between calls, so the order of
 * reads within a test matters.
 */
#include "common/fields.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "common/text_file.h"

namespace zelmor {
namespace {

TEST(FieldReading, RealFieldsFollowTheDecimalRules) {
  struct Case {
    const char* field;
    // Applies only to a field without a point: 1234 with 3 decimals is 1.234, while 12.5 stays as
    // written. In 25-1 the sign alone starts the exponent, giving 25 x 10^-1 = 2.5.
    int decimals;
    double value;
  } cases[] = {{"      1234", 3, 1.234},  {"      12.5", 3, 12.5}, {"          ", 3, 0.0},
               {"  -1.5D+02", 3, -150.0}, {" 1.0E-3   ", 2, 1e-3}, {"   +7     ", 0, 7.0},
               {"  25-1", 0, 2.5}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseRealField(c.field, c.decimals), c.value) << c.field;
  }
  EXPECT_THROW(ParseRealField("  1.2x", 0), FieldError);
  EXPECT_THROW(ParseRealField(" - ", 0), FieldError);
}

TEST(FieldReading, ShortLinesReadAsBlanksAndErrorsNameTheLine) {
  FieldReader r("  12ab", "SatNumF.in", 2);
  EXPECT_EQ(r.Int(4), 12);
  EXPECT_EQ(r.Text(4), "ab  ");
  // The six characters are used up, so this field is all blanks and reads as 0.
  EXPECT_EQ(r.Int(4), 0);
  FieldReader bad("x123", "Stations.txt", 7);
  try {
    bad.Int(4);
    FAIL();
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "Stations.txt");
    EXPECT_EQ(e.line(), 7);
  }
}

TEST(FieldWriting, WidthsRoundingAndOverflow) {
  EXPECT_EQ(FormatFixed(3.14159, 8, 3), "   3.142");
  // 1000.00 needs seven columns, so the six are filled with asterisks; NaN and infinity throw
  // instead.
  EXPECT_EQ(FormatFixed(1000.0, 6, 2), "******");
  EXPECT_EQ(FormatInt(-42, 5), "  -42");
  EXPECT_EQ(FormatExponent(1234.56, 12, 4), "  0.1235E+04");
  EXPECT_EQ(FormatExponent(0.0, 10, 3), " 0.000E+00");
  EXPECT_EQ(FormatScientific(-0.000125, 10, 2), " -1.25E-04");
  EXPECT_EQ(FormatScientific(6.02e23, 12, 3, 'D'), "   6.020D+23");
  EXPECT_EQ(FormatText("abc", 5), "  abc");
  EXPECT_EQ(FormatText("abcdef", 4), "abcd");
  EXPECT_THROW(FormatFixed(std::nan(""), 10, 2), FieldError);
  EXPECT_THROW(FormatScientific(HUGE_VAL, 10, 2), FieldError);
}

TEST(ListDirectedReading, SeparatorsRepeatsSlashAndContinuation) {
  TextReader in(TextFile::FromBytes("t", "1, 2 3\r\n4\r\n2*5.5 9\r\n7 /\r\n\r\n"));
  EXPECT_EQ(in.Reals(2), (std::vector<double>{1, 2}));  // the 3 is left on its line
  auto v = in.Reals(3);                                 // goes on to further lines
  EXPECT_EQ(v, (std::vector<double>{4, 5.5, 5.5}));
  // The 9 left after 2*5.5 is dropped with its line; the slash ends this read after 7, so the
  // other two values keep their defaults of 8.
  auto w = in.TryReals(3, {0, 8, 8});
  ASSERT_TRUE(w);
  EXPECT_EQ(*w, (std::vector<double>{7, 8, 8}));
  EXPECT_FALSE(in.TryReals(1));  // trailing blank lines are not there
}

TEST(ListDirectedReading, EndInsideAReadIsAnError) {
  TextReader in(TextFile::FromBytes("Delta_TA.PGM", "header\n51000\n"));
  in.SkipLine();
  // The list ends after one of two values, which throws; TryReals with nothing left returns empty
  // instead.
  EXPECT_THROW(in.Reals(2), InputError);
}

}  // namespace
}  // namespace zelmor
