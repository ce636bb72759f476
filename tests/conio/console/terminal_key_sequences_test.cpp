/*
 * Feeds byte strings to the key decoder and compares the keys that come back, modifiers included.
 * Most of the checks are tables: a row pairs one complete sequence with the one key it must give,
 * and a shared helper decodes the row on its own, so no row depends on the one before. The tables
 * are split by the state the terminal is in: keypad transmit mode, application keypad, normal
 * mode, st's own normal-mode keys, and an Alt prefix. The last test leaves the tables, because
 * there one input gives several keys or is swallowed, and the whole list of keys has to be
 * compared in order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "conio/console/keys.h"
#include "tests/support/decode_keys.h"

// The editing keys of the terminals users run, in both keypad modes, each
// sequence with where it comes from. With keypad transmit mode on (smkx), a
// terminal sends what its terminfo entry says: `infocmp -1 -x <entry>` of
// ncurses-base and ncurses-term gives xterm, linux, rxvt, rxvt-unicode, st,
// screen, tmux, kitty, alacritty, vte and konsole; foot's entry is its own
// (foot.info in its sources, not in ncurses-term). Terminfo says nothing of
// keypad transmit mode off, which is the mode kavlorn runs in; there a
// terminal's documented key table and what it sent under Xvfb (xdotool to
// st 0.9, xterm and urxvt 9.30) are the source.
namespace {

using conio::ByteKey;
using conio::Key;
using conio::KEY_ALT;
using conio::KEY_CTRL;
using conio::KEY_SHIFT;
using conio::Named;
using conio::NamedKey;
using kavlorn_test::DecodeKeys;

// One row of a table, filled by position: the bytes, the key, then the source. Its pointers refer
// to string literals, which live as long as the program, so rows can be copied into a vector
// freely. The same bytes may stand in several tables when several terminals or modes send them;
// ESC [ D is in two, for instance. Such rows must name the same key, since the decoder is handed
// nothing but the bytes and cannot be told which terminal sent them.
struct Sequence {
  // A C string, so a sequence with a NUL in it cannot be written as a row. In a literal, \x takes
  // every hex digit that follows: "\x1b[3~" is sound because '[' ends the escape, but a digit or a
  // letter from a to f straight after \x1b would become part of the number.
  const char* bytes;
  // The key with its exact modifiers. A row without modifiers therefore also checks that the
  // decoder adds none.
  Key key;
  // Not compared with anything; it is printed when the row fails. Entries are separated by
  // semicolons, and text marked Xvfb or naming a key tells of observed input, not of a terminfo
  // capability.
  const char* source;
};

// Decodes each row separately and compares the complete result with a list of one key. That
// catches more than a wrong key: a sequence cut short, whose last bytes come out as keys of their
// own, gives a longer list and fails too.
void ExpectEach(const std::vector<Sequence>& sequences) {
  // EXPECT_EQ does not stop the loop, so one run reports every row that fails. The failures all
  // carry this loop's location, which is why the source text is streamed into the message: it is
  // what tells the rows apart.
  for (const Sequence& sequence : sequences)
    EXPECT_EQ(DecodeKeys(sequence.bytes), std::vector<Key>{sequence.key}) << sequence.source;
}

// Capability and the entries that have it, "cap entry entry; cap entry".
TEST(TerminalKeySequences, KeypadTransmitModeAsTerminfoGivesIt) {
  // Two ways of writing modifiers meet here. In the xterm form the number after the semicolon is 1
  // plus Shift 1, Alt 2 and Ctrl 4: in ESC [ 3 ; 6 ~ the 6 is 1 + 1 + 4, so Ctrl-Shift with
  // Delete. In the rxvt form the last byte tells: $ is Shift, ^ is Ctrl and @ is both, so ESC [ 3
  // @ is the same key. With rxvt's arrows the letter's case matters: ESC [ a is Shift-Up, ESC O a
  // is Ctrl-Up, while ESC [ A and ESC O A are plain Up. Home is both 1 and 7, End both 4 and 8.
  ExpectEach({
      {"\x1b[3;2~", Named(NamedKey::kDelete, KEY_SHIFT),
       "kDC xterm st tmux kitty alacritty vte konsole foot; kdl1 st"},
      {"\x1b[1;2F", Named(NamedKey::kEnd, KEY_SHIFT),
       "kEND xterm st tmux kitty alacritty vte konsole foot; kel st"},
      {"\x1b[1;2H", Named(NamedKey::kHome, KEY_SHIFT),
       "kHOM xterm st tmux kitty alacritty vte konsole foot"},
      {"\x1b[2;2~", Named(NamedKey::kInsert, KEY_SHIFT),
       "kIC xterm st tmux kitty alacritty vte konsole foot; krmir st"},
      {"\x1b[1;2D", Named(NamedKey::kLeft, KEY_SHIFT),
       "kLFT xterm st tmux kitty alacritty vte konsole foot"},
      {"\x1b[6;2~", Named(NamedKey::kPageDown, KEY_SHIFT),
       "kNXT xterm st tmux kitty alacritty vte konsole foot"},
      {"\x1b[5;2~", Named(NamedKey::kPageUp, KEY_SHIFT),
       "kPRV xterm st tmux kitty alacritty vte konsole foot"},
      {"\x1b[1;2C", Named(NamedKey::kRight, KEY_SHIFT),
       "kRIT xterm st tmux kitty alacritty vte konsole foot"},
      {"\x1bOE", Named(NamedKey::kKeypadCenter), "kbeg xterm kitty; kp5 xterm; kb2 alacritty foot"},
      {"\x7f", Named(NamedKey::kBackspace),
       "kbs xterm linux rxvt rxvt-unicode st screen tmux kitty alacritty vte konsole foot"},
      {"\x1b[Z", Named(NamedKey::kBackTab),
       "kcbt xterm rxvt rxvt-unicode screen tmux kitty alacritty vte konsole foot; kcbt2 linux"},
      {"\x1b[3~", Named(NamedKey::kDelete),
       "kdch1 xterm linux rxvt rxvt-unicode st screen tmux kitty alacritty vte konsole foot"},
      {"\x1bOF", Named(NamedKey::kEnd), "kend xterm kitty alacritty vte konsole foot"},
      {"\x1bOM", ByteKey('\r'), "kent xterm rxvt rxvt-unicode alacritty vte foot"},
      {"\x1bOH", Named(NamedKey::kHome), "khome xterm kitty alacritty vte konsole foot"},
      {"\x1b[2~", Named(NamedKey::kInsert),
       "kich1 xterm linux rxvt rxvt-unicode st screen tmux kitty alacritty vte konsole foot"},
      {"\x1b[1;2B", Named(NamedKey::kDown, KEY_SHIFT),
       "kind xterm st tmux kitty alacritty vte konsole foot; kDN xterm tmux kitty alacritty vte "
       "konsole"},
      {"\x1b[6~", Named(NamedKey::kPageDown),
       "knp xterm linux rxvt rxvt-unicode st screen tmux kitty alacritty vte konsole foot"},
      {"\x1b[5~", Named(NamedKey::kPageUp),
       "kpp xterm linux rxvt rxvt-unicode st screen tmux kitty alacritty vte konsole foot"},
      {"\x1b[1;2A", Named(NamedKey::kUp, KEY_SHIFT),
       "kri xterm st tmux kitty alacritty vte konsole foot; kUP xterm tmux kitty alacritty vte "
       "konsole"},
      {"\x1b[3;3~", Named(NamedKey::kDelete, KEY_ALT),
       "kDC3 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[3;4~", Named(NamedKey::kDelete, KEY_SHIFT | KEY_ALT),
       "kDC4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[3;5~", Named(NamedKey::kDelete, KEY_CTRL),
       "kDC5 xterm tmux kitty alacritty vte konsole; kclr st"},
      {"\x1b[3;6~", Named(NamedKey::kDelete, KEY_CTRL | KEY_SHIFT),
       "kDC6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[3;7~", Named(NamedKey::kDelete, KEY_CTRL | KEY_ALT),
       "kDC7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;3B", Named(NamedKey::kDown, KEY_ALT),
       "kDN3 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[1;4B", Named(NamedKey::kDown, KEY_SHIFT | KEY_ALT),
       "kDN4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;5B", Named(NamedKey::kDown, KEY_CTRL),
       "kDN5 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[1;6B", Named(NamedKey::kDown, KEY_CTRL | KEY_SHIFT),
       "kDN6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;7B", Named(NamedKey::kDown, KEY_CTRL | KEY_ALT),
       "kDN7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;3F", Named(NamedKey::kEnd, KEY_ALT), "kEND3 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;4F", Named(NamedKey::kEnd, KEY_SHIFT | KEY_ALT),
       "kEND4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;5F", Named(NamedKey::kEnd, KEY_CTRL),
       "kEND5 xterm tmux kitty alacritty vte konsole; ked st"},
      {"\x1b[1;6F", Named(NamedKey::kEnd, KEY_CTRL | KEY_SHIFT),
       "kEND6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;7F", Named(NamedKey::kEnd, KEY_CTRL | KEY_ALT),
       "kEND7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;3H", Named(NamedKey::kHome, KEY_ALT),
       "kHOM3 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;4H", Named(NamedKey::kHome, KEY_SHIFT | KEY_ALT),
       "kHOM4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;5H", Named(NamedKey::kHome, KEY_CTRL),
       "kHOM5 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;6H", Named(NamedKey::kHome, KEY_CTRL | KEY_SHIFT),
       "kHOM6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;7H", Named(NamedKey::kHome, KEY_CTRL | KEY_ALT),
       "kHOM7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[2;3~", Named(NamedKey::kInsert, KEY_ALT),
       "kIC3 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[2;4~", Named(NamedKey::kInsert, KEY_SHIFT | KEY_ALT),
       "kIC4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[2;5~", Named(NamedKey::kInsert, KEY_CTRL),
       "kIC5 xterm tmux kitty alacritty vte konsole; kil1 st"},
      {"\x1b[2;6~", Named(NamedKey::kInsert, KEY_CTRL | KEY_SHIFT),
       "kIC6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[2;7~", Named(NamedKey::kInsert, KEY_CTRL | KEY_ALT),
       "kIC7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;3D", Named(NamedKey::kLeft, KEY_ALT),
       "kLFT3 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[1;4D", Named(NamedKey::kLeft, KEY_SHIFT | KEY_ALT),
       "kLFT4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;5D", Named(NamedKey::kLeft, KEY_CTRL),
       "kLFT5 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[1;6D", Named(NamedKey::kLeft, KEY_CTRL | KEY_SHIFT),
       "kLFT6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;7D", Named(NamedKey::kLeft, KEY_CTRL | KEY_ALT),
       "kLFT7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[6;3~", Named(NamedKey::kPageDown, KEY_ALT),
       "kNXT3 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[6;4~", Named(NamedKey::kPageDown, KEY_SHIFT | KEY_ALT),
       "kNXT4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[6;5~", Named(NamedKey::kPageDown, KEY_CTRL),
       "kNXT5 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[6;6~", Named(NamedKey::kPageDown, KEY_CTRL | KEY_SHIFT),
       "kNXT6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[6;7~", Named(NamedKey::kPageDown, KEY_CTRL | KEY_ALT),
       "kNXT7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[5;3~", Named(NamedKey::kPageUp, KEY_ALT),
       "kPRV3 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[5;4~", Named(NamedKey::kPageUp, KEY_SHIFT | KEY_ALT),
       "kPRV4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[5;5~", Named(NamedKey::kPageUp, KEY_CTRL),
       "kPRV5 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[5;6~", Named(NamedKey::kPageUp, KEY_CTRL | KEY_SHIFT),
       "kPRV6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[5;7~", Named(NamedKey::kPageUp, KEY_CTRL | KEY_ALT),
       "kPRV7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;3C", Named(NamedKey::kRight, KEY_ALT),
       "kRIT3 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[1;4C", Named(NamedKey::kRight, KEY_SHIFT | KEY_ALT),
       "kRIT4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;5C", Named(NamedKey::kRight, KEY_CTRL),
       "kRIT5 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[1;6C", Named(NamedKey::kRight, KEY_CTRL | KEY_SHIFT),
       "kRIT6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;7C", Named(NamedKey::kRight, KEY_CTRL | KEY_ALT),
       "kRIT7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;3A", Named(NamedKey::kUp, KEY_ALT),
       "kUP3 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[1;4A", Named(NamedKey::kUp, KEY_SHIFT | KEY_ALT),
       "kUP4 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;5A", Named(NamedKey::kUp, KEY_CTRL),
       "kUP5 xterm st tmux kitty alacritty vte konsole"},
      {"\x1b[1;6A", Named(NamedKey::kUp, KEY_CTRL | KEY_SHIFT),
       "kUP6 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[1;7A", Named(NamedKey::kUp, KEY_CTRL | KEY_ALT),
       "kUP7 xterm tmux kitty alacritty vte konsole"},
      {"\x1b[G", Named(NamedKey::kKeypadCenter), "kb2 linux"},
      {"\x1b\t", Named(NamedKey::kBackTab), "kcbt linux"},
      {"\x1b[D", Named(NamedKey::kLeft), "kcub1 linux rxvt rxvt-unicode"},
      {"\x1b[B", Named(NamedKey::kDown), "kcud1 linux rxvt rxvt-unicode"},
      {"\x1b[C", Named(NamedKey::kRight), "kcuf1 linux rxvt rxvt-unicode"},
      {"\x1b[A", Named(NamedKey::kUp), "kcuu1 linux rxvt rxvt-unicode"},
      {"\x1b[4~", Named(NamedKey::kEnd), "kend linux st screen tmux; kslt rxvt rxvt-unicode vte"},
      {"\x1b[1~", Named(NamedKey::kHome), "khome linux st screen tmux; kfnd rxvt rxvt-unicode vte"},
      {"\x1b[3$", Named(NamedKey::kDelete, KEY_SHIFT), "kDC rxvt rxvt-unicode"},
      {"\x1b[8$", Named(NamedKey::kEnd, KEY_SHIFT), "kEND rxvt rxvt-unicode"},
      {"\x1b[7$", Named(NamedKey::kHome, KEY_SHIFT), "kHOM rxvt rxvt-unicode"},
      {"\x1b[d", Named(NamedKey::kLeft, KEY_SHIFT), "kLFT rxvt rxvt-unicode"},
      {"\x1b[6$", Named(NamedKey::kPageDown, KEY_SHIFT), "kNXT rxvt rxvt-unicode"},
      {"\x1b[5$", Named(NamedKey::kPageUp, KEY_SHIFT), "kPRV rxvt rxvt-unicode"},
      {"\x1b[c", Named(NamedKey::kRight, KEY_SHIFT), "kRIT rxvt rxvt-unicode"},
      {"\x1b[8^", Named(NamedKey::kEnd, KEY_CTRL), "kel rxvt rxvt-unicode; kEND5 rxvt-unicode"},
      {"\x1b[8~", Named(NamedKey::kEnd), "kend rxvt rxvt-unicode"},
      {"\x1b[7~", Named(NamedKey::kHome), "khome rxvt rxvt-unicode"},
      {"\x1b[b", Named(NamedKey::kDown, KEY_SHIFT), "kDN rxvt rxvt-unicode"},
      {"\x1bOb", Named(NamedKey::kDown, KEY_CTRL), "kDN5 rxvt rxvt-unicode"},
      {"\x1bOd", Named(NamedKey::kLeft, KEY_CTRL), "kLFT5 rxvt rxvt-unicode"},
      {"\x1bOc", Named(NamedKey::kRight, KEY_CTRL), "kRIT5 rxvt rxvt-unicode"},
      {"\x1b[a", Named(NamedKey::kUp, KEY_SHIFT), "kUP rxvt rxvt-unicode"},
      {"\x1bOa", Named(NamedKey::kUp, KEY_CTRL), "kUP5 rxvt rxvt-unicode"},
      {"\x1b[1$", Named(NamedKey::kHome, KEY_SHIFT), "kFND rxvt-unicode"},
      {"\x1b[2$", Named(NamedKey::kInsert, KEY_SHIFT), "kIC rxvt-unicode"},
      {"\x1b[3^", Named(NamedKey::kDelete, KEY_CTRL), "kDC5 rxvt-unicode"},
      {"\x1b[3@", Named(NamedKey::kDelete, KEY_CTRL | KEY_SHIFT), "kDC6 rxvt-unicode"},
      {"\x1b[8@", Named(NamedKey::kEnd, KEY_CTRL | KEY_SHIFT), "kEND6 rxvt-unicode"},
      {"\x1b[1^", Named(NamedKey::kHome, KEY_CTRL), "kFND5 rxvt-unicode"},
      {"\x1b[1@", Named(NamedKey::kHome, KEY_CTRL | KEY_SHIFT), "kFND6 rxvt-unicode"},
      {"\x1b[7^", Named(NamedKey::kHome, KEY_CTRL), "kHOM5 rxvt-unicode"},
      {"\x1b[7@", Named(NamedKey::kHome, KEY_CTRL | KEY_SHIFT), "kHOM6 rxvt-unicode"},
      {"\x1b[2^", Named(NamedKey::kInsert, KEY_CTRL), "kIC5 rxvt-unicode"},
      {"\x1b[2@", Named(NamedKey::kInsert, KEY_CTRL | KEY_SHIFT), "kIC6 rxvt-unicode"},
      {"\x1b[6^", Named(NamedKey::kPageDown, KEY_CTRL), "kNXT5 rxvt-unicode"},
      {"\x1b[6@", Named(NamedKey::kPageDown, KEY_CTRL | KEY_SHIFT), "kNXT6 rxvt-unicode"},
      {"\x1b[5^", Named(NamedKey::kPageUp, KEY_CTRL), "kPRV5 rxvt-unicode"},
      {"\x1b[5@", Named(NamedKey::kPageUp, KEY_CTRL | KEY_SHIFT), "kPRV6 rxvt-unicode"},
      {"\x1b[1;2E", Named(NamedKey::kKeypadCenter, KEY_SHIFT), "kBEG kitty"},
      {"\x1b[E", Named(NamedKey::kKeypadCenter), "kb2 vte"},
      // rxvt gives Ctrl-Shift with an arrow (kLFT6 and the rest) the bytes
      // of the arrow in application cursor mode; the arrow it is.
      {"\x1bOD", Named(NamedKey::kLeft),
       "kcub1 xterm st screen tmux kitty alacritty vte konsole foot; kLFT6 rxvt"},
      {"\x1bOB", Named(NamedKey::kDown),
       "kcud1 xterm st screen tmux kitty alacritty vte konsole foot; kDN6 rxvt"},
      {"\x1bOC", Named(NamedKey::kRight),
       "kcuf1 xterm st screen tmux kitty alacritty vte konsole foot; kRIT6 rxvt"},
      {"\x1bOA", Named(NamedKey::kUp),
       "kcuu1 xterm st screen tmux kitty alacritty vte konsole foot; kUP6 rxvt"},
  });
}

// The keypad in application mode sends ESC O and a letter for each key.
// xterm sends them for the digits only (its keypad's Home, Delete and the
// rest still send their cursor sequences), so they are the characters; in
// st and urxvt the same bytes come from the keypad's editing keys too, and
// there they type the digit as well: the terminal does not tell which.
TEST(TerminalKeySequences, ApplicationKeypadSendsItsCharacters) {
  // The letter is the character's code plus 64: 'u' is 0x75 and gives 0x35, '5'; 'n' is 0x6E and
  // gives 0x2E, the dot. ESC O M in the table above fits the same pattern, 0x4D giving 0x0D, the
  // carriage return. The rule does not hold for every letter after ESC O: A to D are arrows, a to
  // d are rxvt's Ctrl-arrows, and E, F and H are the keypad's centre, End and Home. The expected
  // keys are plain byte keys, so a typed digit and a keypad digit come out equal.
  ExpectEach({
      {"\x1bOu", ByteKey('5'), "kb2 xterm rxvt rxvt-unicode st"},
      {"\x1bOw", ByteKey('7'), "ka1 xterm rxvt rxvt-unicode; KP_Home in urxvt (Xvfb)"},
      {"\x1bOy", ByteKey('9'), "ka3 xterm rxvt rxvt-unicode; KP_Prior in urxvt (Xvfb)"},
      {"\x1bOq", ByteKey('1'), "kc1 xterm rxvt rxvt-unicode; KP_End in urxvt (Xvfb)"},
      {"\x1bOs", ByteKey('3'), "kc3 xterm rxvt rxvt-unicode"},
      {"\x1bOx", ByteKey('8'), "ka2 xterm rxvt; KP_Up in st and urxvt (Xvfb)"},
      {"\x1bOt", ByteKey('4'), "kb1 xterm rxvt; KP_Left in st and urxvt (Xvfb)"},
      {"\x1bOv", ByteKey('6'), "kb3 xterm rxvt; KP_Right in st and urxvt (Xvfb)"},
      {"\x1bOr", ByteKey('2'), "kc2 xterm rxvt"},
      {"\x1bOp", ByteKey('0'), "kpZRO xterm; KP_Insert in urxvt (Xvfb)"},
      {"\x1bOn", ByteKey('.'), "kpDOT xterm; KP_Delete in urxvt (Xvfb)"},
  });
}

// Keypad transmit mode off: the cursor keys, Home and End as CSI and the
// letter where DECCKM set gives SS3 (the kcub1, khome and kend above).
TEST(TerminalKeySequences, NormalModeOfXtermAndItsKin) {
  // The keys expected here equal those of the ESC O forms, so code that receives a key cannot tell
  // which mode the terminal was in. ESC [ H and ESC [ F are the two sequences that the transmit
  // mode table lacks; the other rows repeat bytes from it, with what sends them in this mode.
  ExpectEach({
      {"\x1b[D", Named(NamedKey::kLeft),
       "Left, KP_Left in xterm, st, urxvt (Xvfb); kcub1 linux rxvt"},
      {"\x1b[C", Named(NamedKey::kRight),
       "Right, KP_Right in xterm, st, urxvt (Xvfb); kcuf1 linux"},
      {"\x1b[A", Named(NamedKey::kUp), "Up in xterm, st, urxvt (Xvfb); kcuu1 linux rxvt"},
      {"\x1b[B", Named(NamedKey::kDown), "Down in xterm, st, urxvt (Xvfb); kcud1 linux rxvt"},
      {"\x1b[H", Named(NamedKey::kHome), "Home, KP_Home in xterm and st (Xvfb)"},
      {"\x1b[F", Named(NamedKey::kEnd), "End, KP_End in xterm (Xvfb)"},
      {"\x1b[E", Named(NamedKey::kKeypadCenter), "KP_Begin in xterm and st (Xvfb); kb2 vte"},
      {"\x1bOE", Named(NamedKey::kKeypadCenter), "KP_Begin in xterm, application keypad (Xvfb)"},
      {"\x1bOM", ByteKey('\r'), "KP_Enter in xterm and urxvt, application keypad (Xvfb)"},
  });
}

// st with keypad transmit mode off (its config.def.h key table, the rows
// of appkey -1; each sent so under Xvfb but Shift-Insert, which st keeps
// for pasting). The keypad's Delete and Insert send the same.
TEST(TerminalKeySequences, StWithKeypadTransmitOff) {
  // Neither the number nor the last byte is enough alone here. With the number 4, h is Insert, l
  // is Shift-Insert and ~ is End; with the letter J, no number is Ctrl-End and 2 is Shift-Home; K
  // is Shift-End and 2K is Shift-Delete. The modifier belongs to the whole sequence and cannot be
  // worked out from a parameter as in the xterm form. ESC [ M also begins a mouse report, so it is
  // Ctrl-Delete when the input ends right after it.
  ExpectEach({
      {"\x1b[P", Named(NamedKey::kDelete), "Delete, KP_Delete"},
      {"\x1b[4h", Named(NamedKey::kInsert), "Insert, KP_Insert"},
      {"\x1b[J", Named(NamedKey::kEnd, KEY_CTRL), "Ctrl-End, Ctrl-KP_End"},
      {"\x1b[K", Named(NamedKey::kEnd, KEY_SHIFT), "Shift-End"},
      {"\x1b[2J", Named(NamedKey::kHome, KEY_SHIFT), "Shift-Home"},
      {"\x1b[2K", Named(NamedKey::kDelete, KEY_SHIFT), "Shift-Delete"},
      {"\x1b[L", Named(NamedKey::kInsert, KEY_CTRL), "Ctrl-Insert"},
      {"\x1b[4l", Named(NamedKey::kInsert, KEY_SHIFT), "Shift-Insert"},
      {"\x1b[M", Named(NamedKey::kDelete, KEY_CTRL), "Ctrl-Delete, nothing after it"},
      {"\x1b[4~", Named(NamedKey::kEnd), "End, KP_End"},
      {"\x1b[H", Named(NamedKey::kHome), "Home and Ctrl-Home alike"},
  });
}

// Keys with Alt as a prefix, and the Linux console's Shift-Tab.
TEST(TerminalKeySequences, AltAsAnEscapeBeforeTheKeysSequence) {
  // The first ESC adds Alt to the key that the rest would give by itself: ESC [ D is Left, so ESC
  // ESC [ D is Alt-Left, one key and not Esc followed by Left. The tab row is the exception to
  // reading ESC as Alt: ESC and a tab is Shift-Tab, with no Alt in the result, because the Linux
  // console sends that key so.
  ExpectEach({
      {"\x1b\x1b[D", Named(NamedKey::kLeft, KEY_ALT), "Alt-Left in urxvt (Xvfb)"},
      {"\x1b\x1bOD", Named(NamedKey::kLeft, KEY_ALT),
       "Alt-Left in urxvt, application cursor keys (Xvfb)"},
      {"\x1b\x1b[14~", Named(NamedKey::kF4, KEY_ALT), "Alt-F4 in urxvt (Xvfb)"},
      {"\x1b\x1b[3~", Named(NamedKey::kDelete, KEY_ALT), "Alt-Delete in urxvt"},
      {"\x1b\t", Named(NamedKey::kBackTab), "kcbt linux"},
  });
}

// An ESC before an ESC that begins no sequence was the Esc key, and so is
// each of two that nothing follows; a mouse report's three bytes after
// ESC [ M are still one report.
TEST(TerminalKeySequences, EscapeKeysAroundThem) {
  // 27 is 0x1B, the byte that also begins every sequence. As a key of its own it carries no
  // modifier.
  const Key esc = ByteKey(27);
  // Not Alt-Esc: with nothing after them, both bytes are keys. The parentheses round the expected
  // list are needed, since the preprocessor would take the comma inside the braces for one between
  // macro arguments.
  EXPECT_EQ(DecodeKeys("\x1b\x1b"), (std::vector<Key>{esc, esc}));
  // The second ESC goes with the x as Alt-x, which is no sequence that a further Alt could be
  // added to, so the first ESC stands alone.
  EXPECT_EQ(DecodeKeys("\x1b\x1bx"), (std::vector<Key>{esc, ByteKey('x', KEY_ALT)}));
  // Only the ESC directly before the sequence becomes Alt. The three split as Esc, then the Alt
  // prefix, then the start of ESC [ A.
  EXPECT_EQ(DecodeKeys("\x1b\x1b\x1b[A"), (std::vector<Key>{esc, Named(NamedKey::kUp, KEY_ALT)}));
  // The input ends before ESC [ becomes a sequence, so those two bytes fall back to Alt with the
  // character '[', and the first ESC is the Esc key as it is before x.
  EXPECT_EQ(DecodeKeys("\x1b\x1b["), (std::vector<Key>{esc, ByteKey('[', KEY_ALT)}));
  // ESC ] up to the BEL (0x07) is a command string, not a key, and comes out as a single ignored
  // key. An ESC before it is therefore the Esc key and not Alt. The z shows that the BEL ends the
  // string and that reading goes on right after it.
  EXPECT_EQ(DecodeKeys("\x1b\x1b]0;t\x07z"),
            (std::vector<Key>{esc, Named(NamedKey::kIgnored), ByteKey('z')}));
  // The space and the two exclamation marks are the report's three bytes. They must not come out
  // as typed characters, and the z after them must.
  EXPECT_EQ(DecodeKeys("\x1b[M !!z"), (std::vector<Key>{Named(NamedKey::kIgnored), ByteKey('z')}));
  // A single byte after ESC [ M is enough to make it a report and not st's Ctrl-Delete. The report
  // is cut short here, and the z is swallowed as part of it: one ignored key, no z.
  EXPECT_EQ(DecodeKeys("\x1b[Mz"), (std::vector<Key>{Named(NamedKey::kIgnored)}));
}

}  // namespace
