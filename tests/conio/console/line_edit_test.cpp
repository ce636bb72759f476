/*
 * Drives the line editor with keys and checks the text, cursor, insert mode, beeps and outcome.
 * Most tests write their keys as a short script: Keys translates it, and Edit feeds the result to
 * a new editor with no key waiting, so typed characters are placed at once. The tests of grouped
 * input call Feed directly, because its second argument, whether more keys are waiting, decides
 * when characters reach the line.
 */
#include "conio/console/line_edit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using conio::ByteKey;
using conio::EditOutcome;
using conio::Key;
using conio::KEY_ALT;
using conio::KEY_CTRL;
using conio::KEY_SHIFT;
using conio::LineEdit;
using conio::Named;
using conio::NamedKey;

// Keys written as text: characters stand for themselves, {Name} for a key,
// {CodeN} for the byte N.
std::vector<Key> Keys(const std::string& script) {
  // Looked up with at(), so a misspelt name throws instead of silently dropping a key from the
  // script.
  static const std::map<std::string, Key> names = {
      {"Left", Named(NamedKey::kLeft)},
      {"Right", Named(NamedKey::kRight)},
      {"Home", Named(NamedKey::kHome)},
      {"End", Named(NamedKey::kEnd)},
      {"Ins", Named(NamedKey::kInsert)},
      {"Del", Named(NamedKey::kDelete)},
      {"BS", Named(NamedKey::kBackspace)},
      {"Up", Named(NamedKey::kUp)},
      {"PgUp", Named(NamedKey::kPageUp)},
      {"CtrlHome", Named(NamedKey::kHome, KEY_CTRL)},
      {"CtrlLeft", Named(NamedKey::kLeft, KEY_CTRL)},
      {"CtrlRight", Named(NamedKey::kRight, KEY_CTRL)},
      {"CtrlEnd", Named(NamedKey::kEnd, KEY_CTRL)},
      {"ShiftTab", Named(NamedKey::kBackTab)},
      {"F1", Named(NamedKey::kF1)},
      {"F12", Named(NamedKey::kF12)},
      {"ShiftF1", Named(NamedKey::kF1, KEY_SHIFT)},
      {"AltF12", Named(NamedKey::kF12, KEY_ALT)},
      {"AltX", ByteKey('x', KEY_ALT)},
      {"AltComma", ByteKey(',', KEY_ALT)},
      {"Keypad5", Named(NamedKey::kKeypadCenter)},
      {"Tab", ByteKey(9)},
      {"Enter", ByteKey(13)},
      {"Esc", ByteKey(27)},
      {"CtrlU", ByteKey(21)},
      {"CtrlEnter", ByteKey(10)},
      {"CtrlT", ByteKey(20)},
      {"CtrlC", ByteKey(3)},
      {"Bell", ByteKey(7)},
      {"NUL", ByteKey(0)},
      {"Down", Named(NamedKey::kDown)},
      {"PgDn", Named(NamedKey::kPageDown)},
      {"CtrlPgUp", Named(NamedKey::kPageUp, KEY_CTRL)},
      {"CtrlPgDn", Named(NamedKey::kPageDown, KEY_CTRL)},
      {"CtrlF5", Named(NamedKey::kF5, KEY_CTRL)},
      {"ShiftF11", Named(NamedKey::kF11, KEY_SHIFT)},
      {"Alt5", ByteKey('5', KEY_ALT)},
      {"AltMinus", ByteKey('-', KEY_ALT)},
      {"AltEquals", ByteKey('=', KEY_ALT)},
  };
  std::vector<Key> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    // A brace always opens a name, so a literal one has to be written as {Code123}.
    if (script[i] == '{') {
      const std::size_t close = script.find('}', i);
      const std::string name = script.substr(i + 1, close - i - 1);
      // Tested before the table, so no name in the table may begin with "Code". {Code29} leaves
      // "29" after the four letters and becomes byte 29.
      if (name.starts_with("Code")) {
        keys.push_back(ByteKey(static_cast<unsigned char>(std::stoi(name.substr(4)))));
      } else {
        keys.push_back(names.at(name));
      }
      // The loop's own increment then steps past the closing brace.
      i = close;
    } else {
      // The cast keeps bytes above 127 from becoming negative where char is signed.
      keys.push_back(ByteKey(static_cast<unsigned char>(script[i])));
    }
  }
  return keys;
}

