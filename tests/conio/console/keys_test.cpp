/*
 * Feeds the key decoder raw terminal bytes and compares the keys that come out, in order and
 * number, with what a terminal's user pressed. Most tests are tables of byte strings run through
 * Check and DecodeKeys, where the end of the string also settles whatever is still pending. Two
 * tests drive a KeyDecoder by hand instead, one byte per Feed call, to see the state between
 * bytes. UTF-8 decoding is a switch that is off unless a test passes true, so the same bytes can
 * give different keys.
 */
#include "conio/console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/decode_keys.h"

namespace {

using conio::ByteKey;
using conio::Key;
using conio::KEY_ALT;
using conio::KEY_CTRL;
using conio::KEY_SHIFT;
using conio::Named;
using conio::NamedKey;

// Stands for a sequence that was swallowed but still counts as one key. Expected lists must name
// it, because a sequence that yields IGNORED differs from one broken off, which yields nothing.
constexpr Key IGNORED = Named(NamedKey::kIgnored);

using kavlorn_test::DecodeKeys;

struct Case {
  const char* what;
  // Built from a literal, so the text ends at the first NUL; a case with a zero byte would need an
  // explicit length. A hex escape also takes every hex digit after it, which is why some literals
  // are split in two, such as "\xC3" before "a".
  std::string bytes;
  std::vector<Key> keys;
};

// Compares whole vectors, so a missing, extra or reordered key fails the case. EXPECT_EQ lets the
// remaining cases run, and the label tells which one failed.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(DecodeKeys(c.bytes), c.keys) << c.what;
}

// Bytes 127 and 8 both become the named Backspace key, while the other control codes, Ctrl-C (3)
// among them, pass through as bytes for the caller to interpret.
TEST(KeyDecoder, PlainBytesAndBackspace) {
  Check({
      {"text", "a1 ", {ByteKey('a'), ByteKey('1'), ByteKey(' ')}},
      {"control codes stay bytes",
       "\x03\r\n\t\x14",
       {ByteKey(3), ByteKey('\r'), ByteKey('\n'), ByteKey('\t'), ByteKey(20)}},
      {"Backspace as 127 or 8",
       "\x7f\x08",
       {Named(NamedKey::kBackspace), Named(NamedKey::kBackspace)}},
      {"bytes above 127", "\xe9\xff", {ByteKey(0xE9), ByteKey(0xFF)}},
  });
}

// The same key arrives in several forms: Home is ESC [ H, ESC O H, ESC [ 1 ~ or ESC [ 7 ~, and all
// must give one NamedKey. Shift-Tab is a key of its own, kBackTab, without KEY_SHIFT.
TEST(KeyDecoder, CursorAndEditingKeysOfEachTerminal) {
  Check({
      {"xterm arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {Named(NamedKey::kUp), Named(NamedKey::kDown), Named(NamedKey::kRight),
        Named(NamedKey::kLeft)}},
      {"application cursor mode",
       "\x1bOA\x1bOD\x1bOH\x1bOF",
       {Named(NamedKey::kUp), Named(NamedKey::kLeft), Named(NamedKey::kHome),
        Named(NamedKey::kEnd)}},
      {"xterm Home End", "\x1b[H\x1b[F", {Named(NamedKey::kHome), Named(NamedKey::kEnd)}},
      {"VT220 and Linux console",
       "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
       {Named(NamedKey::kHome), Named(NamedKey::kInsert), Named(NamedKey::kDelete),
        Named(NamedKey::kEnd), Named(NamedKey::kPageUp), Named(NamedKey::kPageDown)}},
      {"rxvt Home End", "\x1b[7~\x1b[8~", {Named(NamedKey::kHome), Named(NamedKey::kEnd)}},
      {"Shift-Tab", "\x1b[Z", {Named(NamedKey::kBackTab)}},
      {"keypad 5",
       "\x1b[E\x1bOE",
       {Named(NamedKey::kKeypadCenter), Named(NamedKey::kKeypadCenter)}},
  });
}

