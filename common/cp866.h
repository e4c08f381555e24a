#pragma once
// Code page 866, the single-byte character set of every text the system keeps.

#include <string>
#include <string_view>

namespace zelmor {

/// How a text's control bytes (below 0x20, and 0x7F) are shown. Either way none reaches a
/// terminal as a control, so that no file can steer it.
enum class ControlBytes {
  kQuestionMarks,  ///< each becomes '?': the lines that the programs print on the console
  kPictures,       ///< the PC's picture characters for them, 0 a blank: the driver's screen cells
};

/// The Unicode character that shows a code-page-866 byte, control bytes as `control` says.
char32_t Cp866ToUnicode(unsigned char byte, ControlBytes control);

/// The UTF-8 form of code-page-866 text for display, control bytes as `control` says.
std::string Cp866ToUtf8(std::string_view text, ControlBytes control);

/// Appends the UTF-8 form of a code point below 0x10000.
void AppendUtf8(std::string& out, char32_t code_point);

/// The code-page-866 byte for a code point, or '?' when it has none.
unsigned char UnicodeToCp866(char32_t code_point);

}  // namespace zelmor