struct Result {
  std::string line;
  std::size_t cursor;
  bool insert;
  int beeps = 0;
  EditOutcome outcome = EditOutcome::kEditing;
};

// Keys typed at normal speed: none is waiting when the next arrives.
Result Edit(const std::string& script, LineEdit::Source source = LineEdit::Source::kTerminal) {
  LineEdit edit(source);
  Result result{};
  for (const Key& key : Keys(script)) {
    const auto effect = edit.Feed(key, false);
    result.beeps += effect.beeps;
    // Each key overwrites the outcome, while beeps add up; a script that checks Enter or a break
    // must therefore end with that key.
    result.outcome = effect.outcome;
  }
  result.line = edit.line();
  result.cursor = edit.cursor();
  result.insert = edit.insert_mode();
  return result;
}

// Tab fills with blanks to the next multiple of 8: from column 3 it adds 5, from column 8 a full
// 8. Word moves stop at the start of a word and skip punctuation, so from the end of "one, two!"
// the cursor goes from 9 to 5.
TEST(LineEdit, EditingKeys) {
  // Typing overwrites unless insert mode is on: in "abcd{Home}{Right}xy" the cursor is at 1, x and
  // y replace b and c, and d stays.
  struct Case {
    const char* script;
    std::string line;
    std::size_t cursor;
  } cases[] = {
      {"abc", "abc", 3},
      {"abc{BS}", "ab", 2},
      {"abc{Home}{BS}", "bc", 0},  // at the start the character under the cursor goes
      {"{BS}", "", 0},
      {"abc{Left}{Del}", "ab", 2},
      {"abc{Del}", "abc", 3},
      {"ab{Right}", "ab ", 3},  // at the end Right types a blank
      {"abc{Tab}", "abc     ", 8},
      {"abcdefgh{Tab}", "abcdefgh        ", 16},
      {"{Tab}", "        ", 8},
      {"abcd{Home}{Right}xy", "axyd", 3},  // overwrite keeps the length
      {"ab{Home}{Right}xyz", "axyz", 4},   // and extends it past the end
      {"ad{Left}{Ins}bc", "abcd", 3},
      {"abc{Home}{End}", "abc", 3},
      {"abcd{Code29}{Code29}{Code11}X", "Xbcd", 1},  // control codes act as their keys
      {"one two{CtrlLeft}", "one two", 4},
      {"one two{CtrlLeft}{CtrlLeft}", "one two", 0},
      {"one, two!{CtrlLeft}", "one, two!", 5},
      {"one two{Home}{CtrlRight}", "one two", 4},
      {"one two{Home}{CtrlRight}{CtrlRight}", "one two", 7},
      {"abcd{Home}{Right}{CtrlEnd}", "a", 1},
      {"abc{Esc}", "", 0},
      {"abc{Left}{CtrlU}", "", 0},
      {"ab{CtrlEnter}", "ab", 2},
      // The control codes that act as editing keys.
      {"abc{Code8}", "ab", 2},
      {"abcd{Code29}{Code29}{Code5}", "ab", 2},
      {"ab{Code28}{Code28}x", "ab  x", 5},
      {"one two{Code2}{Code2}{Code6}", "one two", 4},
      {"ab{Code11}{Code14}{Code9}", "ab      ", 8},
      {"ab{Code29}{Code18}x", "axb", 2},
      {"abc{Code21}", "", 0},
      // The control codes that are typed.
      {"{Code1}{Code4}{Code15}{Code16}{Code17}{Code19}{Code22}{Code26}",
       "\x01\x04\x0F\x10\x11\x13\x16\x1A", 8},
      {"ab{F1}{F12}{Keypad5}", "ab", 2},
  };
  for (const auto& c : cases) {
    const Result got = Edit(c.script);
    EXPECT_EQ(got.line, c.line) << c.script;
    EXPECT_EQ(got.cursor, c.cursor) << c.script;
    // None of these scripts may beep, not even where a key has nothing to do.
    EXPECT_EQ(got.beeps, 0) << c.script;
  }
}

