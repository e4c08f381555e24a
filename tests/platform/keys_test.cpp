/*
 * Feeds raw terminal bytes to a KeyParser and compares the events it gives out. Feed adds bytes,
 * Take hands over finished events in order, and an unfinished sequence stays inside the parser
 * until more bytes, Flush or Clear settle it. Flush stands for the end of the delay after which a
 * waiting Esc counts as a key of its own. Events are either keys or mouse clicks, so the tests
 * pick the alternative they expect.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelmor::platform {
namespace {

// Takes events until Take has none left. The parser comes by reference, so a partial sequence
// stays in it for the next Feed.
std::vector<InputEvent> Events(KeyParser& parser) {
  std::vector<InputEvent> events;
  while (auto e = parser.Take()) events.push_back(*e);
  return events;
}

// Does not call Flush, so the bytes must be complete by themselves: an unfinished sequence at the
// end would give no event.
std::vector<InputEvent> Parse(std::string_view bytes) {
  KeyParser parser;
  parser.Feed(bytes);
  return Events(parser);
}

TEST(KeyParser, TerminalSequencesGiveTheirKeys) {
  // Terminals differ in what they send for one key, hence several sequences for Home or F1.
  // Modifier 2 (Shift) leaves Up as it is, while modifier 5 (Ctrl) turns PgUp into a key of its
  // own. The bytes C3 B8 are UTF-8 for 0xF8, which is 'x' (0x78) with the top bit set, one way a
  // terminal sends Alt. Cyrillic letters come out as their code page 866 byte, such as 0x84 for D0
  // 94.
  const std::pair<std::string_view, Key> cases[] = {
      {"\x1b[A", Key::Extended(scan::kUp)},
      {"\x1bOA", Key::Extended(scan::kUp)},
      {"\x1b[B", Key::Extended(scan::kDown)},
      {"\x1b[D", Key::Extended(scan::kLeft)},
      {"\x1b[C", Key::Extended(scan::kRight)},
      {"\x1b[1;2A", Key::Extended(scan::kUp)},
      {"\x1b[H", Key::Extended(scan::kHome)},
      {"\x1b[1~", Key::Extended(scan::kHome)},
      {"\x1bOH", Key::Extended(scan::kHome)},
      {"\x1b[7~", Key::Extended(scan::kHome)},
      {"\x1b[F", Key::Extended(scan::kEnd)},
      {"\x1b[4~", Key::Extended(scan::kEnd)},
      {"\x1b[5~", Key::Extended(scan::kPgUp)},
      {"\x1b[6~", Key::Extended(scan::kPgDn)},
      {"\x1b[5;5~", Key::Extended(scan::kCtrlPgUp)},
      {"\x1b[6;5~", Key::Extended(scan::kCtrlPgDn)},
      {"\x1b[3~", Key::Extended(scan::kDel)},
      {"\x1bOP", Key::Extended(scan::kF1)},
      {"\x1b[11~", Key::Extended(scan::kF1)},
      {"\x1b[[A", Key::Extended(scan::kF1)},
      {"\x1bOS", Key::Extended(scan::kF1 + 3)},
      {"\x1b[15~", Key::Extended(scan::kF1 + 4)},
      {"\x1b[17~", Key::Extended(scan::kF1 + 5)},
      {"\x1b[19~", Key::Extended(scan::kF1 + 7)},
      {"\x1b[21~", Key::Extended(scan::kF10)},
      {"\x1b[23~", Key::Extended(scan::kF11)},
      {"\x1b[24~", Key::Extended(scan::kF12)},
      {"\x1bx", Key::Extended(scan::kAltX)},
      {"\x1bX", Key::Extended(scan::kAltX)},
      {"\xC3\xB8", Key::Extended(scan::kAltX)},
      {"\r", Key::Plain(key::kEnter)},
      {"\n", Key::Plain(key::kEnter)},
      {"\x1bOM", Key::Plain(key::kEnter)},
      {"\x7f", Key::Plain(key::kBackspace)},
      {"\t", Key::Plain(key::kTab)},
      {"q", Key::Plain('q')},
      {"+", Key::Plain('+')},
      {"\x1bOk", Key::Plain('+')},
      {"\xD0\x94", Key::Plain(0x84)},
      {"\xD1\x8F", Key::Plain(0xEF)},
  };
  for (const auto& [bytes, expected] : cases) {
    const auto events = Parse(bytes);
    // Exactly one event: bytes of a sequence that leaked through as typed characters would raise
    // the count.
    ASSERT_EQ(events.size(), 1u) << testing::PrintToString(bytes);
    EXPECT_EQ(std::get<Key>(events[0]), expected) << testing::PrintToString(bytes);
  }
}

TEST(KeyParser, LoneEscWaitsForTheDelayAndIsNeverPartOfALaterKey) {
  KeyParser parser;
  parser.Feed("\x1b");
  EXPECT_TRUE(Events(parser).empty());
  // HasPartial tells the two cases of an empty Take apart: nothing typed, or an Esc still waiting
  // for its delay.
  EXPECT_TRUE(parser.HasPartial());
  parser.Flush();
  const auto events = Events(parser);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<Key>(events[0]), Key::Plain(key::kEsc));
  EXPECT_FALSE(parser.HasPartial());
}

TEST(KeyParser, SequencesSplitAcrossReadsAreNotTakenForEsc) {
  const std::vector<std::vector<std::string_view>> pieces = {
      {"\x1b", "[A"}, {"\x1b[", "A"}, {"\x1b[2", "1~"}, {"\x1b[<0;1", "2;7M"}, {"\xD0", "\x94"}};
  for (const auto& parts : pieces) {
    KeyParser parser;
    std::vector<InputEvent> events;
    for (auto part : parts) {
      parser.Feed(part);
      // Drained after every piece, so an Esc given out too early would be caught as an extra
      // event.
      for (auto& e : Events(parser)) events.push_back(e);
    }
    ASSERT_EQ(events.size(), 1u) << testing::PrintToString(parts[0]);
    // The split mouse report gives a CellClick, not a Key, so for it the count above is the whole
    // check.
    if (const Key* k = std::get_if<Key>(&events[0])) {
      EXPECT_NE(*k, Key::Plain(key::kEsc)) << testing::PrintToString(parts[0]);
    }
  }
}

TEST(KeyParser, SeveralKeysInOneReadComeInOrder) {
  // The second Esc byte settles the first one as a key without Flush. ESC [200~, which opens a
  // bracketed paste, gives no key, and the x after it must not be lost.
  const auto events = Parse("\x1b\x1b[Aq\x1b[B\x1b[200~x");
  const std::vector<InputEvent> expected = {Key::Plain(key::kEsc), Key::Extended(scan::kUp),
                                            Key::Plain('q'), Key::Extended(scan::kDown),
                                            Key::Plain('x')};
  EXPECT_EQ(events, expected);
}

// Esc and the next key typed at once, in one read or up to the delay: both keys, in order.
TEST(KeyParser, EscFollowedAtOnceByAnotherKeyGivesBoth) {
  const Key esc = Key::Plain(key::kEsc);
  const std::pair<std::string_view, std::vector<InputEvent>> cases[] = {
      {"\x1b"
       "a",
       {esc, Key::Plain('a')}},
      {"\x1b"
       "1",
       {esc, Key::Plain('1')}},
      {"\x1b\r", {esc, Key::Plain(key::kEnter)}},
      {"\x1b\t", {esc, Key::Plain(key::kTab)}},
      {"\x1b\xD0\x94", {esc, Key::Plain(0x84)}},
      {"\x1bO", {esc, Key::Plain('O')}},
      {"\x1bOz", {esc, Key::Plain('O'), Key::Plain('z')}},
      {"\x1b[", {esc, Key::Plain('[')}},
      {"\x1b\x1b[A", {esc, Key::Extended(scan::kUp)}},
  };
  for (const auto& [bytes, expected] : cases) {
    KeyParser parser;
    parser.Feed(bytes);
    // Needed for cases such as Esc O or Esc [, which could still grow into a longer sequence;
    // Flush splits them into Esc and the characters typed after it.
    parser.Flush();
    EXPECT_EQ(Events(parser), expected) << testing::PrintToString(bytes);
  }
}

TEST(KeyParser, LeftAndRightPressesAreClicksOnTheirCell) {
  // The older mouse report carries button, column and row as single bytes with 32 added, so column
  // 5 is sent as 37 and row 3 as 35.
  const std::string x10 = std::string("\x1b[M") + char(32 + 0) + char(32 + 5) + char(32 + 3);
  const std::string x10_right = std::string("\x1b[M") + char(32 + 2) + char(32 + 5) + char(32 + 3);
  // In the newer report the numbers are button, column and row in decimal; a final M is a press
  // and a final m a release. Motion adds 32 to the button and the wheel starts at 64, so neither
  // may be taken for a left click.
  const std::pair<std::string, std::vector<InputEvent>> cases[] = {
      {"\x1b[<0;12;7M", {CellClick{12, 7}}},
      {"\x1b[<0;80;25M\x1b[<0;80;25m", {CellClick{80, 25}}},  // the release is no click
      {"\x1b[<2;3;3M", {CellClick{3, 3, true}}},              // right button
      {"\x1b[<1;3;3M", {}},                                   // middle button
      {"\x1b[<64;3;3M", {}},                                  // wheel
      {"\x1b[<32;3;3M", {}},                                  // motion
      {x10, {CellClick{5, 3}}},
      {x10_right, {CellClick{5, 3, true}}},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(Parse(bytes), expected) << testing::PrintToString(bytes);
  }
}

TEST(KeyParser, ClearDropsWaitingKeysAndPartialSequences) {
  KeyParser parser;
  // Leaves two finished keys and a partial sequence. If Clear kept the partial one, the "A" fed
  // next would complete ESC [ A and come out as Up.
  parser.Feed("ab\x1b[");
  parser.Clear();
  parser.Feed("A");
  const auto events = Events(parser);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<Key>(events[0]), Key::Plain('A'));
}

}  // namespace
}  // namespace zelmor::platform