// The numbers before ~ have gaps, so a key can't be found by one subtraction: 15 is F5 but 17 is
// F6, and 26 is Shift-F4 but 28 is Shift-F5.
TEST(KeyDecoder, FunctionKeys) {
  Check({
      {"F1-F4 as SS3",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {Named(NamedKey::kF1), Named(NamedKey::kF2), Named(NamedKey::kF3), Named(NamedKey::kF4)}},
      {"F1-F5 of the Linux console",
       "\x1b[[A\x1b[[E",
       {Named(NamedKey::kF1), Named(NamedKey::kF5)}},
      {"VT220 F1 F5 F6 F10 F11 F12",
       "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       {Named(NamedKey::kF1), Named(NamedKey::kF5), Named(NamedKey::kF6), Named(NamedKey::kF10),
        Named(NamedKey::kF11), Named(NamedKey::kF12)}},
      {"Shift-F3 to Shift-F10 of the Linux console and rxvt",
       "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[34~",
       {Named(NamedKey::kF3, KEY_SHIFT), Named(NamedKey::kF4, KEY_SHIFT),
        Named(NamedKey::kF5, KEY_SHIFT), Named(NamedKey::kF6, KEY_SHIFT),
        Named(NamedKey::kF7, KEY_SHIFT), Named(NamedKey::kF10, KEY_SHIFT)}},
  });
}

// The second parameter is one more than a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 6 gives
// 5, Ctrl with Shift, and 9 gives 8, Meta, which is reported as KEY_ALT. The rxvt forms carry no
// parameter: the modifier lies in the lower-case letter or in a final ^ or $.
TEST(KeyDecoder, ModifiedKeys) {
  Check({
      {"xterm Ctrl-Left Ctrl-Right",
       "\x1b[1;5D\x1b[1;5C",
       {Named(NamedKey::kLeft, KEY_CTRL), Named(NamedKey::kRight, KEY_CTRL)}},
      {"xterm Shift, Alt, Ctrl-Shift",
       "\x1b[1;2A\x1b[1;3B\x1b[1;6H",
       {Named(NamedKey::kUp, KEY_SHIFT), Named(NamedKey::kDown, KEY_ALT),
        Named(NamedKey::kHome, KEY_CTRL | KEY_SHIFT)}},
      {"Ctrl-End, Ctrl-PgUp",
       "\x1b[1;5F\x1b[5;5~",
       {Named(NamedKey::kEnd, KEY_CTRL), Named(NamedKey::kPageUp, KEY_CTRL)}},
      {"modified function keys",
       "\x1b[1;2P\x1b[15;5~\x1b[24;3~",
       {Named(NamedKey::kF1, KEY_SHIFT), Named(NamedKey::kF5, KEY_CTRL),
        Named(NamedKey::kF12, KEY_ALT)}},
      {"Meta counts as Alt", "\x1b[1;9A", {Named(NamedKey::kUp, KEY_ALT)}},
      {"rxvt Shift and Ctrl arrows",
       "\x1b[d\x1bOc",
       {Named(NamedKey::kLeft, KEY_SHIFT), Named(NamedKey::kRight, KEY_CTRL)}},
      {"rxvt Ctrl-Home, Shift-End",
       "\x1b[7^\x1b[8$",
       {Named(NamedKey::kHome, KEY_CTRL), Named(NamedKey::kEnd, KEY_SHIFT)}},
      {"Alt with a key as an ESC prefix",
       "\x1bx\x1b"
       "5\x1b\x7f",
       {ByteKey('x', KEY_ALT), ByteKey('5', KEY_ALT), Named(NamedKey::kBackspace, KEY_ALT)}},
  });
}