// Backspace and Delete leave insert mode on; among the erasing keys here, only Esc and Ctrl-End
// turn it off.
TEST(LineEdit, InsertModeIsTurnedOffByMovesAndErasures) {
  struct Case {
    const char* key;
    bool insert_after;
  } cases[] = {
      {"{Left}", false},      {"{Right}", false},     {"{Home}", false}, {"{End}", false},
      {"{CtrlLeft}", false},  {"{CtrlRight}", false}, {"{Esc}", false},  {"{CtrlEnd}", false},
      {"{CtrlEnter}", false}, {"{BS}", true},         {"{Del}", true},   {"{Tab}", true},
      {"{CtrlT}", true},      {"{Up}", true},         {"{F1}", true},    {"{Ins}", false},
  };
  for (const auto& c : cases) {
    // The prefix puts the cursor on b with insert mode on, so the moves have room both ways and a
    // second Ins switches the mode off.
    EXPECT_EQ(Edit(std::string("ab{Left}{Ins}") + c.key).insert, c.insert_after) << c.key;
  }
  EXPECT_FALSE(LineEdit(LineEdit::Source::kTerminal).insert_mode());
}

// Plain F1 and F12 are silent but beep with Shift or Alt, and Alt-comma is the only silent Alt key
// in the table. Whether or not it beeps, no key here may alter the line.
TEST(LineEdit, BeepingAndSilentKeys) {
  struct Case {
    const char* key;
    int beeps;
  } cases[] = {
      {"{Up}", 1},       {"{PgUp}", 1},      {"{CtrlHome}", 1}, {"{ShiftTab}", 1}, {"{ShiftF1}", 1},
      {"{AltF12}", 1},   {"{AltX}", 1},      {"{Bell}", 1},     {"{NUL}", 1},      {"{F1}", 0},
      {"{F12}", 0},      {"{AltComma}", 0},  {"{Keypad5}", 0},  {"{Down}", 1},     {"{PgDn}", 1},
      {"{CtrlPgUp}", 1}, {"{CtrlPgDn}", 1},  {"{CtrlF5}", 1},   {"{ShiftF11}", 1}, {"{Alt5}", 1},
      {"{AltMinus}", 1}, {"{AltEquals}", 1}, {"{Code12}", 1},   {"{Code30}", 1},   {"{Code31}", 1},
  };
  for (const auto& c : cases) {
    const Result got = Edit(std::string("ab") + c.key);
    EXPECT_EQ(got.beeps, c.beeps) << c.key;
    EXPECT_EQ(got.line, "ab") << c.key;
  }
}

TEST(LineEdit, TheLengthLimitRefusesWholeGroups) {
  const std::string full(255, 'a');
  Result got = Edit(full + "b");
  EXPECT_EQ(got.line, full);
  EXPECT_EQ(got.beeps, 1);
  got = Edit(std::string(250, 'a') + "{Tab}");  // 6 blanks would make 256
  EXPECT_EQ(got.line.size(), 250u);
  EXPECT_EQ(got.beeps, 1);
  // Right at the end types a blank, so the limit refuses it like any other character.
  got = Edit(full + "{Right}");
  EXPECT_EQ(got.line, full);
  EXPECT_EQ(got.beeps, 1);
  got = Edit(full + "{Home}x");  // overwriting does not lengthen
  EXPECT_EQ(got.line, "x" + full.substr(1));
  EXPECT_EQ(got.beeps, 0);
}

TEST(LineEdit, WaitingKeysArePlacedInGroupsOfSixteen) {
  LineEdit edit(LineEdit::Source::kTerminal);
  std::size_t rewrites = 0;
  const std::string pasted(40, 'p');
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    // False only for the last key, which makes the editor place whatever is still waiting.
    const bool more = i + 1 < pasted.size();
    const auto effect = edit.Feed(ByteKey('p'), more);
    // A changed_from of npos means the text did not change, so this counts placements, not keys.
    if (effect.changed_from != std::string::npos) ++rewrites;
    if (i == 15) {
      EXPECT_EQ(edit.line().size(), 0u);  // sixteen still waiting
    }
    if (i == 16) {
      EXPECT_EQ(edit.line().size(), 16u);  // the seventeenth placed them
    }
  }
  EXPECT_EQ(edit.line(), pasted);
  // Key 17 places the first sixteen, key 33 the next sixteen, and key 40, with nothing behind it,
  // the last eight.
  EXPECT_EQ(rewrites, 3u);  // 16 + 16 + 8
}

