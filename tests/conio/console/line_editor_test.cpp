// Reading lines through the test host: the keys of a terminal, the echo on
// the screen grid (wrapping, scrolling, blanking), the cursor's shapes, the
// function-key line, the bell, redirected input and the ways a line ends.

#include "conio/console/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/raised.h"
#include "tests/support/test_console.h"

namespace {

using kavlorn_test::ConsoleFlags;
using kavlorn_test::CursorShape;
using kavlorn_test::Position;
using kavlorn_test::ScreenSize;
using kavlorn_test::TestHost;

constexpr ConsoleFlags TERMINAL{true, true};
constexpr ConsoleFlags UTF8_TERMINAL{true, true, true};
constexpr conio::CodeAddress AT{0x0100};

// Keys as a terminal sends them.
const std::string LEFT = "\x1b[D";
const std::string RIGHT = "\x1b[C";
const std::string HOME = "\x1b[H";
const std::string END = "\x1b[F";
const std::string INS = "\x1b[2~";
const std::string DEL = "\x1b[3~";
const std::string BACKSPACE = "\x7f";
const std::string CTRL_LEFT = "\x1b[1;5D";
const std::string CTRL_RIGHT = "\x1b[1;5C";
const std::string CTRL_END = "\x1b[1;5F";
const std::string UP = "\x1b[A";
const std::string ESC = "\x1b";
const std::string CTRL_T = "\x14";
const std::string CTRL_C = "\x03";
const std::string ENTER = "\r";

// Every character of text as a key of its own.
std::vector<std::string> Chars(const std::string& text) {
  std::vector<std::string> keys;
  for (const char c : text)
    keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> operator+(std::vector<std::string> keys, const std::string& key) {
  keys.push_back(key);
  return keys;
}

// A terminal whose typist stops after every key, so that each key finds no
// further key waiting (and an ESC alone is the Esc key).
std::unique_ptr<TestHost> Typed(const std::vector<std::string>& keys, ScreenSize size = {20, 6},
                                Position start = {1, 1}, ConsoleFlags flags = TERMINAL) {
  std::string input;
  std::vector<std::size_t> starts;
  for (const std::string& key : keys) {
    starts.push_back(input.size());
    input += key;
  }
  auto host = std::make_unique<TestHost>(input, flags, size);
  host->console.start_cursor = start;
  for (const std::size_t at : starts)
    host->console.idle_before.insert(at);
  return host;
}

// How reading one line ended.
struct Read {
  std::string line;                                               // when accepted
  bool broke = false;                                             // a break key: the program ends
  std::optional<conio::RunErrorNumber> run_error = std::nullopt;  // the run-time error raised
};

Read ReadOne(conio::ConsoleSession& console) {
  Read read;
  read.run_error = kavlorn_test::RaisedNumber([&] {
    const std::optional<std::string> line = conio::ReadLine(console, AT);
    read.broke = !line;
    read.line = line.value_or("");
  });
  return read;
}

Read ReadOne(TestHost& host) {
  conio::ConsoleSession console(host.console);
  return ReadOne(console);
}

std::string Row(const TestHost& host, int r) {
  return host.console.screen.TrimmedRows().at(static_cast<std::size_t>(r - 1));
}

TEST(LineEditor, EditingKeysOfATerminalEditTheLineOnTheScreen) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string line;
  } cases[] = {
      {"Left and overwrite", Chars("12345") + LEFT + LEFT + "x" + ENTER, "123x5"},
      {"Home, Ins, End", Chars("bc") + HOME + INS + "a" + END + "d" + ENTER, "abcd"},
      {"Del and Backspace", Chars("abcd") + HOME + DEL + RIGHT + BACKSPACE + ENTER, "cd"},
      {"word moves", Chars("one two") + CTRL_LEFT + CTRL_LEFT + CTRL_RIGHT + "T" + ENTER,
       "one Two"},
      {"Ctrl-End", Chars("abcdef") + HOME + RIGHT + RIGHT + CTRL_END + ENTER, "ab"},
      {"Right at the end types a blank", Chars("ab") + RIGHT + "c" + ENTER, "ab c"},
      {"Esc erases", Chars("hello") + ESC + "x" + ENTER, "x"},
      {"Up beeps and changes nothing", Chars("ab") + UP + ENTER, "ab"},
  };
  for (const Case& c : cases) {
    const auto host = Typed(c.keys);
    EXPECT_EQ(ReadOne(*host).line, c.line) << c.what;
    EXPECT_EQ(Row(*host, 1), c.line) << c.what;  // freed cells blanked
    EXPECT_EQ(host->console.screen.cursor, (Position{1, static_cast<int>(c.line.size()) + 1}))
        << c.what;  // Enter: the cursor at the end
  }
}

