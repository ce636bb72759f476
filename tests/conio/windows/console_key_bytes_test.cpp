// Windows console keys reach the line editor as the keys a terminal gives:
// each event's bytes, decoded, are the key of the editing-key table. A
// named key is known by its virtual key and control state alone, so each
// is tried with the character a console gives with it and with none.

#include "conio/windows/console_key_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "conio/console/keys.h"
#include "tests/support/decode_keys.h"

namespace {

using conio::ByteKey;
using conio::Key;
using conio::KEY_ALT;
using conio::KEY_CTRL;
using conio::KEY_SHIFT;
using conio::Named;
using conio::NamedKey;
using conio::host::ConsoleKey;
using conio::host::TerminalBytesOf;

constexpr std::uint32_t LEFT_ALT = 0x02;
constexpr std::uint32_t RIGHT_ALT = 0x01;
constexpr std::uint32_t LEFT_CTRL = 0x08;
constexpr std::uint32_t RIGHT_CTRL = 0x04;
constexpr std::uint32_t SHIFT = 0x10;

// Esc reaches the editor as Ctrl-U, the other code of the same row of the
// editing table.
constexpr Key ERASE = ByteKey(21);
constexpr Key NOTHING = Named(NamedKey::kIgnored);

using kavlorn_test::DecodeKeys;

// One row of the table. The event's braces give the virtual-key code, the UTF-16 character (0 when
// the key types none) and the modifier bits, in that order.
struct Case {
  const char* what;
  ConsoleKey event;
  Key key;
};

Key KeyOf(const ConsoleKey& event, const char* what) {
  const std::vector<Key> keys = DecodeKeys(TerminalBytesOf(event));
  EXPECT_EQ(keys.size(), 1u) << what;
  return keys.empty() ? Key{} : keys[0];
}

// The key is the same with the event's character and with none.
template <std::size_t N>
void ExpectWithAndWithoutCharacter(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOf(c.event, c.what), c.key) << c.what;
    ConsoleKey without = c.event;
    without.character = 0;
    EXPECT_EQ(KeyOf(without, c.what), c.key) << c.what << " without its character";
  }
}

TEST(ConsoleKeyBytes, NamedKeysByVirtualKeyWithOrWithoutTheirCharacter) {
  const Case cases[] = {
      {"Enter", {0x0D, u'\r', 0}, ByteKey('\r')},
      {"Shift-Enter", {0x0D, u'\r', SHIFT}, ByteKey('\r')},
      {"Ctrl-Enter", {0x0D, u'\n', LEFT_CTRL}, ByteKey('\n')},
      {"Alt-Enter", {0x0D, u'\r', LEFT_ALT}, NOTHING},
      {"Backspace", {0x08, 8, 0}, Named(NamedKey::kBackspace)},
      {"Shift-Backspace", {0x08, 8, SHIFT}, Named(NamedKey::kBackspace)},
      {"Ctrl-Backspace", {0x08, 127, LEFT_CTRL}, Named(NamedKey::kBackspace)},
      {"Alt-Backspace", {0x08, 8, LEFT_ALT}, NOTHING},
      {"Tab", {0x09, u'\t', 0}, ByteKey('\t')},
      {"Shift-Tab", {0x09, u'\t', SHIFT}, Named(NamedKey::kBackTab)},
      {"Ctrl-Tab", {0x09, u'\t', LEFT_CTRL}, NOTHING},
      {"Alt-Tab", {0x09, u'\t', LEFT_ALT}, NOTHING},
      {"Esc", {0x1B, 27, 0}, ERASE},
      {"Shift-Esc", {0x1B, 27, SHIFT}, ERASE},
      {"Ctrl-Esc", {0x1B, 27, RIGHT_CTRL}, NOTHING},
      {"Alt-Esc", {0x1B, 27, LEFT_ALT}, NOTHING},
      {"Ins", {0x2D, 0, 0}, Named(NamedKey::kInsert)},
      {"Del", {0x2E, 0, 0}, Named(NamedKey::kDelete)},
      {"Ctrl-Del", {0x2E, 0, LEFT_CTRL}, Named(NamedKey::kDelete, KEY_CTRL)},
      {"Left", {0x25, 0, 0}, Named(NamedKey::kLeft)},
      {"Right", {0x27, 0, 0}, Named(NamedKey::kRight)},
      {"Up", {0x26, 0, 0}, Named(NamedKey::kUp)},
      {"Down", {0x28, 0, 0}, Named(NamedKey::kDown)},
      {"Home", {0x24, 0, 0}, Named(NamedKey::kHome)},
      {"End", {0x23, 0, 0}, Named(NamedKey::kEnd)},
      {"PgUp", {0x21, 0, 0}, Named(NamedKey::kPageUp)},
      {"PgDn", {0x22, 0, 0}, Named(NamedKey::kPageDown)},
      {"Shift-Home", {0x24, 0, SHIFT}, Named(NamedKey::kHome, KEY_SHIFT)},
      {"Ctrl-Left", {0x25, 0, LEFT_CTRL}, Named(NamedKey::kLeft, KEY_CTRL)},
      {"Ctrl-Right", {0x27, 0, RIGHT_CTRL}, Named(NamedKey::kRight, KEY_CTRL)},
      {"Ctrl-End", {0x23, 0, LEFT_CTRL}, Named(NamedKey::kEnd, KEY_CTRL)},
      {"Ctrl-Home", {0x24, 0, LEFT_CTRL}, Named(NamedKey::kHome, KEY_CTRL)},
      {"Ctrl-PgUp", {0x21, 0, LEFT_CTRL}, Named(NamedKey::kPageUp, KEY_CTRL)},
      {"Ctrl-PgDn", {0x22, 0, LEFT_CTRL}, Named(NamedKey::kPageDown, KEY_CTRL)},
      {"Alt-Up", {0x26, 0, LEFT_ALT}, Named(NamedKey::kUp, KEY_ALT)},
      {"keypad 5", {0x0C, 0, 0}, Named(NamedKey::kKeypadCenter)},
      {"F1", {0x70, 0, 0}, Named(NamedKey::kF1)},
      {"F4", {0x73, 0, 0}, Named(NamedKey::kF4)},
      {"F5", {0x74, 0, 0}, Named(NamedKey::kF5)},
      {"F10", {0x79, 0, 0}, Named(NamedKey::kF10)},
      {"F12", {0x7B, 0, 0}, Named(NamedKey::kF12)},
      {"Shift-F1", {0x70, 0, SHIFT}, Named(NamedKey::kF1, KEY_SHIFT)},
      {"Ctrl-F5", {0x74, 0, LEFT_CTRL}, Named(NamedKey::kF5, KEY_CTRL)},
      {"Alt-F11", {0x7A, 0, LEFT_ALT}, Named(NamedKey::kF11, KEY_ALT)},
      {"Ctrl-Shift-F12", {0x7B, 0, LEFT_CTRL | SHIFT}, Named(NamedKey::kF12, KEY_CTRL | KEY_SHIFT)},
      {"Ctrl-PrtSc", {0x2C, 0, LEFT_CTRL}, ByteKey(7)},
  };
  ExpectWithAndWithoutCharacter(cases);
}

