/*
 * Checks two byte layouts by encoding known values, looking at single bytes and decoding them
 * again. Damaged sequential files must raise InputError, and a term record one byte short must
 * raise FieldError.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/record_file.h"
#include "common/term_file.h"

namespace zelmor {
namespace {

TEST(SequentialRecordFiles, BlockLayout) {
  EXPECT_EQ(EncodeSequentialFile({}), std::string("\x4B\x82", 2));
  // One opening byte, a length marker on each side of the 8 data bytes, and one closing byte make
  // 12; seven such records make 1 + 7 * 10 + 1 = 72.
  EXPECT_EQ(EncodeSequentialFile({std::string(8, 'a')}).size(), 12u);
  EXPECT_EQ(EncodeSequentialFile(std::vector<std::string>(7, std::string(8, 'a'))).size(), 72u);
  struct Case {
    std::size_t length;
    std::vector<unsigned char> markers;
  } cases[] = {{51, {0x33}}, {128, {0x80}}, {129, {0x81, 0x01}}, {256, {0x81, 0x80}}, {0, {0}}};
  for (const Case& c : cases) {
    std::string bytes = EncodeSequentialFile({std::string(c.length, 'x')});
    std::size_t at = 1;
    for (unsigned char m : c.markers) {
      ASSERT_EQ(static_cast<unsigned char>(bytes[at]), m) << c.length;
      // 0x81 marks a full 128-byte block that the record continues after, so 129 bytes split into
      // 128 and 1, while exactly 128 needs just 0x80.
      std::size_t n = m == 0x81 ? 128 : m;
      ASSERT_EQ(static_cast<unsigned char>(bytes[at + n + 1]), m);
      at += n + 2;
    }
    EXPECT_EQ(static_cast<unsigned char>(bytes[at]), 0x82);
    EXPECT_EQ(DecodeSequentialFile(bytes, "f"),
              std::vector<std::string>{std::string(c.length, 'x')});
  }
}

TEST(SequentialRecordFiles, DamagedFilesAreRefused) {
  std::string good = EncodeSequentialFile({"abc", std::string(200, 'z')});
  std::string bad_mark = good;
  bad_mark[0] = 0x4C;
  std::string bad_close = good;
  // Byte 5 is the marker after "abc", which must repeat the 3 at byte 1.
  bad_close[5] = 0x07;
  std::string cut = good.substr(0, good.size() - 1);
  for (const std::string& bytes : {bad_mark, bad_close, cut}) {
    EXPECT_THROW(DecodeSequentialFile(bytes, "VrkDAT.Tmp"), InputError);
  }
}

TEST(TermRecords, FiftyOneBytesRoundTrip) {
  // Nine two-byte integers, four doubles and one character: 18 + 32 + 1 = 51.
  TermRecord t{{1, -2, 3, 0, 0, 0, 1, -16, 2}, {1.5e-3, -2.0, 3.25, 1e-300}, 'C'};
  std::string bytes = EncodeTermRecord(t);
  ASSERT_EQ(bytes.size(), 51u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0xFE);  // -2 little-endian
  EXPECT_EQ(bytes[50], 'C');
  EXPECT_EQ(DecodeTermRecord(bytes), t);
  EXPECT_THROW(DecodeTermRecord(bytes.substr(0, 50)), FieldError);
}

}  // namespace
}  // namespace zelmor
