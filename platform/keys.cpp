#include "platform/keys.h"

#include <charconv>
#include <vector>

#include "platform/cp866.h"

namespace zelmor::platform {
namespace {

constexpr char kEscByte = '\x1b';

std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers;
  std::size_t start = 0;
  while (start <= params.size()) {
    std::size_t end = params.find(';', start);
    if (end == std::string_view::npos) end = params.size();
    int value = 0;
    std::from_chars(params.data() + start, params.data() + end, value);
    numbers.push_back(value);
    start = end + 1;
  }
  return numbers;
}

// The key of a finished "ESC [ params final" sequence; scan 0 when the driver has no use for it.
std::uint8_t CsiScan(std::string_view params, char final) {
  const std::vector<int> n = Numbers(params);
  const bool ctrl = n.size() > 1 && ((n[1] - 1) & 4) != 0;
  switch (final) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
      return scan::kF1;
    case 'Q':
      return scan::kF1 + 1;
    case 'R':
      return scan::kF1 + 2;
    case 'S':
      return scan::kF1 + 3;
    case '~':
      break;
    default:
      return 0;
  }
  switch (n[0]) {
    case 1:
    case 7:
      return scan::kHome;
    case 4:
    case 8:
      return scan::kEnd;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDel;
    case 5:
      return ctrl ? scan::kCtrlPgUp : scan::kPgUp;
    case 6:
      return ctrl ? scan::kCtrlPgDn : scan::kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return scan::kF1 + (n[0] - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return scan::kF1 + 5 + (n[0] - 17);
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      return 0;
  }
}

// The key of "ESC O c": cursor and function keys, and the keypad in application mode.
std::optional<Key> Ss3Key(char c) {
  switch (c) {
    case 'A':
      return Key::Extended(scan::kUp);
    case 'B':
      return Key::Extended(scan::kDown);
    case 'C':
      return Key::Extended(scan::kRight);
    case 'D':
      return Key::Extended(scan::kLeft);
    case 'H':
      return Key::Extended(scan::kHome);
    case 'F':
      return Key::Extended(scan::kEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key::Extended(scan::kF1 + (c - 'P'));
    case 'M':
      return Key::Plain(key::kEnter);
    default:
      break;
  }
  if (c >= 'j' && c <= 'y') {
    static constexpr std::string_view kKeypad = "*+,-./0123456789";
    return Key::Plain(static_cast<std::uint8_t>(kKeypad[c - 'j']));
  }
  return std::nullopt;
}

// The key of one plain byte, or nothing for control bytes without a meaning here.
std::optional<Key> ByteKey(std::uint8_t b) {
  if (b == '\r' || b == '\n') return Key::Plain(key::kEnter);
  if (b == 127 || b == 8) return Key::Plain(key::kBackspace);
  if (b == '\t') return Key::Plain(key::kTab);
  if (b < 0x20) return std::nullopt;
  return Key::Plain(b);
}

// The click of a press of the left or the right button at a cell; none for other buttons,
// motion and the wheel. Bits 2-4 of the button code are Shift, Alt, Ctrl; 32 is motion, 64 the
// wheel.
std::optional<CellClick> Press(int button, int column, int row) {
  const int plain = button & ~(4 | 8 | 16);
  if (plain != 0 && plain != 2) return std::nullopt;
  return CellClick{column, row, plain == 2};
}

// The bytes that the sequence at the head of the pending input takes, once its events are out;
// kIncomplete when the bytes end inside it. An incomplete sequence waits for more bytes, and at
// the end of the input it is dropped with all that follows.
using Events = std::deque<InputEvent>;
constexpr std::size_t kIncomplete = static_cast<std::size_t>(-1);

std::uint8_t Byte(std::string_view in, std::size_t k) {
  return static_cast<std::uint8_t>(in[k]);
}

// UTF-8 text, mapped to the code page; characters it lacks are dropped.
std::size_t Utf8Text(std::string_view in, Events& events) {
  const std::uint8_t b = Byte(in, 0);
  const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (length == 1) return 1;
  if (in.size() < length) return kIncomplete;
  char32_t u = b & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) u = (u << 6) | (Byte(in, k) & 0x3F);
  if (u == 0xF8 || u == 0xD8) {
    // Alt-X on a terminal that sets the eighth bit for Alt.
    events.push_back(Key::Extended(scan::kAltX));
  } else if (auto c = UnicodeToCp866(u)) {
    events.push_back(Key::Plain(*c));
  }
  return length;
}

// A sequence after Esc '[': an X10 mouse report, a Linux console function key, an SGR mouse
// report or a control sequence.
std::size_t ControlSequence(std::string_view in, bool final, Events& events) {
  const auto have = [&](std::size_t k) { return k < in.size(); };
  if (have(2) && Byte(in, 2) == 'M') {
    // X10 mouse report: three bytes offset by 32.
    if (!have(5)) return kIncomplete;
    if (auto click = Press(Byte(in, 3) - 32, Byte(in, 4) - 32, Byte(in, 5) - 32)) {
      events.push_back(*click);
    }
    return 6;
  }
  if (have(2) && Byte(in, 2) == '[') {
    // Linux console F1-F5: ESC [ [ A ... E.
    if (!have(3)) return kIncomplete;
    const char c = static_cast<char>(Byte(in, 3));
    if (c >= 'A' && c <= 'E') events.push_back(Key::Extended(scan::kF1 + (c - 'A')));
    return 4;
  }
  std::size_t k = 2;
  const bool sgr_mouse = have(2) && Byte(in, 2) == '<';
  if (sgr_mouse) ++k;
  while (have(k) && Byte(in, k) >= 0x20 && Byte(in, k) <= 0x3F) ++k;
  if (!have(k)) {
    if (!final || k != 2) return kIncomplete;
    // Esc and '[' typed at once: both keys.
    events.push_back(Key::Plain(key::kEsc));
    return 1;
  }
  const char last = static_cast<char>(Byte(in, k));
  const std::size_t start = sgr_mouse ? 3 : 2;
  const std::string_view params = in.substr(start, k - start);
  if (last < 0x40 || last > 0x7E) {
    // Not a sequence after all: the Esc stands alone and the rest is read anew.
    events.push_back(Key::Plain(key::kEsc));
    return 1;
  }
  if (sgr_mouse) {
    const std::vector<int> n = Numbers(params);
    if (last == 'M' && n.size() == 3) {
      if (auto click = Press(n[0], n[1], n[2])) events.push_back(*click);
    }
  } else if (const std::uint8_t code = CsiScan(params, last)) {
    events.push_back(Key::Extended(code));
  }
  return k + 1;
}

// What starts with Esc: a lone Esc is the Esc key only once nothing followed it in time.
std::size_t EscapeSequence(std::string_view in, bool final, Events& events) {
  if (in.size() < 2) {
    if (!final) return kIncomplete;
    events.push_back(Key::Plain(key::kEsc));
    return 1;
  }
  const char second = static_cast<char>(Byte(in, 1));
  if (second == '[') return ControlSequence(in, final, events);
  if (second == 'O') {
    if (in.size() < 3 && !final) return kIncomplete;
    if (in.size() >= 3) {
      if (auto key = Ss3Key(static_cast<char>(Byte(in, 2)))) {
        events.push_back(*key);
        return 3;
      }
    }
    // Not a key sequence: Esc and then 'O' typed at once.
    events.push_back(Key::Plain(key::kEsc));
    return 1;
  }
  // Esc before 'x' in the same burst is Alt-X, as terminals send it; before any other byte it
  // is the Esc key, and the byte is read anew as the key typed right after it.
  if (second == 'x' || second == 'X') {
    events.push_back(Key::Extended(scan::kAltX));
    return 2;
  }
  events.push_back(Key::Plain(key::kEsc));
  return 1;
}

}  // namespace

void KeyParser::Feed(std::string_view bytes) {
  pending_ += bytes;
  Parse(false);
}

void KeyParser::Flush() {
  Parse(true);
}

std::optional<InputEvent> KeyParser::Take() {
  if (events_.empty()) return std::nullopt;
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

void KeyParser::Clear() {
  pending_.clear();
  events_.clear();
}

void KeyParser::Parse(bool final) {
  std::size_t i = 0;
  while (i < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(i);
    const std::uint8_t b = Byte(rest, 0);
    std::size_t taken = 1;
    if (b >= 0x80) {
      taken = Utf8Text(rest, events_);
    } else if (b == kEscByte) {
      taken = EscapeSequence(rest, final, events_);
    } else if (auto k = ByteKey(b)) {
      events_.push_back(*k);
    }
    if (taken == kIncomplete) {
      if (final) i = pending_.size();
      break;
    }
    i += taken;
  }
  pending_.erase(0, i);
}

}  // namespace zelmor::platform
