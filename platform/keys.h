#pragma once
// Keys and clicks as the driver's screens read them, and the parser that turns the byte stream of
// a terminal into them. Key codes follow the PC keyboard: a plain key is its character (a code page
// 866 byte); an extended key has character 0 and the PC scan code of the key.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zelmor::platform {

/// Characters of plain keys.
namespace key {
inline constexpr std::uint8_t kExtended = 0;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
}  // namespace key

/// Scan codes of extended keys.
namespace scan {
inline constexpr std::uint8_t kF1 = 0x3B;  // F2 ... F10 follow without a gap
inline constexpr std::uint8_t kF10 = 0x44;
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDel = 0x53;
inline constexpr std::uint8_t kAltX = 0x2D;
inline constexpr std::uint8_t kCtrlPgUp = 0x84;
inline constexpr std::uint8_t kCtrlPgDn = 0x76;
}  // namespace scan

/// One key: `character` is the code page 866 byte of a plain key, or 0 for an extended key, whose
/// `scan` then holds the scan code (and is 0 for a plain key).
struct Key {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;

  static constexpr Key Plain(std::uint8_t c) { return {c, 0}; }
  static constexpr Key Extended(std::uint8_t s) { return {key::kExtended, s}; }
  constexpr bool IsExtended() const { return character == key::kExtended; }
  friend constexpr bool operator==(Key, Key) = default;
};

/// A click on the text screen: the text cell, 1-based (column = x div 8 + 1 of the pixel rule).
/// A left click unless `right`; only the pauses for any key take a right click.
struct CellClick {
  int column = 0;
  int row = 0;
  bool right = false;
  friend constexpr bool operator==(CellClick, CellClick) = default;
};

/// A left click on the graphics canvas, in canvas pixels (0-based, x right, y down).
struct PixelClick {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(PixelClick, PixelClick) = default;
};

/// What the text screen reports: a key or a click.
using InputEvent = std::variant<Key, CellClick>;
/// What a shown graphics picture reports: a key or a click.
using PlotEvent = std::variant<Key, PixelClick>;

/// Turns the bytes a terminal sends (xterm, tmux, screen and Linux console sequences, SGR and
/// X10 mouse reports, UTF-8 text) into keys and clicks. Bytes of a sequence may arrive in pieces;
/// an Esc byte that nothing follows stays pending until `Flush`, which the reader calls when no
/// further byte came within a short delay: only then is it the Esc key.
class KeyParser {
 public:
  /// Adds bytes read from the terminal.
  void Feed(std::string_view bytes);
  /// Whether the bytes fed end inside a sequence that may still be completed.
  bool HasPartial() const { return !pending_.empty(); }
  /// Ends the pending partial sequence: a lone Esc becomes the Esc key, and an Esc before a
  /// character that starts no sequence is the Esc key and that character; a broken sequence is
  /// dropped.
  void Flush();
  /// Takes the oldest complete event; nothing when there is none.
  std::optional<InputEvent> Take();
  /// Whether a complete event waits.
  bool HasEvent() const { return !events_.empty(); }
  /// Drops every waiting event and partial sequence.
  void Clear();

 private:
  void Parse(bool final);
  std::string pending_;
  std::deque<InputEvent> events_;
};

}  // namespace zelmor::platform
