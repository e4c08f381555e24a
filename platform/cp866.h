#pragma once
// Code page 866, the character set of every text of the system, read back from the Unicode of
// the terminal and of the programs' console output. The way to Unicode is in common/cp866.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/cp866.h"

namespace zelmor::platform {

/// The code page 866 byte of a Unicode character, or nothing when the code page lacks it.
std::optional<std::uint8_t> UnicodeToCp866(char32_t u);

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