TEST(LineEdit, AGroupPassingTheLimitIsRefusedWhole) {
  LineEdit edit(LineEdit::Source::kTerminal);
  for (int i = 0; i < 250; ++i)
    edit.Feed(ByteKey('a'), false);
  int beeps = 0;
  // The first nine keys only wait; the tenth closes the group. 250 + 10 passes 255, so none is
  // placed, although five would have fitted, and the whole group costs one beep.
  for (int i = 0; i < 10; ++i)
    beeps += edit.Feed(ByteKey('b'), i < 9).beeps;
  EXPECT_EQ(edit.line(), std::string(250, 'a'));
  EXPECT_EQ(beeps, 1);
}

TEST(LineEdit, AnEditingKeyPlacesTheWaitingGroupFirst) {
  LineEdit edit(LineEdit::Source::kTerminal);
  edit.Feed(ByteKey('a'), true);
  edit.Feed(ByteKey('b'), true);
  EXPECT_EQ(edit.line(), "");
  // The group goes in first and leaves the cursor at 2; Left then moves it to 1. In the other
  // order Left would act on an empty line and the cursor would end at 2.
  edit.Feed(Named(NamedKey::kLeft), true);
  EXPECT_EQ(edit.line(), "ab");
  EXPECT_EQ(edit.cursor(), 1u);
}

TEST(LineEdit, EnterAndBreak) {
  Result got = Edit("abc{Home}{Enter}");
  EXPECT_EQ(got.outcome, EditOutcome::kAccepted);
  // Home had put the cursor at 0; accepting the line moves it to the end. A break does the same
  // below.
  EXPECT_EQ(got.cursor, 3u);
  got = Edit("12{Left}{Left}{CtrlC}");
  EXPECT_EQ(got.outcome, EditOutcome::kBreak);
  EXPECT_EQ(got.line, "12");
  EXPECT_EQ(got.cursor, 2u);
  // A group still waiting at the break is dropped, not placed.
  LineEdit edit(LineEdit::Source::kRedirected);
  edit.Feed(ByteKey('x'), true);
  EXPECT_EQ(edit.Feed(ByteKey(3), false).outcome, EditOutcome::kBreak);
  EXPECT_EQ(edit.line(), "");
}

// From redirected input NUL is stored as byte 0xFE without a beep, whereas from the terminal it
// beeps and adds nothing.
TEST(LineEdit, RedirectedNulIsTypedAndSoIs127) {
  const Result got = Edit("a{NUL}b{Code127}", LineEdit::Source::kRedirected);
  // Split because the b would otherwise be read as another digit of the hex escape.
  EXPECT_EQ(got.line,
            "a\xFE"
            "b\x7F");
  EXPECT_EQ(got.beeps, 0);
}

TEST(LineEdit, EffectsNameWhatToRedraw) {
  LineEdit edit(LineEdit::Source::kTerminal);
  for (char c : std::string("hello"))
    edit.Feed(ByteKey(static_cast<unsigned char>(c)), false);
  edit.Feed(Named(NamedKey::kHome), false);
  edit.Feed(Named(NamedKey::kRight), false);
  // The cursor is at 1, so "hello" becomes "hllo": the text differs from position 1 on, and the
  // old length tells the caller how far to clear.
  auto effect = edit.Feed(Named(NamedKey::kDelete), false);
  EXPECT_EQ(effect.changed_from, 1u);
  EXPECT_EQ(effect.old_length, 5u);  // position 4 is freed
  // Right only moves the cursor inside the text, so there is nothing to redraw.
  effect = edit.Feed(Named(NamedKey::kRight), false);
  EXPECT_EQ(effect.changed_from, std::string::npos);
  // Byte 20 leaves the text alone and passes the request to the caller through the effect.
  effect = edit.Feed(ByteKey(20), false);
  EXPECT_TRUE(effect.toggle_key_line);
}

}  // namespace
