#pragma once
// Code page 866, the single-byte character set of every text the system keeps.

#include <string>
#include <string_view>

namespace zelmor {

/// The Unicode code point of a code-page-866 byte (control bytes map to themselves).
char32_t Cp866ToUnicode(unsigned char byte);

/// UTF-8 for display. Control bytes become '?' so that no file can steer the terminal.
std::string Cp866ToUtf8(std::string_view text);

/// Appends the UTF-8 form of a code point below 0x10000.
void AppendUtf8(std::string& out, char32_t code_point);

/// The code-page-866 byte for a code point, or '?' when it has none.
unsigned char UnicodeToCp866(char32_t code_point);

}  // namespace zelmor