// What the end of input makes of a pending sequence depends on how far it got: ESC is byte 27, ESC
// [ is Alt-[, and once a parameter has come the whole is one IGNORED. A sequence broken off by a
// control byte or a new ESC leaves no key, only what the breaking byte starts.
TEST(KeyDecoder, LoneEscapeAndUnknownSequences) {
  std::string huge_parameter = "\x1b[";
  // Three hundred digits are far beyond what an integer holds, so the decoder must bound the
  // number while it goes on consuming. The k after the final ~ shows that it is back to plain
  // bytes.
  huge_parameter.append(300, '9');
  huge_parameter += "~k";
  Check({
      {"a lone ESC when nothing follows", "\x1b", {ByteKey(27)}},
      {"ESC ESC then a sequence: Alt with its key", "\x1b\x1b[A", {Named(NamedKey::kUp, KEY_ALT)}},
      {"ESC [ alone is Alt-[", "\x1b[", {ByteKey('[', KEY_ALT)}},
      {"an unfinished sequence is dropped", "\x1b[1;5", {IGNORED}},
      {"unknown finals are swallowed whole",
       "\x1b[200~x\x1b[99~\x1b[1;5Jy",
       {IGNORED, ByteKey('x'), IGNORED, IGNORED, ByteKey('y')}},
      {"private and intermediate sequences are swallowed",
       "\x1b[?1;2c\x1b[1 q\x1b[>0u!",
       {IGNORED, IGNORED, IGNORED, ByteKey('!')}},
      {"a control byte breaks a sequence off", "\x1b[1\x03z", {ByteKey(3), ByteKey('z')}},
      {"ESC breaks a sequence off and starts anew", "\x1b[1\x1b[B", {Named(NamedKey::kDown)}},
      {"a huge parameter is consumed", huge_parameter, {IGNORED, ByteKey('k')}},
  });
}

// Reports, paste markers and strings are consumed whole and are one key that
// does nothing; what the user typed around them stays.
TEST(KeyDecoder, SequencesThatNameNoKey) {
  // Some cases differ by a single byte or number. ESC ] alone is Alt-], but with text after it is
  // an unfinished string. A final R is Ctrl-F3 in 1;5R and a cursor report in 12;40R.
  Check({
      {"bracketed paste markers around the pasted bytes",
       "\x1b[200~12.5\x1b[201~",
       {IGNORED, ByteKey('1'), ByteKey('2'), ByteKey('.'), ByteKey('5'), IGNORED}},
      {"OSC ended by BEL", "\x1b]10;rgb:ffff/ffff/ffff\x07z", {IGNORED, ByteKey('z')}},
      {"OSC ended by ST", "\x1b]11;rgb:0/0/0\x1b\\z", {IGNORED, ByteKey('z')}},
      {"DCS, APC, PM and SOS",
       "\x1bP1$r0m\x1b\\\x1b_Gi=1;OK\x1b\\\x1b^pm\x07\x1bXsos\x07",
       {IGNORED, IGNORED, IGNORED, IGNORED}},
      {"control bytes inside a string are part of it", "\x1b]a\x03\rb\x07", {IGNORED}},
      {"an ESC that is not ST ends the string and starts a key",
       "\x1b]abc\x1b[A",
       {Named(NamedKey::kUp)}},
      {"an unfinished string", "\x1b]10;rgb", {IGNORED}},
      {"ESC ] and ESC P alone are Alt keys", "\x1b]", {ByteKey(']', KEY_ALT)}},
      {"Alt-P", "\x1bP", {ByteKey('P', KEY_ALT)}},
      {"a mouse report of the oldest form takes three bytes of any value",
       "\x1b[M#\xa1\xffx",
       {IGNORED, ByteKey('x')}},
      {"SGR mouse press and release", "\x1b[<0;12;5M\x1b[<0;12;5m", {IGNORED, IGNORED}},
      {"focus in and out", "\x1b[I\x1b[O", {IGNORED, IGNORED}},
      {"a cursor answer that came late, beside a modified F3",
       "\x1b[12;40R\x1b[1;5R",
       {IGNORED, Named(NamedKey::kF3, KEY_CTRL)}},
      {"keypad 5 of the Linux console", "\x1b[G", {Named(NamedKey::kKeypadCenter)}},
      {"an unknown Linux-console function key", "\x1b[[Z", {IGNORED}},
  });
}

// A read may end anywhere inside a sequence: the decoder keeps its state
// between bytes, and only a timeout resolves what is pending.
TEST(KeyDecoder, SplitReadsKeepTheirState) {
  conio::KeyDecoder decoder;
  EXPECT_FALSE(decoder.Feed(0x1B).has_value());
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.Feed('[').has_value());
  EXPECT_FALSE(decoder.Feed('1').has_value());
  EXPECT_FALSE(decoder.Feed(';').has_value());
  EXPECT_FALSE(decoder.Feed('5').has_value());
  // The final byte completes the key: parameter 5 less 1 is 4, the Ctrl bit.
  EXPECT_EQ(decoder.Feed('C'), Named(NamedKey::kRight, KEY_CTRL));
  EXPECT_FALSE(decoder.Pending());
}

