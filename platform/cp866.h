#pragma once
// Code page 866, the character set of every text of the system, shown on terminals that speak
// Unicode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelmor::platform {

/// The Unicode character that shows the code page 866 byte `c`. Control bytes (below 32, and 127)
/// give the PC's picture characters for them, so that no byte upsets the terminal.
char32_t Cp866ToUnicode(std::uint8_t c);

/// The code page 866 byte of a Unicode character, or nothing when the code page lacks it.
std::optional<std::uint8_t> UnicodeToCp866(char32_t u);

/// The UTF-8 form of code page 866 text.
std::string Cp866ToUtf8(std::string_view text);

}  // namespace zelmor::platform
