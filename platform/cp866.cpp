#include "platform/cp866.h"

#include <array>
#include <utility>

#include "common/cp866.h"

namespace zelmor::platform {
namespace {

// Pictures of the control bytes as the PC shows them; byte 0 is a blank.
constexpr std::array<char32_t, 32> kControlPictures = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

}  // namespace

char32_t Cp866ToUnicode(std::uint8_t c) {
  if (c < 0x20) return kControlPictures[c];
  if (c == 0x7F) return 0x2302;
  return zelmor::Cp866ToUnicode(c);
}

std::optional<std::uint8_t> UnicodeToCp866(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<std::uint8_t>(u);
  std::uint8_t byte = zelmor::UnicodeToCp866(u);
  if (byte >= 0x80) return byte;
  return std::nullopt;
}

std::string Cp866ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(out, Cp866ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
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
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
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
