#include "platform/cp866.h"

#include <array>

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

}  // namespace zelmor::platform
