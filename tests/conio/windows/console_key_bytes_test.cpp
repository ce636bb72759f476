// Windows console keys reach the line editor as the keys a terminal gives:
// each event's bytes, decoded, are the key of the editing-key table.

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

// Bits of the control-key state in a Windows console key event. They combine with OR: AltGr
// arrives as right Alt with left Ctrl, 0x01 | 0x08 = 0x09.
constexpr std::uint32_t LEFT_ALT = 0x02;
constexpr std::uint32_t RIGHT_ALT = 0x01;
constexpr std::uint32_t LEFT_CTRL = 0x08;
constexpr std::uint32_t SHIFT = 0x10;

using kavlorn_test::DecodeKeys;

// One row of the table. The event's braces give the virtual-key code, the UTF-16 character (0 when
// the key types none) and the modifier bits, in that order.
struct Case {
  const char* what;
  ConsoleKey event;
  Key key;
};

// Each event goes through TerminalBytesOf and the bytes back through DecodeKeys, so a row fixes
// the key that results and not the byte sequence that carries it.
TEST(ConsoleKeyBytes, EveryEditingKeyDecodesAsTheTerminalsKey) {
  // Character 0 alone does not decide the outcome: Ctrl-2 is byte 0, Left is a named key, and 0x5D
  // is kIgnored. Nor do the modifier bits alone: 0x02 with 'x' keeps KEY_ALT, while 0x09 with '@'
  // gives a plain '@'. Characters are expected in code page 437, so U+00E4 becomes 0x84, and
  // U+4E00, which has no place there, is ignored.
  const Case cases[] = {
      {"Enter", {0x0D, u'\r', 0}, ByteKey('\r')},
      {"Ctrl-Enter", {0x0D, u'\n', LEFT_CTRL}, ByteKey('\n')},
      {"Backspace", {0x08, 8, 0}, Named(NamedKey::kBackspace)},
      {"Tab", {0x09, u'\t', 0}, ByteKey('\t')},
      {"Shift-Tab", {0x09, u'\t', SHIFT}, Named(NamedKey::kBackTab)},
      {"Esc", {0x1B, 27, 0}, ByteKey(27)},
      {"Ins", {0x2D, 0, 0}, Named(NamedKey::kInsert)},
      {"Del", {0x2E, 0, 0}, Named(NamedKey::kDelete)},
      {"Left", {0x25, 0, 0}, Named(NamedKey::kLeft)},
      {"Right", {0x27, 0, 0}, Named(NamedKey::kRight)},
      {"Up", {0x26, 0, 0}, Named(NamedKey::kUp)},
      {"Down", {0x28, 0, 0}, Named(NamedKey::kDown)},
      {"Home", {0x24, 0, 0}, Named(NamedKey::kHome)},
      {"End", {0x23, 0, 0}, Named(NamedKey::kEnd)},
      {"PgUp", {0x21, 0, 0}, Named(NamedKey::kPageUp)},
      {"PgDn", {0x22, 0, 0}, Named(NamedKey::kPageDown)},
      {"Ctrl-Left", {0x25, 0, LEFT_CTRL}, Named(NamedKey::kLeft, KEY_CTRL)},
      {"Ctrl-Right", {0x27, 0, LEFT_CTRL}, Named(NamedKey::kRight, KEY_CTRL)},
      {"Ctrl-End", {0x23, 0, LEFT_CTRL}, Named(NamedKey::kEnd, KEY_CTRL)},
      {"Ctrl-Home", {0x24, 0, LEFT_CTRL}, Named(NamedKey::kHome, KEY_CTRL)},
      {"Ctrl-PgUp", {0x21, 0, LEFT_CTRL}, Named(NamedKey::kPageUp, KEY_CTRL)},
      {"Ctrl-PgDn", {0x22, 0, LEFT_CTRL}, Named(NamedKey::kPageDown, KEY_CTRL)},
      {"keypad 5", {0x0C, 0, 0}, Named(NamedKey::kKeypadCenter)},
      {"F1", {0x70, 0, 0}, Named(NamedKey::kF1)},
      {"F4", {0x73, 0, 0}, Named(NamedKey::kF4)},
      {"F5", {0x74, 0, 0}, Named(NamedKey::kF5)},
      {"F10", {0x79, 0, 0}, Named(NamedKey::kF10)},
      {"F12", {0x7B, 0, 0}, Named(NamedKey::kF12)},
      {"Shift-F1", {0x70, 0, SHIFT}, Named(NamedKey::kF1, KEY_SHIFT)},
      {"Ctrl-F5", {0x74, 0, LEFT_CTRL}, Named(NamedKey::kF5, KEY_CTRL)},
      {"Alt-F11", {0x7A, 0, LEFT_ALT}, Named(NamedKey::kF11, KEY_ALT)},
      {"Ctrl-C", {0x43, 3, LEFT_CTRL}, ByteKey(3)},
      {"Ctrl-T", {0x54, 20, LEFT_CTRL}, ByteKey(20)},
      {"Ctrl-2", {0x32, 0, LEFT_CTRL}, ByteKey(0)},
      {"Ctrl-PrtSc", {0x2C, 0, LEFT_CTRL}, ByteKey(7)},
      {"Alt-x", {0x58, u'x', LEFT_ALT}, ByteKey('x', KEY_ALT)},
      {"Alt-=", {0xBB, u'=', LEFT_ALT}, ByteKey('=', KEY_ALT)},
      {"AltGr types its character", {0x51, u'@', RIGHT_ALT | LEFT_CTRL}, ByteKey('@')},
      {"a letter", {0x41, u'a', 0}, ByteKey('a')},
      {"code page 437 graphic", {0xDE, u'\u00e4', 0}, ByteKey(0x84)},
      {"a key without a character", {0x5D, 0, 0}, Named(NamedKey::kIgnored)},
      {"a character outside the code page", {0x41, u'\u4e00', 0}, Named(NamedKey::kIgnored)},
  };
  for (const Case& c : cases) {
    const std::vector<Key> keys = DecodeKeys(TerminalBytesOf(c.event));
    // Exactly one key must come out, even for an ignored event; a sequence the decoder split up
    // would give more. The assertion ends the test here, since keys[0] may not be read from an
    // empty vector.
    ASSERT_EQ(keys.size(), 1u) << c.what;
    EXPECT_EQ(keys[0], c.key) << c.what;
  }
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
