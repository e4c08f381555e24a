/*
 * Checks the mean element file's text format in both directions: elements are formatted to bytes
 * and parsed back, then damaged or shortened texts are parsed to see which fall back to a default
 * and which raise an error with a line number.
 */
#include "common/mean_element_file.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zelmor::theory {
namespace {

TEST(MeanElementFile, ReadsWhatItWritesAndDefaultsTheFlag) {
  MeanElementFile file;
  file.elements = {
      "            LAGEOS 2", 0.0, 61400.5, 10.0, 20.0, 52.6, 0.0135, 0.25, 6.47, 1e-9};
  file.flag = 1;
  const std::string bytes = FormatMeanElementFile(file);
  MeanElementFile back = ParseMeanElementFile(TextFile::FromBytes("ElmSao.Tmp", bytes));
  EXPECT_EQ(back.elements.name, file.elements.name);
  EXPECT_EQ(back.elements.magnitude, 99.0);  // 0.0 means unknown
  EXPECT_DOUBLE_EQ(back.elements.mean_motion, 6.47);
  EXPECT_DOUBLE_EQ(back.elements.drift, 1e-9);
  EXPECT_EQ(back.flag, 1);
  // Without line 10, or with something else there, the full theory is asked for.
  const std::string no_flag = bytes.substr(0, bytes.rfind(" 1\r\n"));
  // `rfind` cuts at the last match, the flag at the end; without a match the text would stay whole
  // and the flag read 1.
  EXPECT_EQ(ParseMeanElementFile(TextFile::FromBytes("ElmSao.Tmp", no_flag)).flag, 0);
  EXPECT_EQ(ParseMeanElementFile(TextFile::FromBytes("ElmSao.Tmp", no_flag + "x\n")).flag, 0);
}

TEST(MeanElementFile, NamesTheLineOfABadValue) {
  const std::string text = "                9003 99.0\n61400\n1\n2\nthree\n";
  try {
    ParseMeanElementFile(TextFile::FromBytes("ElmSao.Tmp", text));
    FAIL();
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 5);
  }
}

}  // namespace
}  // namespace zelmor::theory
