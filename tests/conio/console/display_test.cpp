// The display model against the test host's screen grid: the cursor and the
// pending wrap, the line end, scrolling that leaves the bottom row alone, and
// where output starts.

#include "conio/console/display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "conio/host/display_size.h"
#include "tests/support/test_console.h"

namespace {

using conio::Display;
using kavlorn_test::ConsoleFlags;
using kavlorn_test::Position;
using kavlorn_test::ScreenSize;
using kavlorn_test::TestConsole;

constexpr ScreenSize SMALL{10, 5};  // W = 10, R = 5: rows 1 to 4 are the text window

// A display on a screen whose cursor stands at `start`, with rows filled
// beforehand as the terminal showed them.
struct Rig {
  explicit Rig(ScreenSize size, Position start = {1, 1},
               const std::vector<std::string>& shown_before = {})
      : console("", ConsoleFlags{true, true}, size) {
    console.start_cursor = start;
    for (std::size_t r = 0; r < shown_before.size(); ++r)
      console.screen.Fill(static_cast<int>(r + 1), shown_before[r]);
    display.emplace(console);
  }
  std::vector<std::string> Rows() const { return console.screen.TrimmedRows(); }

  TestConsole console;
  std::optional<Display> display;
};

TEST(Display, AFullRowWrapsOnlyWhenTheNextCharacterComes) {
  Rig rig(SMALL);
  rig.display->PutText("0123456789");
  EXPECT_EQ(rig.display->Cursor(), (Position{1, 11}));
  EXPECT_EQ(rig.console.screen.cursor, (Position{1, 11}));
  EXPECT_EQ(rig.Rows()[1], "");
  rig.display->PutChar('x');
  EXPECT_EQ(rig.Rows(), (std::vector<std::string>{"0123456789", "x", "", "", ""}));
  EXPECT_EQ(rig.display->Cursor(), (Position{2, 2}));
}

TEST(Display, LineEndGoesToTheNextRowOrScrollsAtTheBottomOfTheWindow) {
  struct Case {
    const char* what;
    Position start;
    std::string text;
    Position after;
    int scrolls;
  } cases[] = {
      {"inside a row", {1, 1}, "abc", {2, 1}, 0},
      {"after a full row: one movement, no empty row", {1, 1}, "0123456789", {2, 1}, 0},
      {"at the bottom of the window", {4, 1}, "abc", {4, 1}, 1},
      {"after a full row at the bottom of the window", {4, 1}, "0123456789", {4, 1}, 1},
  };
  for (const Case& c : cases) {
    Rig rig(SMALL, c.start);
    rig.display->PutText(c.text);
    rig.display->LineEnd();
    EXPECT_EQ(rig.display->Cursor(), c.after) << c.what;
    EXPECT_EQ(rig.console.screen.cursor, c.after) << c.what;
    EXPECT_EQ(rig.console.screen.scrolls, c.scrolls) << c.what;
  }
}

TEST(Display, ALineEndOnTheBottomRowScrollsTheWindow) {
  Rig rig(SMALL);
  rig.display->PlaceCursor({5, 3});
  rig.display->LineEnd();
  EXPECT_EQ(rig.display->Cursor(), (Position{4, 1}));
  EXPECT_EQ(rig.console.screen.scrolls, 1);
}

TEST(Display, ScrollingLeavesTheBottomRowWhereItIs) {
  Rig rig(SMALL, {4, 3}, {"r1", "r2", "r3", "r4", "bottom"});
  rig.display->LineEnd();
  EXPECT_EQ(rig.Rows(), (std::vector<std::string>{"r2", "r3", "r4", "", "bottom"}));
  EXPECT_EQ(rig.display->Cursor(), (Position{4, 1}));
  rig.display->PutText("0123456789ab");  // wraps at the bottom of the window
  EXPECT_EQ(rig.Rows(), (std::vector<std::string>{"r3", "r4", "0123456789", "ab", "bottom"}));
  EXPECT_EQ(rig.display->Cursor(), (Position{4, 3}));
  EXPECT_EQ(rig.console.screen.scrolled_off[0].substr(0, 2), "r1");
}

// The bottom row stays while the window scrolls, whatever it holds: text
// from before the start, or the function-key line, which the cursor never
// visits.
TEST(Display, TheBottomRowStaysWhileTheWindowScrolls) {
  Rig rig(SMALL, {4, 1}, {"r1", "r2", "r3", "r4", "before"});
  rig.display->LineEnd();
  EXPECT_EQ(rig.Rows(), (std::vector<std::string>{"r2", "r3", "r4", "", "before"}));

  rig.display->SetBottomRow("1       2  ");
  EXPECT_EQ(rig.Rows()[4], "1       2");
  EXPECT_EQ(rig.console.screen.cursor, (Position{4, 1}));
  rig.display->PutText("x");
  rig.display->LineEnd();
  EXPECT_EQ(rig.Rows(), (std::vector<std::string>{"r3", "r4", "x", "", "1       2"}));

  rig.display->SetBottomRow("");
  EXPECT_EQ(rig.Rows()[4], "");
}

TEST(Display, OutputStartsWhereTheTerminalsCursorStands) {
  struct Case {
    const char* what;
    Position start;
    Position cursor;  // where output starts
    int scrolls;      // after the first output
  } cases[] = {
      {"row 1", {1, 1}, {1, 1}, 0},
      {"inside the window", {3, 5}, {3, 5}, 0},
      {"bottom row: one row higher, after one scroll", {5, 4}, {4, 4}, 1},
      {"beyond the screen", {9, 40}, {4, 10}, 1},
  };
  for (const Case& c : cases) {
    Rig rig(SMALL, c.start);
    EXPECT_EQ(rig.display->Cursor(), c.cursor) << c.what;
    EXPECT_EQ(rig.console.screen.cursor, c.cursor) << c.what;
    EXPECT_EQ(rig.console.screen.scrolls, 0) << c.what;  // nothing before the first output
    rig.display->PutChar('a');
    EXPECT_EQ(rig.console.screen.scrolls, c.scrolls) << c.what;
    EXPECT_EQ(rig.console.screen.Row(c.cursor.row)[c.cursor.column - 1], 'a') << c.what;
  }
}

TEST(Display, AStartOnTheBottomRowOfAFullScreenScrollsOnceAtTheFirstOutput) {
  Rig rig(SMALL, {5, 1}, {"r1", "r2", "r3", "r4"});
  rig.display->PutText("ab");
  EXPECT_EQ(rig.Rows(), (std::vector<std::string>{"r2", "r3", "r4", "ab", ""}));
  EXPECT_EQ(rig.console.screen.scrolls, 1);

  // A line end as the first output: the start's scroll and its own.
  Rig again(SMALL, {5, 1}, {"r1", "r2", "r3", "r4"});
  again.display->LineEnd();
  EXPECT_EQ(again.Rows(), (std::vector<std::string>{"r3", "r4", "", "", ""}));
  EXPECT_EQ(again.display->Cursor(), (Position{4, 1}));
}

TEST(Display, TextThatFitsTheRowIsDrawnInOneOperation) {
  Rig rig(ScreenSize{80, 25}, {1, 60});
  rig.display->PutText(std::string(21, 'a'));
  EXPECT_EQ(rig.console.screen.cell_writes, 1);
  EXPECT_EQ(rig.display->Cursor(), (Position{1, 81}));
  rig.display->PutText(std::string(100, 'b'));  // 80 on the next row, 20 on the one after
  EXPECT_EQ(rig.console.screen.cell_writes, 3);
  EXPECT_EQ(rig.Rows()[1], std::string(80, 'b'));
  EXPECT_EQ(rig.Rows()[2], std::string(20, 'b'));
}

TEST(Display, CursorPlacementStaysOnTheScreen) {
  struct Case {
    Position wanted, got;
  } cases[] = {
      {{3, 7}, {3, 7}},
      {{3, 11}, {3, 11}},  // the pending wrap
      {{0, 0}, {1, 1}},
      {{6, 12}, {5, 11}},
  };
  for (const Case& c : cases) {
    Rig rig(SMALL);
    rig.display->PlaceCursor(c.wanted);
    EXPECT_EQ(rig.display->Cursor(), c.got);
    EXPECT_EQ(rig.console.screen.cursor, c.got);
  }
}

// The terminal's size changes: the window keeps its rows up to the cursor's
// at its bottom, or moves them as the terminal tells it moved its own as far
// as the cursor's row stays in the window; every row is cut or padded, and
// the bottom row's codes come back on the new bottom row. W = 10, R = 5
// before; rows 1 to 4 hold "r1" to "r4" and the cursor is on row 4 after
// "r4" unless a case says otherwise.
TEST(Display, TheModelTakesTheTerminalsNewSize) {
  struct Case {
    const char* what;
    ScreenSize terminal;
    Position cursor;
    int dropped;
    std::vector<std::string> rows;
    Position after;
    std::optional<int> moved_up = std::nullopt;
  } cases[] = {
      {"two rows pulled back in above",
       {10, 7},
       {4, 3},
       -2,
       {"", "", "r1", "r2", "r3", "r4", "1 2"},
       {6, 3},
       -2},
      {"one row pushed off where blank rows could come below",
       {10, 7},
       {4, 3},
       1,
       {"r2", "r3", "r4", "", "", "", "1 2"},
       {3, 3},
       1},
      {"fewer pushed off than the window needs",
       {10, 3},
       {4, 3},
       2,
       {"r3", "r4", "1 2"},
       {2, 3},
       1},
      {"the cursor's row pushed off the top",
       {10, 7},
       {4, 3},
       3,
       {"r4", "", "", "", "", "", "1 2"},
       {1, 3},
       5},
      {"the same size, a row pulled in above",
       {10, 5},
       {2, 3},
       -1,
       {"", "r1", "r2", "r3", "1 2"},
       {3, 3},
       -1},
      {"fewer rows: the top ones go", {10, 3}, {4, 3}, 2, {"r3", "r4", "1 2"}, {2, 3}},
      {"fewer rows, the cursor high: the rows below go",
       {10, 3},
       {2, 3},
       0,
       {"r1", "r2", "1 2"},
       {2, 3}},
      {"more rows: blank rows below",
       {10, 7},
       {4, 3},
       0,
       {"r1", "r2", "r3", "r4", "", "", "1 2"},
       {4, 3}},
      {"narrower: cut, the cursor at the pending wrap",
       {2, 5},
       {4, 9},
       0,
       {"r1", "r2", "r3", "r4", "1"},
       {4, 3}},
      {"one row: a window of one row", {10, 1}, {4, 3}, 3, {"r4", "1 2"}, {1, 3}},
      {"beyond what the model follows", {65535, 65535}, {4, 3}, 0, {}, {4, 3}},
  };
  for (const Case& c : cases) {
    Rig rig(SMALL, {1, 1}, {"r1", "r2", "r3", "r4"});
    rig.display->SetBottomRow("1 2");
    rig.display->PlaceCursor(c.cursor);
    rig.console.terminal = c.terminal;
    rig.console.rows_moved_up = c.moved_up;
    const std::optional<conio::DisplayResize> resize = rig.display->FollowTerminalSize();
    ASSERT_TRUE(resize.has_value()) << c.what;
    EXPECT_EQ(resize->old_width, 10) << c.what;
    EXPECT_EQ(resize->rows_dropped, c.dropped) << c.what;
    const ScreenSize model = conio::host::DisplayModelSize(c.terminal);
    EXPECT_EQ(rig.display->Width(), model.columns) << c.what;
    EXPECT_EQ(rig.display->Rows(), model.rows) << c.what;
    EXPECT_EQ(rig.display->Cursor(), c.after) << c.what;
    EXPECT_EQ(rig.console.screen.cursor, c.after) << c.what;
    if (!c.rows.empty()) {
      EXPECT_EQ(rig.Rows(), c.rows) << c.what;
    }
    EXPECT_FALSE(rig.display->FollowTerminalSize().has_value()) << c.what;
  }
}

// The model's size for a terminal of any size: the two agree on it.
TEST(Display, EveryTerminalSizeGivesAModelOfBoundedSize) {
  struct Case {
    ScreenSize terminal, model;
  } cases[] = {
      {{1, 1}, {1, 2}},     {{80, 1}, {80, 2}},           {{40, 2}, {40, 2}},
      {{80, 25}, {80, 25}}, {{1024, 1024}, {1024, 1024}}, {{65535, 65535}, {1024, 1024}},
      {{0, 0}, {1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(conio::host::DisplayModelSize(c.terminal), c.model);
    TestConsole console("", ConsoleFlags{true, true}, c.terminal);
    Display display(console);
    EXPECT_EQ(display.Width(), c.model.columns);
    EXPECT_EQ(display.Rows(), c.model.rows);
  }
}

}  // namespace