TEST(LineEditor, EscBlanksTheShownTextAndTheCursorGoesBackToTheStart) {
  const auto host = Typed(Chars("hello") + ESC, {20, 6}, {2, 4});
  host->console.screen.Fill(2, "ab?");
  EXPECT_EQ(ReadOne(*host).run_error, conio::RunErrorNumber::kInputPastEnd);
  EXPECT_EQ(Row(*host, 2), "ab?");
  EXPECT_EQ(host->console.screen.cursor, (Position{2, 4}));
}

// W = 10, R = 4: the text window is rows 1 to 3. The line starts on row 3
// after a prompt of four characters and scrolls the window as it grows.
TEST(LineEditor, ALongLineWrapsScrollsAndIsRewrittenAcrossItsRows) {
  const auto host = Typed(Chars("abcdefghijklmnopqr") + HOME + DEL + DEL + ENTER, {10, 4}, {3, 5});
  host->console.screen.Fill(1, "row one");
  host->console.screen.Fill(2, "row two");
  host->console.screen.Fill(3, "ask:");
  EXPECT_EQ(ReadOne(*host).line, "cdefghijklmnopqr");
  // Two rows scrolled in: "ask:" went up from row 3 to row 1.
  EXPECT_EQ(host->console.screen.TrimmedRows(),
            (std::vector<std::string>{"ask:cdefgh", "ijklmnopqr", "", ""}));
  EXPECT_EQ(host->console.screen.scrolls, 2);
  // The end of the line fills row 2: the cursor waits at its end.
  EXPECT_EQ(host->console.screen.cursor, (Position{2, 11}));
}

// W = 10, R = 3: a window of two rows, and a line of three rows whose
// first row has scrolled off. Editing there still redraws what shows.
TEST(LineEditor, ALineLongerThanTheWindowRedrawsItsVisibleRows) {
  const auto host = Typed(Chars("abcdefghijklmnopqrstuvwxyzABCD") + HOME + DEL + ENTER, {10, 3});
  EXPECT_EQ(ReadOne(*host).line, "bcdefghijklmnopqrstuvwxyzABCD");
  EXPECT_EQ(host->console.screen.TrimmedRows(),
            (std::vector<std::string>{"lmnopqrstu", "vwxyzABCD", ""}));
  EXPECT_EQ(host->console.screen.cursor, (Position{2, 10}));
}

TEST(LineEditor, AfterAFullRowPromptTheLineStartsOnTheNextRow) {
  const auto host = Typed(Chars("ab") + ESC + "c" + ENTER, {10, 4}, {3, 1});
  conio::ConsoleSession console(host->console);
  console.out.PutText("0123456789");
  EXPECT_EQ(ReadOne(console).line, "c");
  EXPECT_EQ(host->console.screen.TrimmedRows(),
            (std::vector<std::string>{"", "0123456789", "c", ""}));
}

