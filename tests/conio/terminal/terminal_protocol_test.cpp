// What the renderer sends a terminal for each drawing call, and how the
// terminal's answer to the cursor query is read among typed keys.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "conio/terminal/cursor_report.h"
#include "conio/terminal/terminal_renderer.h"
#include "conio/terminal/typed_before_start.h"

namespace {

using conio::host::CursorReportScanner;
using conio::host::CursorShape;
using conio::host::Position;
using conio::host::ScreenSize;
using conio::host::TerminalRenderer;

constexpr ScreenSize SCREEN{80, 25};
const std::string COLOURS = "\x1b[0m";
const std::string START_STATE = "\x1b[r\x1b[4l\x1b[?6l\x1b[?7h";

// A renderer whose start bytes have gone out, the terminal's cursor at start.
TerminalRenderer At(Position start, bool utf8 = false, ScreenSize terminal = SCREEN) {
  TerminalRenderer renderer(terminal, utf8);
  renderer.Start(start);
  renderer.TakeBytes();
  return renderer;
}

// The terminal's cursor is known from where the drawing starts: where the
// terminal said, or the bottom row, where the renderer puts it. The state
// bytes first, since a scroll region or insert mode left by another program
// would misplace every row; they put the cursor at the top left, so it is
// placed again.
TEST(TerminalRenderer, TheStartSetsTheStateAndPlacesTheCursor) {
  struct Case {
    const char* what;
    ScreenSize terminal;
    std::optional<Position> answer;
    Position model;
    std::string bytes;
  } cases[] = {
      {"answered", SCREEN, Position{10, 5}, {10, 5}, "\x1b[10;5H"},
      {"no answer: the bottom row", SCREEN, std::nullopt, {25, 1}, "\x1b[25;1H"},
      {"answered off the screen", SCREEN, Position{40, 99}, {25, 80}, "\x1b[25;80H"},
      {"a huge terminal: the model in its bottom rows",
       {2000, 3000},
       Position{2990, 1500},
       {1014, 1024},
       "\x1b[2990;1024H"},
      {"a huge terminal, its cursor above the model",
       {2000, 3000},
       Position{3, 1},
       {1, 1},
       "\x1b[1977;1H"},
      {"one row", {40, 1}, std::nullopt, {1, 1}, "\x1b[1;1H"},
  };
  for (const Case& c : cases) {
    TerminalRenderer renderer(c.terminal, false);
    EXPECT_EQ(renderer.Start(c.answer), c.model) << c.what;
    EXPECT_EQ(renderer.TakeBytes(), START_STATE + c.bytes) << c.what;
  }
}

TEST(TerminalRenderer, ALineEndIsCrLfAndTheCursorFollowsTheModel) {
  TerminalRenderer renderer = At({1, 1});
  renderer.PutCells({1, 1}, "abc");
  renderer.PlaceCursor({2, 1});
  EXPECT_EQ(renderer.TakeBytes(), COLOURS + "abc\r\n");
  renderer.PutCells({2, 1}, "de");
  renderer.PlaceCursor({2, 3});
  EXPECT_EQ(renderer.TakeBytes(), "de");
  EXPECT_EQ(renderer.TakeBytes(), "");
}

TEST(TerminalRenderer, MovesAreRelative) {
  struct Case {
    Position from, to;
    std::string bytes;
  } cases[] = {
      {{10, 20}, {3, 5}, "\x1b[7A\x1b[5G"}, {{10, 20}, {12, 1}, "\x1b[2B\r"},
      {{10, 20}, {10, 21}, "\x1b[21G"},     {{10, 1}, {14, 1}, "\x1b[4B"},
      {{10, 20}, {11, 1}, "\r\n"},
  };
  for (const Case& c : cases) {
    TerminalRenderer renderer = At(c.from);
    renderer.PlaceCursor(c.to);
    EXPECT_EQ(renderer.TakeBytes(), c.bytes);
  }
}

// After the W-th cell the terminal holds its cursor on column W until the
// next character: no move is needed to show the model's column W + 1, and
// the next row is reached with CR LF.
TEST(TerminalRenderer, AFullRowNeedsNoMove) {
  TerminalRenderer renderer = At({5, 1});
  renderer.PutCells({5, 1}, std::string(80, 'x'));
  renderer.PlaceCursor({5, 81});
  EXPECT_EQ(renderer.TakeBytes(), COLOURS + std::string(80, 'x'));
  renderer.PutCells({5, 80}, "z");
  renderer.PutCells({6, 1}, "n");
  renderer.PlaceCursor({6, 2});
  EXPECT_EQ(renderer.TakeBytes(), "\x1b[80Gz\r\nn");
}

// The whole screen scrolls with a line feed on the bottom row, so the top
// row reaches the scrollback; a line inserted at row R - 1 then takes row R's
// content, which the line feed lifted, back down.
TEST(TerminalRenderer, Scrolling) {
  struct Case {
    const char* what;
    Position start;
    std::string bytes;  // the scroll, then "y" at the start of row R - 1
  } cases[] = {
      {"from row R - 1", {24, 9}, "\r\n\n\x1b[1A\x1b[Ly"},
      {"from the bottom row, where the program started", {25, 9}, "\r\n\x1b[1A\x1b[Ly"},
  };
  for (const Case& c : cases) {
    TerminalRenderer renderer = At(c.start);
    renderer.ScrollTextWindow();
    renderer.PutCells({24, 1}, "y");
    renderer.PlaceCursor({24, 2});
    EXPECT_EQ(renderer.TakeBytes(), COLOURS + c.bytes) << c.what;
  }
}

// After a stop the shell has written on the screen: every row comes back as
// the program drew it (blank where it drew nothing, each row blanked whole
// first), scrolled as the window scrolled, then the cursor at its place in
// its shape.
TEST(TerminalRenderer, RedrawShowsEveryRowAsDrawn) {
  TerminalRenderer renderer = At({1, 1}, false, {6, 4});
  renderer.PutCells({1, 1}, "top");
  renderer.PutCells({2, 1}, "full\x01!");
  renderer.PutCells({3, 2}, "ab");
  renderer.ScrollTextWindow();
  renderer.PutCells({4, 1}, "key");
  renderer.PlaceCursor({2, 4});
  renderer.SetCursorShape(CursorShape::kBlock);
  renderer.TakeBytes();
  renderer.Redraw();
  EXPECT_EQ(renderer.TakeBytes(),
            COLOURS +
                "\x1b[1;1H\x1b[2Kfull?!\x1b[2;1H\x1b[2K ab\x1b[3;1H\x1b[2K\x1b[4;1H\x1b[2Kkey" +
                "\x1b[?25h\x1b[1 q\x1b[2A");
  renderer.SetCursorShape(CursorShape::kHidden);
  renderer.TakeBytes();
  renderer.Redraw();
  const std::string hidden = renderer.TakeBytes();
  EXPECT_NE(hidden.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(hidden.find("\x1b[?25h"), std::string::npos);
}

// Rows above the program's first cell, and the cells left of it on its row,
// are the shell's: a redraw after a stop leaves them, and before anything is
// drawn it draws nothing, so a start in the background begins afresh.
TEST(TerminalRenderer, ARedrawDrawsOnlyWhatTheProgramOwns) {
  TerminalRenderer fresh = At({3, 5}, false, {6, 4});
  fresh.Redraw();
  EXPECT_EQ(fresh.TakeBytes(), "");
  TerminalRenderer renderer = At({2, 5}, false, {6, 4});
  renderer.PutCells({2, 5}, "ab");
  renderer.PutCells({3, 1}, "c");
  renderer.PlaceCursor({3, 2});
  renderer.TakeBytes();
  renderer.Redraw();
  EXPECT_EQ(renderer.TakeBytes(), COLOURS + "\x1b[2;5Hab\x1b[3;1H\x1b[2Kc\x1b[?25h");
  // Once its first row has scrolled off, every row is the program's.
  renderer.ScrollTextWindow();
  renderer.ScrollTextWindow();
  renderer.TakeBytes();
  renderer.Redraw();
  EXPECT_EQ(renderer.TakeBytes(),
            COLOURS + "\x1b[1;1H\x1b[2Kc\x1b[2;1H\x1b[2K\x1b[3;1H\x1b[2K\x1b[?25h\x1b[2G");
}

// After a resize the model is drawn again in full at the new size, each row
// placed absolutely, the bottom row too since it may now hold a row of the
// dialogue; what was queued at the old size is dropped.
TEST(TerminalRenderer, AResizeDrawsTheModelAgainAtTheNewSize) {
  TerminalRenderer renderer = At({1, 1}, false, {6, 4});
  renderer.PutCells({1, 1}, "top");
  renderer.PutCells({2, 1}, "second");
  renderer.PutCells({3, 1}, "x");
  renderer.PlaceCursor({3, 2});
  EXPECT_FALSE(renderer.TakeTerminalSize({6, 4}));
  renderer.TakeBytes();
  renderer.PutCells({3, 2}, "queued");
  ASSERT_TRUE(renderer.TakeTerminalSize({4, 3}));
  renderer.Resize({4, 3}, 1);
  EXPECT_EQ(renderer.Size(), (ScreenSize{4, 3}));
  renderer.PlaceCursor({2, 2});
  EXPECT_EQ(renderer.TakeBytes(),
            COLOURS + "\x1b[1;1H\x1b[2Kseco\x1b[2;1H\x1b[2Kxque\x1b[3;1H\x1b[2K\x1b[?25h" +
                "\x1b[1A\x1b[2G");
}

// Two rows of the shell, then the program's three on a terminal of 10x6:
// "ab", a full row, and "xyzxyzxy" with the cursor after it.
TerminalRenderer BelowTwoShellRows() {
  TerminalRenderer renderer = At({3, 1}, false, {10, 6});
  renderer.PutCells({3, 1}, "ab");
  renderer.PutCells({4, 1}, "0123456789");
  renderer.PutCells({5, 1}, "xyzxyzxy");
  renderer.PlaceCursor({5, 9});
  renderer.TakeBytes();
  return renderer;
}

// Where the terminal's cursor went tells how far the program's rows moved:
// the rows up to it are counted as a terminal that folds lays them out, its
// written columns split at the new width, until a cursor past the new width
// shows that the terminal cuts its rows instead.
TEST(TerminalRenderer, TheCursorAfterAResizeTellsWhereTheRowsWent) {
  struct Case {
    const char* what;
    ScreenSize terminal;
    Position cursor;
    int moved_up;
  } cases[] = {
      {"cut at 5 columns, the cursor on the last one", {5, 6}, {5, 5}, 0},
      {"folded at 5 columns, the top row pushed off", {5, 6}, {6, 4}, 1},
      {"folded at 5 columns, nothing pushed off", {5, 7}, {7, 4}, 0},
      {"two rows pulled back in by a grow", {10, 8}, {7, 9}, -2},
      {"one row pushed off by a shrink", {10, 4}, {4, 9}, 1},
  };
  for (const Case& c : cases) {
    TerminalRenderer renderer = BelowTwoShellRows();
    EXPECT_TRUE(renderer.TakeTerminalSize(c.terminal, c.cursor)) << c.what;
    EXPECT_EQ(renderer.RowsMovedUp(), c.moved_up) << c.what;
  }
  TerminalRenderer still = BelowTwoShellRows();
  EXPECT_FALSE(still.TakeTerminalSize({10, 6}, Position{5, 9}));
  EXPECT_EQ(still.RowsMovedUp(), 0);
  EXPECT_FALSE(still.TakeTerminalSize({10, 6}));
  EXPECT_EQ(still.RowsMovedUp(), std::nullopt);
}

// The first row, written to its end beside the shell's prompt, is drawn
// again after a fold only from its first cell and erased to its end: the
// terminal still counts the columns it had written, and folds it by them
// again at a narrower width.
TEST(TerminalRenderer, ASecondFoldCountsTheFirstRowsWrittenColumns) {
  TerminalRenderer renderer = At({2, 3}, false, {10, 6});
  renderer.PutCells({2, 3}, "a       ");
  renderer.PlaceCursor({3, 1});
  renderer.TakeBytes();
  ASSERT_TRUE(renderer.TakeTerminalSize({8, 6}, Position{4, 1}));
  ASSERT_EQ(renderer.RowsMovedUp(), 0);
  renderer.Resize({8, 6}, 0);
  renderer.PlaceCursor({3, 1});
  renderer.TakeBytes();
  ASSERT_TRUE(renderer.TakeTerminalSize({5, 6}, Position{4, 1}));
  EXPECT_EQ(renderer.RowsMovedUp(), 0);
}

// Rows pulled back in above stay the terminal's: the program's rows are
// drawn again from where its first one went, each blanked whole first.
TEST(TerminalRenderer, AGrowThatPullsRowsBackInDrawsBelowThem) {
  TerminalRenderer renderer = BelowTwoShellRows();
  ASSERT_TRUE(renderer.TakeTerminalSize({10, 8}, Position{7, 9}));
  renderer.Resize({10, 8}, -2);
  renderer.PlaceCursor({7, 9});
  EXPECT_EQ(renderer.TakeBytes(),
            COLOURS +
                "\x1b[5;1H\x1b[2Kab\x1b[6;1H\x1b[2K0123456789"
                "\x1b[7;1H\x1b[2Kxyzxyzxy\x1b[8;1H\x1b[2K\x1b[?25h\x1b[1A\x1b[9G");
}

// A shrink that leaves the cursor's row below the new text window: the
// program's rows that must go are drawn where the terminal has them and
// scrolled off the top with the shell's, so the scrollback holds them once.
TEST(TerminalRenderer, RowsDroppedBeyondTheTerminalsOwnAreScrolledOff) {
  TerminalRenderer renderer = BelowTwoShellRows();
  ASSERT_TRUE(renderer.TakeTerminalSize({10, 3}, Position{3, 9}));
  ASSERT_EQ(renderer.RowsMovedUp(), 2);
  // The display keeps the cursor's row on row 2, the last of the window.
  renderer.Resize({10, 3}, 3);
  renderer.PlaceCursor({2, 9});
  EXPECT_EQ(renderer.TakeBytes(), COLOURS + "\x1b[1;1H\x1b[2Kab\x1b[3;1H\n" +
                                      "\x1b[1;1H\x1b[2K0123456789\x1b[2;1H\x1b[2Kxyzxyzxy" +
                                      "\x1b[3;1H\x1b[2K\x1b[?25h\x1b[1A\x1b[9G");
}

// A stop leaves the shell the screen from the program's first cell on,
// blanked, with the cursor there; the shell's cells left of it stay. After
// the resume nothing is drawn until the cursor is found, and the display
// goes on from the start of its row, or of the next when the shell left
// text on it.
TEST(TerminalRenderer, AStopClearsTheDisplayAndTheResumeDrawsBelowTheShell) {
  TerminalRenderer fresh = At({3, 5}, false, {10, 6});
  EXPECT_EQ(fresh.StopBytes(), "");
  TerminalRenderer renderer = At({3, 5}, false, {10, 6});
  renderer.PutCells({3, 5}, "ab");
  renderer.PutCells({4, 1}, "cd");
  renderer.PlaceCursor({4, 3});
  renderer.TakeBytes();
  EXPECT_EQ(renderer.StopBytes(), "\x1b[3;5H\x1b[K\x1b[4;1H\x1b[J\x1b[3;5H");
  renderer.HandBack();
  renderer.PutCells({4, 3}, "e");
  EXPECT_EQ(renderer.TakeBytes(), "");
  struct Case {
    const char* what;
    Position cursor;
    int moved_up;
  } cases[] = {
      {"two rows of the shell's note", {5, 1}, -2},
      {"a prompt left on the row", {4, 3}, -2},
  };
  for (const Case& c : cases) {
    TerminalRenderer resumed = renderer;
    EXPECT_TRUE(resumed.TakeResume({10, 6}, c.cursor)) << c.what;
    EXPECT_EQ(resumed.RowsMovedUp(), c.moved_up) << c.what;
  }
  // With no answer the display is drawn again where it was.
  EXPECT_FALSE(renderer.TakeResume({10, 6}, std::nullopt));
  renderer.PlaceCursor({4, 4});
  EXPECT_EQ(renderer.TakeBytes(), COLOURS + "\x1b[3;5Hab\x1b[K\x1b[4;1H\x1b[2Kcde\x1b[5;1H\x1b[2K" +
                                      "\x1b[6;1H\x1b[2K\x1b[?25h\x1b[2A\x1b[4G");
}

// A terminal of one row shows the text window's row; the bottom row has no
// row there and is never drawn, and a scroll is a line feed on that row.
TEST(TerminalRenderer, OnOneRowTheBottomRowIsNotShown) {
  TerminalRenderer renderer = At({1, 1}, false, {10, 1});
  EXPECT_EQ(renderer.Size(), (ScreenSize{10, 2}));
  renderer.PutCells({2, 1}, "1       2");
  renderer.PutCells({1, 1}, "ab");
  renderer.ScrollTextWindow();
  renderer.PutCells({1, 1}, "c");
  renderer.PlaceCursor({1, 2});
  EXPECT_EQ(renderer.TakeBytes(), COLOURS + "ab\r\nc");
  EXPECT_EQ(renderer.RestoreBytes(), "");
}

TEST(TerminalRenderer, EveryCodeIsOneCharacter) {
  const std::string codes(
      "\x01\xb0\x00"
      "A\x7f\xff",
      6);
  TerminalRenderer utf8 = At({1, 1}, true);
  utf8.PutCells({1, 1}, codes);
  utf8.PlaceCursor({1, 7});
  EXPECT_EQ(utf8.TakeBytes(), COLOURS + "\u263a\u2591 A\u2302\u00a0");
  TerminalRenderer ascii = At({1, 1}, false);
  ascii.PutCells({1, 1}, codes);
  ascii.PlaceCursor({1, 7});
  EXPECT_EQ(ascii.TakeBytes(), COLOURS + "???A??");
}

TEST(TerminalRenderer, CursorShapesAndTheirRestore) {
  TerminalRenderer renderer = At({1, 1});
  EXPECT_EQ(renderer.RestoreBytes(), "");
  struct Step {
    CursorShape shape;
    std::string bytes;
  } steps[] = {
      {CursorShape::kUnderline, "\x1b[3 q"},      {CursorShape::kUnderline, ""},
      {CursorShape::kHidden, "\x1b[?25l"},        {CursorShape::kHidden, ""},
      {CursorShape::kBlock, "\x1b[?25h\x1b[1 q"}, {CursorShape::kUnderline, "\x1b[3 q"},
  };
  for (const Step& step : steps) {
    renderer.SetCursorShape(step.shape);
    EXPECT_EQ(renderer.TakeBytes(), step.bytes);
  }
  EXPECT_EQ(renderer.RestoreBytes(), "\x1b[?25h\x1b[0 q");
}

// The function-key line is blanked when the terminal is handed back; what
// others left on row R is not the program's to blank.
TEST(TerminalRenderer, TheRestoreBlanksTheKeyLineOnlyWhileShown) {
  TerminalRenderer renderer = At({1, 1});
  renderer.PutCells({25, 1}, "1       2");
  EXPECT_EQ(renderer.RestoreBytes(),
            "\x1b"
            "7\x1b[25;1H\x1b[2K\x1b"
            "8");
  renderer.PutCells({25, 1}, std::string(80, ' '));
  EXPECT_EQ(renderer.RestoreBytes(), "");
}

// Before the start the line discipline turned Enter into a line feed; such a
// line feed is Enter again, and a line feed the user typed as Ctrl-J stays one
// when the discipline did not map.
TEST(TypedBeforeStart, ALineFeedTheDisciplineMadeIsEnter) {
  EXPECT_EQ(conio::host::KeysTypedBeforeStart("n\n1\n", true), "n\r1\r");
  EXPECT_EQ(conio::host::KeysTypedBeforeStart("n\n1\n", false), "n\n1\n");
  EXPECT_EQ(conio::host::KeysTypedBeforeStart("\x1b[A\r", true), "\x1b[A\r");
}

TEST(CursorReport, TheAnswerAmongTypedKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<Position> answer;
    std::string typed;
  } cases[] = {
      {"the answer alone", "\x1b[12;40R", Position{12, 40}, ""},
      {"keys before and after", "ab\x1b[3;7Rcd", Position{3, 7}, "abcd"},
      {"an arrow key before", "\x1b[A\x1b[5;1R", Position{5, 1}, "\x1b[A"},
      {"Esc before", "\x1b\x1b[2;2R", Position{2, 2}, "\x1b"},
      {"a second answer is typed", "\x1b[1;2R\x1b[3;4R", Position{1, 2}, "\x1b[3;4R"},
      {"no answer", "\x1b[5;", std::nullopt, "\x1b[5;"},
      {"no row", "\x1b[;5R", std::nullopt, "\x1b[;5R"},
      {"no column", "\x1b[5;R", std::nullopt, "\x1b[5;R"},
  };
  for (const Case& c : cases) {
    CursorReportScanner scanner;
    std::optional<Position> answer;
    for (const char byte : c.bytes) {
      if (const auto at = scanner.Feed(static_cast<unsigned char>(byte))) {
        EXPECT_FALSE(answer.has_value()) << c.what;
        answer = at;
      }
    }
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(scanner.TakeTyped() + scanner.TakeHeld(), c.typed) << c.what;
  }
}

// An answer that comes after the wait for it is over arrives among later
// keys, in reads of any size, and is taken out of them wherever it comes.
// Bytes that start an answer and then rest are keys (Esc, or a key of the
// same form typed by the user), and the answer can still come after them.
TEST(CursorReport, ALateAnswerAmongTheReadsOfKeys) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;  // a rest after each
    std::string typed;
    bool answered;
  } cases[] = {
      {"alone", {"\x1b[1;5R"}, "", true},
      {"between keys", {"1\x1b[1;5R2"}, "12", true},
      {"Esc alone, then the answer", {"\x1b", "\x1b[3;4R"}, "\x1b", true},
      {"an arrow key", {"\x1b[A"}, "\x1b[A", false},
      {"an answer broken off by a rest, then a real one",
       {"\x1b[2;", "7\x1b[9;9R"},
       "\x1b[2;7",
       true},
      {"after the answer the same bytes are a key", {"\x1b[1;5R\x1b[1;5R"}, "\x1b[1;5R", true},
  };
  for (const Case& c : cases) {
    CursorReportScanner scanner;
    std::string typed;
    for (const std::string& read : c.reads) {
      for (const char byte : read)
        scanner.Feed(static_cast<unsigned char>(byte));
      typed += scanner.TakeTyped();
      typed += scanner.TakeHeld();
    }
    EXPECT_EQ(typed, c.typed) << c.what;
    EXPECT_EQ(scanner.Answered(), c.answered) << c.what;
  }
}

}  // namespace
