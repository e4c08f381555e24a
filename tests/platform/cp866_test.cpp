#include "platform/cp866.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zelmor::platform {
namespace {

TEST(Cp866, FramesCyrillicAndSignsShowAsTheirUnicodeCharacters) {
  const std::pair<std::uint8_t, char32_t> cases[] = {
      {0xC9, U'╔'}, {0xCD, U'═'}, {0xBB, U'╗'}, {0xBA, U'║'}, {0xC8, U'╚'}, {0xBC, U'╝'},
      {0xB3, U'│'}, {0xC4, U'─'}, {0xDA, U'┌'}, {0xD9, U'┘'}, {0xB0, U'░'}, {0xDB, U'█'},
      {0x80, U'А'}, {0x9F, U'Я'}, {0xA0, U'а'}, {0xAF, U'п'}, {0xE0, U'р'}, {0xEF, U'я'},
      {0xF0, U'Ё'}, {0xF1, U'ё'}, {0xF8, U'°'}, {0xFC, U'№'}, {'A', U'A'},  {' ', U' '},
  };
  for (const auto& [byte, expected] : cases) {
    EXPECT_EQ(Cp866ToUnicode(byte, ControlBytes::kPictures), expected) << "byte " << int(byte);
  }
  EXPECT_EQ(Cp866ToUtf8("\xC9\xCD\x8F", ControlBytes::kPictures), "╔═П");
}

TEST(Cp866, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  for (int c = 32; c < 256; ++c) {
    const char32_t u = Cp866ToUnicode(static_cast<std::uint8_t>(c), ControlBytes::kPictures);
    EXPECT_TRUE(seen.insert(u).second) << "byte " << c << " repeats a character";
    if (c != 0x7F) {
      EXPECT_EQ(UnicodeToCp866(u), std::optional<std::uint8_t>(c)) << "byte " << c;
    }
  }
  // Control bytes never reach the terminal as controls.
  for (int c = 0; c < 32; ++c)
    EXPECT_GE(Cp866ToUnicode(static_cast<std::uint8_t>(c), ControlBytes::kPictures), U' ');
  EXPECT_FALSE(UnicodeToCp866(U'€').has_value());
}

// An escape sequence in a file shows as text on the console and on the screen, never as a control.
TEST(Cp866, ControlBytesAreQuestionMarksOnTheConsoleAndPicturesOnTheScreen) {
  const std::string text("\x1B[2J\x07\x7F\x00\x8F", 8);
  EXPECT_EQ(Cp866ToUtf8(text, ControlBytes::kQuestionMarks), "?[2J???П");
  EXPECT_EQ(Cp866ToUtf8(text, ControlBytes::kPictures), "←[2J•⌂ П");
}

TEST(Utf8ToCp866, OneByteACharacterWhereverThePiecesAreCut) {
  struct Case {
    std::vector<std::string_view> pieces;
    std::string cp866;
  };
  const Case cases[] = {
      {{"Длина"}, "\x84\xAB\xA8\xAD\xA0"},
      {{"\xD0", "\x94", "a"},
       "\x84"
       "a"},
      {{"\xE2\x95", "\x94=\r\n"}, "\xC9=\r\n"},  // a frame corner cut in two
      {{"20\xC2\xB0"}, "20\xF8"},                // the degree sign
      {{"\xE2\x82\xAC"}, "?"},                   // the code page has no euro sign
      {{"\x8F\xAE"}, "\x8F\xAE"},                // code page 866 bytes, not UTF-8, pass as they are
      {{"\xD0"
        "a"},
       "\xD0"
       "a"},
      {{"ok\xD0"}, "ok\xD0"},  // cut off at the end: the byte as it is
  };
  for (const Case& c : cases) {
    Utf8ToCp866 converter;
    std::string out;
    for (std::string_view piece : c.pieces) out += converter.Convert(piece);
    out += converter.Rest();
    EXPECT_EQ(out, c.cp866) << testing::PrintToString(c.pieces);
  }
}

}  // namespace
}  // namespace zelmor::platform