// Letter and digit keys with Ctrl or Alt are known by their key code too,
// when a console leaves the character 0.
TEST(ConsoleKeyBytes, ControlAndAltKeysWithOrWithoutTheirCharacter) {
  const Case cases[] = {
      {"Ctrl-C", {0x43, 3, LEFT_CTRL}, ByteKey(3)},
      {"Ctrl-T", {0x54, 20, RIGHT_CTRL}, ByteKey(20)},
      {"Ctrl-U", {0x55, 21, LEFT_CTRL}, ByteKey(21)},
      {"Ctrl-B", {0x42, 2, LEFT_CTRL}, ByteKey(2)},
      {"Ctrl-H", {0x48, 8, LEFT_CTRL}, Named(NamedKey::kBackspace)},
      {"Ctrl-M", {0x4D, 13, LEFT_CTRL}, ByteKey('\r')},
      {"Alt-x", {0x58, u'x', LEFT_ALT}, ByteKey('x', KEY_ALT)},
      {"Alt-Shift-X", {0x58, u'X', LEFT_ALT | SHIFT}, ByteKey('X', KEY_ALT)},
      {"Alt-7", {0x37, u'7', LEFT_ALT}, ByteKey('7', KEY_ALT)},
  };
  ExpectWithAndWithoutCharacter(cases);
}

TEST(ConsoleKeyBytes, TypedCharactersByTheirCharacter) {
  const Case cases[] = {
      {"a letter", {0x41, u'a', 0}, ByteKey('a')},
      {"a shifted letter", {0x41, u'A', SHIFT}, ByteKey('A')},
      {"a digit from the keypad", {0x67, u'7', 0}, ByteKey('7')},
      {"Ctrl-[ gives the code of Esc", {0xDB, 27, LEFT_CTRL}, ERASE},
      {"Ctrl-2", {0x32, 0, LEFT_CTRL}, ByteKey(0)},
      {"Alt-=", {0xBB, u'=', LEFT_ALT}, ByteKey('=', KEY_ALT)},
      {"AltGr types its character", {0x51, u'@', RIGHT_ALT | LEFT_CTRL}, ByteKey('@')},
      {"Ctrl-Alt with a letter and no character", {0x51, 0, RIGHT_ALT | LEFT_CTRL}, NOTHING},
      {"code page 437 graphic", {0xDE, u'\u00e4', 0}, ByteKey(0x84)},
      {"a key without a character", {0x5D, 0, 0}, NOTHING},
      {"a character outside the code page", {0x41, u'\u4e00', 0}, NOTHING},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyOf(c.event, c.what), c.key) << c.what;
}

// Keys taken from the console together are read one after the other: Esc
// stays Esc with a key right behind it.
TEST(ConsoleKeyBytes, KeysTakenTogetherStayApart) {
  const std::string bytes = TerminalBytesOf({0x1B, 0, 0}) + TerminalBytesOf({0x41, u'a', 0}) +
                            TerminalBytesOf({0x24, 0, 0}) + TerminalBytesOf({0x41, u'a', 0});
  EXPECT_EQ(DecodeKeys(bytes),
            (std::vector<Key>{ERASE, ByteKey('a'), Named(NamedKey::kHome), ByteKey('a')}));
}

// The bytes themselves are compared, since these events must send nothing at all, not even
// something that decodes as kIgnored. Character 0 with left Ctrl is also what Ctrl-2 carries
// above, so only the key code tells them apart. A failure prints the code in decimal: 0x5B shows
// as 91.
TEST(ConsoleKeyBytes, ModifiersAloneAndCtrlBreakAreNoKeys) {
  // Shift, Ctrl, Alt, Caps Lock, Num Lock, left Windows key, Ctrl-Break.
  for (const std::uint16_t key : {0x10, 0x11, 0x12, 0x14, 0x90, 0x5B, 0x03})
    EXPECT_EQ(TerminalBytesOf({key, 0, LEFT_CTRL}), "") << key;
}

}  // namespace