// A UTF-8 keyboard: a character beyond ASCII is the code page 437 character
// it names, or a key that names none when the code page lacks it; bytes that
// are not UTF-8 are keys of their own, as from any other keyboard.
TEST(KeyDecoder, CharactersTypedInUtf8) {
  // Kept apart from IGNORED because the user did type something: the line editor's tests expect a
  // bell for such a character.
  constexpr Key UNMAPPED = Named(NamedKey::kUnmappedCharacter);
  // C3 A9 carries the bits of U+00E9, which code page 437 has at 130. C2 80 is well formed but
  // lacking there, so it is one UNMAPPED; C0 80 is overlong, so each of its bytes is a key. The
  // house is ByteKey(127), distinct from the Backspace that a bare byte 127 gives.
  const std::vector<Case> cases = {
      {"e acute", "\xC3\xA9", {ByteKey(130)}},
      {"C cedilla, alpha, no-break space",
       "\xC3\x87\xCE\xB1\xC2\xA0",
       {ByteKey(128), ByteKey(224), ByteKey(255)}},
      {"three bytes: a shade, the house (typed, not Backspace)",
       "\xE2\x96\x91\xE2\x8C\x82",
       {ByteKey(176), ByteKey(127)}},
      {"ASCII around a character", "a\xC3\xA9z", {ByteKey('a'), ByteKey(130), ByteKey('z')}},
      {"lacking: the euro sign, U+0080, a face beyond U+FFFF",
       "\xE2\x82\xAC\xC2\x80\xF0\x9F\x98\x80",
       {UNMAPPED, UNMAPPED, UNMAPPED}},
      {"the graphics of control codes name none", "\xE2\x98\xBA\xE2\x99\xAA", {UNMAPPED, UNMAPPED}},
      {"Alt: ESC before a character", "\x1b\xC3\xA9", {ByteKey(130, KEY_ALT)}},
      {"a first byte broken by ASCII",
       "\xC3"
       "a",
       {ByteKey(0xC3), ByteKey('a')}},
      {"two bytes of three, then ASCII", "\xE2\x82x", {ByteKey(0xE2), ByteKey(0x82), ByteKey('x')}},
      {"a first byte broken by another character", "\xC3\xC3\xA9", {ByteKey(0xC3), ByteKey(130)}},
      {"a first byte broken by a sequence", "\xC3\x1b[A", {ByteKey(0xC3), Named(NamedKey::kUp)}},
      {"a byte that only continues", "\xA9", {ByteKey(0xA9)}},
      {"overlong and surrogate forms, bytes no character uses",
       "\xC0\x80\xED\xA0\x80\xF5",
       {ByteKey(0xC0), ByteKey(0x80), ByteKey(0xED), ByteKey(0xA0), ByteKey(0x80), ByteKey(0xF5)}},
      {"a character cut off at the end", "\xE2\x82", {ByteKey(0xE2), ByteKey(0x82)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeKeys(c.bytes, true), c.keys) << c.what;
  // Without UTF-8 every byte is a key, as it always was.
  EXPECT_EQ(DecodeKeys("\xC3\xA9"), (std::vector<Key>{ByteKey(0xC3), ByteKey(0xA9)}));
}

// A character split across reads waits for its next byte like a sequence.
TEST(KeyDecoder, ACharacterSplitAcrossReadsKeepsItsState) {
  conio::KeyDecoder decoder(true);
  EXPECT_FALSE(decoder.Feed(0xE2).has_value());
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.Feed(0x96).has_value());
  // E2 96 88 is U+2588, the full block, at 219 in code page 437.
  EXPECT_EQ(decoder.Feed(0x88), ByteKey(219));
  EXPECT_FALSE(decoder.Pending());
  // Feed returns at most one key, yet a broken character yields several. A completed one must
  // leave nothing over.
  EXPECT_FALSE(decoder.HasGivenBack());
}

}  // namespace