// The terminal takes a new size while the editor waits for the key after
// "x= " and 30 typed characters (W = 20): the line is shown again from the
// prompt, wrapped at the new width, and the keys after it edit it there.
TEST(LineEditor, AResizeShowsTheLineWrappedAtTheNewWidth) {
  const std::string typed = "abcdefghijklmnopqrstuvwxyzABCD";
  const std::vector<std::string> backspaces(25, BACKSPACE);
  struct Case {
    const char* what;
    ScreenSize before, after;
    std::vector<std::string> keys;  // after the typed characters and the resize
    std::vector<std::string> rows;
    Position cursor;
  } cases[] = {
      {"narrower",
       {20, 6},
       {10, 6},
       {ENTER},
       {"x= abcdefg", "hijklmnopq", "rstuvwxyzA", "BCD", "", ""},
       {4, 4}},
      {"narrower, then Backspace",
       {20, 6},
       {10, 6},
       std::vector<std::string>(backspaces.begin(), backspaces.end()) + ENTER,
       {"x= abcde", "", "", "", "", ""},
       {1, 9}},
      {"narrower, then Ctrl-U and 7",
       {20, 6},
       {10, 6},
       {"\x15", "7", ENTER},
       {"x= 7", "", "", "", "", ""},
       {1, 5}},
      {"narrower, scrolling the window",
       {20, 4},
       {10, 4},
       {ENTER},
       {"hijklmnopq", "rstuvwxyzA", "BCD", "1       2"},
       {3, 4}},
      {"wider",
       {20, 6},
       {40, 6},
       {LEFT, LEFT, "!", ENTER},
       {"x= abcdefghijklmnopqrstuvwxyzAB!D", "", "", "", "", ""},
       {1, 34}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> keys = Chars(typed);
    if (c.before.rows == 4) keys.insert(keys.begin(), CTRL_T);
    const std::size_t resized_at = keys.size();
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    const auto host = Typed(keys, c.before);
    std::size_t position = 0;
    for (std::size_t k = 0; k < resized_at; ++k)
      position += keys[k].size();
    host->console.resize_before[position] = c.after;
    conio::ConsoleSession console(host->console);
    console.out.PutText("x= ");
    ReadOne(console);
    EXPECT_EQ(host->console.resizes, 1) << c.what;
    EXPECT_EQ(host->console.screen.TrimmedRows(), c.rows) << c.what;
    EXPECT_EQ(host->console.screen.cursor, c.cursor) << c.what;
  }
}

TEST(LineEditor, TheCursorShowsItsModeOnlyWhileAKeyIsAwaited) {
  const auto host = Typed(std::vector<std::string>{"a", INS, "b", ENTER});
  ReadOne(*host);
  using S = CursorShape;
  // a, then the four bytes of Ins, then b and Enter in insert mode.
  EXPECT_EQ(host->console.shapes_at_read,
            (std::vector<S>{S::kUnderline, S::kUnderline, S::kUnderline, S::kUnderline,
                            S::kUnderline, S::kBlock, S::kBlock}));
  EXPECT_EQ(host->console.screen.shape, S::kHidden);  // after the line is finished
}

TEST(LineEditor, CtrlTShowsAndRemovesTheKeyLineWhichOutlivesTheLine) {
  const auto host =
      Typed(std::vector<std::string>{"a", CTRL_T, ENTER, "b", CTRL_T, ENTER}, {90, 5}, {2, 1});
  conio::ConsoleSession console(host->console);
  EXPECT_EQ(ReadOne(console).line, "a");
  EXPECT_EQ(Row(*host, 5),
            "1       2       3       4       5       6       7       8       9       10");
  EXPECT_EQ(host->console.screen.cursor, (Position{2, 2}));  // the cursor did not move
  EXPECT_TRUE(console.key_line_shown);
  EXPECT_EQ(ReadOne(console).line, "b");
  EXPECT_EQ(Row(*host, 5), "");
  EXPECT_FALSE(console.key_line_shown);
}

TEST(LineEditor, TheKeyLineIsCutAtANarrowScreensEdgeAndStaysWhileTheWindowScrolls) {
  const auto host = Typed(Chars(CTRL_T + std::string(45, 'k')) + ENTER, {20, 4}, {3, 1});
  EXPECT_EQ(ReadOne(*host).line, std::string(45, 'k'));
  EXPECT_EQ(host->console.screen.TrimmedRows(),
            (std::vector<std::string>{std::string(20, 'k'), std::string(20, 'k'), "kkkkk",
                                      "1       2       3"}));
  EXPECT_EQ(host->console.screen.scrolls, 2);
}

TEST(LineEditor, TheBellGoesToStandardOutput) {
  const auto host = Typed(Chars(std::string(256, 'a')) + UP + ENTER, {80, 6});
  EXPECT_EQ(ReadOne(*host).line, std::string(255, 'a'));
  EXPECT_EQ(host->console.output, "\a\a");  // the 256th character, then Up
}

// A paste arrives with every byte already waiting: it is placed and drawn
// once per group of sixteen, not once per character.
TEST(LineEditor, APasteIsDrawnOncePerGroup) {
  TestHost host(std::string(255, 'p') + ENTER, TERMINAL, {400, 5});
  EXPECT_EQ(ReadOne(host).line, std::string(255, 'p'));
  EXPECT_EQ(host.console.screen.cell_writes, 16);
  // Shown for the first key only: the rest were already there.
  const std::vector<CursorShape>& shapes = host.console.shapes_at_read;
  EXPECT_EQ(shapes.front(), CursorShape::kUnderline);
  EXPECT_EQ(std::count(shapes.begin(), shapes.end(), CursorShape::kHidden), 255);
}

// A sequence that names no key (an unknown key, a report, a string, the end
// of a bracketed paste) ends the wait like any key that does nothing: what
// was typed before it is placed, and the cursor shows before the next read.
TEST(LineEditor, ASequenceThatNamesNoKeyPlacesTheGroupBeforeIt) {
  struct Case {
    std::string before, sequence, line;
  } cases[] = {
      {"abc", "\x1b[99~", "abc"},
      {"ab", "\x1b[G", "ab"},
      {"ab", "\x1b[I", "ab"},
      {"ab", "\x1b[<0;3;4M", "ab"},
      {"ab", "\x1b]10;rgb:1/2/3\a", "ab"},
      {"\x1b[200~12.5", "\x1b[201~", "12.5"},
  };
  for (const Case& c : cases) {
    TestHost host(c.before + c.sequence + ENTER, TERMINAL, {20, 6});
    host.console.idle_before.insert(c.before.size() + c.sequence.size());
    EXPECT_EQ(ReadOne(host).line, c.line) << c.sequence;
    EXPECT_EQ(host.console.shapes_at_read.back(), CursorShape::kUnderline) << c.sequence;
  }
}

// A line that ends at the right margin of the window's last row: a 6 typed
// there wraps onto a new row and scrolls the window, and Backspace takes it
// back. Whether the Backspace waits behind the 6 or comes after a pause, the
// 6 is echoed, scroll and all, before the Backspace acts.
TEST(LineEditor, AGroupPlacedByAnEditingKeyIsEchoedBeforeTheKeyActs) {
  const std::string full_row = "abcdefghij";
  std::vector<std::string> screens;
  for (const bool burst : {false, true}) {
    const std::string input = full_row + "6" + BACKSPACE + ENTER;
    TestHost host(input, TERMINAL, {10, 4});
    host.console.start_cursor = {3, 1};
    host.console.screen.Fill(1, "one");
    host.console.screen.Fill(2, "two");
    for (std::size_t at = 0; at <= input.size(); ++at) {
      const bool behind_the_6 = at == full_row.size() + 1;
      if (!(burst && behind_the_6)) host.console.idle_before.insert(at);
    }
    EXPECT_EQ(ReadOne(host).line, full_row);
    EXPECT_EQ(host.console.screen.scrolls, 1) << (burst ? "burst" : "one at a time");
    const Position cursor = host.console.screen.cursor;
    screens.push_back(testing::PrintToString(host.console.screen.TrimmedRows()) + " cursor " +
                      std::to_string(cursor.row) + "," + std::to_string(cursor.column));
  }
  EXPECT_EQ(screens[1], screens[0]);
}

// A UTF-8 keyboard types one character per character: Backspace takes the
// whole of it, the limit counts characters, and one the code page lacks
// beeps and changes nothing. A continuation that comes too late leaves the
// bytes keys of their own.
TEST(LineEditor, CharactersTypedOnAUtf8Keyboard) {
  const std::string e_acute = "\xC3\xA9";
  const std::string euro = "\xE2\x82\xAC";
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string line;
    std::string output;  // the bells
  } cases[] = {
      {"typed and taken back", {e_acute, "t", e_acute, BACKSPACE, ENTER}, "\x82t", ""},
      {"one the code page lacks", {"a", euro, "b", ENTER}, "ab", "\a"},
      {"the limit counts characters", std::vector<std::string>(256, e_acute) + ENTER,
       std::string(255, '\x82'), "\a"},
      {"a continuation too late", {"\xC3", "\xA9", ENTER}, "\xC3\xA9", ""},
  };
  for (const Case& c : cases) {
    const auto host = Typed(c.keys, {80, 6}, {1, 1}, UTF8_TERMINAL);
    EXPECT_EQ(ReadOne(*host).line, c.line) << c.what;
    EXPECT_EQ(host->console.output, c.output) << c.what;
  }
}

