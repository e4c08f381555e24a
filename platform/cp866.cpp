/*
 * Maps Unicode characters to code page 866 bytes and uses that to convert UTF-8 arriving in
 * pieces. Convert joins each piece to the pending bytes and keeps back only a sequence cut off at
 * the end, which Rest hands over and clears.
 */
#include "platform/cp866.h"

#include <utility>

#include "common/cp866.h"

namespace zelmor::platform {
std::optional<std::uint8_t> UnicodeToCp866(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<std::uint8_t>(u);
  std::uint8_t byte = zelmor::UnicodeToCp866(u);
  // An answer below 0x80 counts as no match, since printable ASCII was settled above.
  if (byte >= 0x80) return byte;
  return std::nullopt;
}

std::string Utf8ToCp866::Convert(std::string_view piece) {
  pending_ += piece;
  std::string out;
  out.reserve(pending_.size());
  std::size_t i = 0;
  while (i < pending_.size()) {
    const auto lead = static_cast<std::uint8_t>(pending_[i]);
    const std::size_t length = lead < 0x80                     ? 1
                               : (lead >= 0xC2 && lead < 0xE0) ? 2
                               : (lead >= 0xE0 && lead < 0xF0) ? 3
                               : (lead >= 0xF0 && lead < 0xF5) ? 4
                                                               : 0;
    if (length == 1 || length == 0) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    std::size_t k = 1;
    while (k < length && i + k < pending_.size() &&
           (static_cast<std::uint8_t>(pending_[i + k]) & 0xC0) == 0x80) {
      ++k;
    }
    if (k < length && i + k == pending_.size()) break;  // the rest comes with the next piece
    if (k < length) {
      // Only the lead byte is passed on; the bytes after it are examined afresh, as one may start
      // a character.
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // The mask keeps the lead byte's data bits: D0 9F gives 0x10, then 0x10 << 6 | 0x1F = 0x41F.
    char32_t u = lead & (0x7F >> length);
    for (std::size_t j = 1; j < length; ++j) {
      u = (u << 6) | (static_cast<std::uint8_t>(pending_[i + j]) & 0x3F);
    }
    const std::optional<std::uint8_t> byte = UnicodeToCp866(u);
    out.push_back(static_cast<char>(byte ? *byte : '?'));
    i += length;
  }
  pending_.erase(0, i);
  return out;
}

std::string Utf8ToCp866::Rest() {
  return std::exchange(pending_, {});
}

}  // namespace zelmor::platform
