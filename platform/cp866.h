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

/// Turns UTF-8 text that comes in pieces (a program's console output) into code page 866, one
/// byte a character, so that each character takes one cell of the screen. A character cut between
/// two pieces waits for the rest; one the code page lacks becomes '?'. Bytes that are no UTF-8
/// are taken as code page 866 as they are.
class Utf8ToCp866 {
 public:
  /// The code page 866 text of `piece` with what waited before it, up to its last whole
  /// character.
  std::string Convert(std::string_view piece);
  /// What still waits at the end of the text (a character cut off), as it is.
  std::string Rest();

 private:
  std::string pending_;
};

}  // namespace zelmor::platform