TEST(LineEditor, APasteOverTheLimitLosesOnlyTheRefusedGroups) {
  TestHost host(std::string(300, 'p') + ENTER, TERMINAL, {80, 6});
  // 15 groups of 16 make 240; the next three would pass 255 and are refused
  // with a beep each; the last 12 fit.
  EXPECT_EQ(ReadOne(host).line, std::string(252, 'p'));
  EXPECT_EQ(host.console.output, "\a\a\a");
}

TEST(LineEditor, BreakPutsTheCursorAtTheEndOfTheTypedText) {
  const auto host = Typed(Chars("12") + LEFT + LEFT + CTRL_C, {20, 6}, {1, 8});
  host->console.screen.Fill(1, "x(1) =");
  EXPECT_TRUE(ReadOne(*host).broke);
  EXPECT_EQ(Row(*host, 1), "x(1) = 12");
  EXPECT_EQ(host->console.screen.cursor, (Position{1, 10}));
}

TEST(LineEditor, RedirectedInputIsEchoedOnlyWhereThereIsAScreen) {
  // Line feeds are skipped, NUL is typed as 254, control codes act.
  const std::string input = std::string("ab\x1D\x1Dx\n\0c\bd\r", 11);
  const std::string line =
      "x\xFE"
      "d";
  TestHost shown(input, ConsoleFlags{false, true}, {20, 4});
  EXPECT_EQ(ReadOne(shown).line, line);
  EXPECT_EQ(Row(shown, 1), line);
  EXPECT_EQ(shown.console.output, "");

  TestHost unseen(input, ConsoleFlags{false, false});
  EXPECT_EQ(ReadOne(unseen).line, line);
  EXPECT_EQ(unseen.console.output, line);  // on Enter, the whole line
}

TEST(LineEditor, EnterBeforeTheEndWritesTheWholeLineOnly) {
  TestHost host("abc\x1D\x1D\r", ConsoleFlags{false, false});
  EXPECT_EQ(ReadOne(host).line, "abc");
  EXPECT_EQ(host.console.output, "abc");
}

TEST(LineEditor, RedirectedGroupsArePlacedAtTheSeventeenthByte) {
  // 240 bytes fill fifteen groups; three more groups pass 255 and are
  // refused; the last twelve bytes are placed at the carriage return.
  TestHost host(std::string(300, 'r') + ENTER, ConsoleFlags{false, false});
  EXPECT_EQ(ReadOne(host).line, std::string(252, 'r'));
  EXPECT_EQ(host.console.output, "\a\a\a" + std::string(252, 'r'));
}

TEST(LineEditor, TheEndOfInputInsideALineIsAnError) {
  for (const std::string& input : {std::string("abc"), std::string(), std::string("ab\x03")}) {
    TestHost host(input, ConsoleFlags{false, false});
    const Read read = ReadOne(host);
    if (input.ends_with('\x03')) {
      EXPECT_TRUE(read.broke);
      EXPECT_EQ(host.console.output, "");  // the typed text never reaches the stream
    } else {
      EXPECT_EQ(read.run_error, conio::RunErrorNumber::kInputPastEnd) << input;
      EXPECT_EQ(host.console.output, "");
    }
  }
}

}  // namespace
