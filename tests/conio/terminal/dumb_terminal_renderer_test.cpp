// What the renderer sends a terminal that takes no control sequence, and
// which TERM values name one.

#include "conio/terminal/dumb_terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using conio::host::DumbTerminalRenderer;
using conio::host::IsDumbTerminal;
using conio::host::Position;
using conio::host::ScreenSize;

constexpr ScreenSize SCREEN{40, 6};

// A renderer started as the display starts it, on the text window's last
// row.
DumbTerminalRenderer Started(ScreenSize terminal = SCREEN, bool utf8 = false) {
  DumbTerminalRenderer renderer(terminal, utf8);
  const Position start = renderer.Start(std::nullopt);
  EXPECT_EQ(start, (Position{terminal.rows - 1, 1}));
  EXPECT_EQ(renderer.TakeBytes(), "");
  return renderer;
}

TEST(DumbTerminal, TermValuesThatTakeNoControlSequence) {
  for (const char* dumb : {"dumb", "dumb-emacs-ansi"})
    EXPECT_TRUE(IsDumbTerminal(dumb)) << dumb;
  for (const char* capable : {"", "xterm", "xterm-256color", "dumber", "dumb-", "Dumb", "unknown",
                              "emacs", "eterm-color", "screen.dumb"})
    EXPECT_FALSE(IsDumbTerminal(capable)) << capable;
}

TEST(DumbTerminal, PrintedLinesAreTextAndCrLf) {
  DumbTerminalRenderer renderer = Started();
  renderer.PutCells({5, 1}, "****");
  renderer.ScrollTextWindow();
  renderer.PutCells({5, 1}, "y = a");
  renderer.ScrollTextWindow();
  renderer.ScrollTextWindow();  // an empty row
  renderer.PutCells({5, 1}, "x(1) = ");
  renderer.PlaceCursor({5, 8});
  EXPECT_EQ(renderer.TakeBytes(), "****\r\ny = a\r\n\r\nx(1) = ");
  // Typing at the end of the line writes the character alone.
  renderer.PutCells({5, 8}, "1");
  renderer.PlaceCursor({5, 9});
  EXPECT_EQ(renderer.TakeBytes(), "1");
  EXPECT_EQ(renderer.TakeBytes(), "");
}

// Rows that leave the model between two takes were shown on their way.
TEST(DumbTerminal, RowsScrolledOffBeforeATakeAreShown) {
  DumbTerminalRenderer renderer = Started({40, 2});
  renderer.PutCells({1, 1}, "abc");
  renderer.ScrollTextWindow();
  renderer.PutCells({1, 1}, "de");
  renderer.ScrollTextWindow();
  renderer.PlaceCursor({1, 1});
  EXPECT_EQ(renderer.TakeBytes(), "abc\r\nde\r\n");
}

// A change behind the cursor is a CR and the line again up to the change's
// end, blanks included; the cursor is then put by a CR and the line up to
// it, or by writing the cells on to it.
TEST(DumbTerminal, AnEditWritesTheLineAgainAfterACr) {
  DumbTerminalRenderer renderer = Started();
  renderer.PutCells({5, 1}, "x(1) = 12");
  renderer.PlaceCursor({5, 10});
  EXPECT_EQ(renderer.TakeBytes(), "x(1) = 12");
  // Backspace: the freed cell blanked, the cursor on it.
  renderer.PutCells({5, 9}, " ");
  renderer.PlaceCursor({5, 9});
  EXPECT_EQ(renderer.TakeBytes(), "\rx(1) = 1 \rx(1) = 1");
  // Left, then Right over a cell.
  renderer.PlaceCursor({5, 8});
  EXPECT_EQ(renderer.TakeBytes(), "\rx(1) = ");
  renderer.PlaceCursor({5, 9});
  EXPECT_EQ(renderer.TakeBytes(), "1");
  // Inserted before the 1: the line from the cursor on is written over.
  renderer.PutCells({5, 8}, "71");
  renderer.PlaceCursor({5, 9});
  EXPECT_EQ(renderer.TakeBytes(), "\rx(1) = 71\rx(1) = 7");
  // Esc: the line blanked back to the prompt.
  renderer.PutCells({5, 8}, "  ");
  renderer.PlaceCursor({5, 8});
  EXPECT_EQ(renderer.TakeBytes(), "\rx(1) =   \rx(1) = ");
}

// A line that wraps onto the next row goes on there after CR LF; when the
// edit goes back to the row above, that row is written anew on a fresh line.
TEST(DumbTerminal, ALineWrappedBackIsWrittenOnAFreshLine) {
  DumbTerminalRenderer renderer = Started({10, 6});
  renderer.PutCells({5, 1}, "> abcdefgh");
  renderer.ScrollTextWindow();
  renderer.PutCells({5, 1}, "ij");
  renderer.PlaceCursor({5, 3});
  EXPECT_EQ(renderer.TakeBytes(), "> abcdefgh\r\nij");
  // Esc: the line blanked on both rows, the cursor back on the first.
  renderer.PutCells({4, 3}, "        ");
  renderer.PutCells({5, 1}, "  ");
  renderer.PlaceCursor({4, 3});
  EXPECT_EQ(renderer.TakeBytes(), "\r  \r\n> ");
  // Typing goes on there; the row below shows again once the cursor is on it.
  renderer.PutCells({4, 3}, "klmnopqr");
  renderer.PutCells({5, 1}, "s");
  renderer.PlaceCursor({5, 2});
  EXPECT_EQ(renderer.TakeBytes(), "klmnopqr\r\ns");
}

// The function-key line, the cursor's shape and the restore at the end
// send nothing.
TEST(DumbTerminal, TheBottomRowAndTheCursorShapeAreNotShown) {
  DumbTerminalRenderer renderer = Started();
  renderer.PutCells({6, 1}, "1       2       3");
  renderer.SetCursorShape(conio::host::CursorShape::kBlock);
  renderer.PlaceCursor({5, 1});
  EXPECT_EQ(renderer.TakeBytes(), "");
  EXPECT_EQ(renderer.RestoreBytes(), "");
}

// After a stop the shell's "fg" has left the cursor on an empty line: the
// current row is written again there. After a new width the terminal may
// have wrapped the line anew: the row is written again on a fresh line.
TEST(DumbTerminal, AResumeWritesTheLineAgainANewWidthOnAFreshLine) {
  DumbTerminalRenderer renderer = Started();
  renderer.PutCells({5, 1}, "More data (Y/n)? ");
  renderer.PlaceCursor({5, 18});
  renderer.TakeBytes();
  renderer.Redraw();
  EXPECT_EQ(renderer.TakeBytes(), "\rMore data (Y/n)? ");
  // Only the height changes: the line stays.
  EXPECT_FALSE(renderer.TakeTerminalSize({40, 6}, std::nullopt));
  ASSERT_TRUE(renderer.TakeTerminalSize({40, 4}, std::nullopt));
  renderer.Resize({40, 4}, 2);
  renderer.PlaceCursor({3, 18});
  EXPECT_EQ(renderer.TakeBytes(), "");
  renderer.Resize({12, 4}, 0);
  renderer.PlaceCursor({3, 13});
  EXPECT_EQ(renderer.TakeBytes(), "\r\nMore data (Y");
}

// A terminal that knows CR and LF only: what it shows on its current line.
struct PlainTerminal {
  std::vector<std::string> lines{""};
  std::size_t column = 0;

  void Take(const std::string& bytes) {
    for (const char byte : bytes) {
      ASSERT_NE(byte, '\x1b');
      if (byte == '\r') {
        column = 0;
      } else if (byte == '\n') {
        lines.emplace_back();
      } else {
        std::string& line = lines.back();
        if (line.size() <= column) line.resize(column + 1, ' ');
        line[column++] = byte;
      }
    }
  }
};

std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Random drawing as the display does it, a few calls between two takes:
// after every take, the terminal's current line shows the cursor's row and
// its cursor is in the cursor's column, every row that left the model's top
// is among the lines shown, and no byte is ESC.
TEST(DumbTerminal, TheCurrentLineAlwaysShowsTheCursorsRow) {
  std::mt19937 random(28);
  for (int run = 0; run < 200; ++run) {
    const ScreenSize size{1 + static_cast<int>(random() % 12), 2 + static_cast<int>(random() % 4)};
    DumbTerminalRenderer renderer = Started(size);
    std::vector<std::string> model(static_cast<std::size_t>(size.rows),
                                   std::string(static_cast<std::size_t>(size.columns), ' '));
    PlainTerminal terminal;
    Position cursor{size.rows - 1, 1};
    std::vector<std::string> scrolled_off;
    for (int step = 0; step < 200; ++step) {
      const unsigned kind = random() % 6;
      if (kind == 0) {
        scrolled_off.push_back(WithoutTrailingBlanks(model[0]));
        std::rotate(model.begin(), model.begin() + 1, model.end() - 1);
        model[static_cast<std::size_t>(size.rows - 2)].assign(
            static_cast<std::size_t>(size.columns), ' ');
        renderer.ScrollTextWindow();
      } else if (kind <= 3) {
        const int row = 1 + static_cast<int>(random() % static_cast<unsigned>(size.rows));
        const int column = 1 + static_cast<int>(random() % static_cast<unsigned>(size.columns));
        std::string codes(1 + random() % static_cast<unsigned>(size.columns + 1 - column), ' ');
        for (char& code : codes)
          code = random() % 3 == 0 ? ' ' : static_cast<char>('a' + random() % 26);
        model[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(column - 1),
                                                         codes.size(), codes);
        renderer.PutCells({row, column}, codes);
      } else {
        cursor = {1 + static_cast<int>(random() % static_cast<unsigned>(size.rows - 1)),
                  1 + static_cast<int>(random() % static_cast<unsigned>(size.columns + 1))};
        renderer.PlaceCursor(cursor);
      }
      if (random() % 3 != 0) continue;
      terminal.Take(renderer.TakeBytes());
      const std::string& row = model[static_cast<std::size_t>(cursor.row - 1)];
      ASSERT_EQ(WithoutTrailingBlanks(terminal.lines.back()), WithoutTrailingBlanks(row))
          << "run " << run << " step " << step;
      ASSERT_EQ(terminal.column, static_cast<std::size_t>(cursor.column - 1))
          << "run " << run << " step " << step;
    }
    terminal.Take(renderer.TakeBytes());
    std::vector<std::string> shown;
    for (const std::string& line : terminal.lines)
      shown.push_back(WithoutTrailingBlanks(line));
    // A row left blank was never the program's to show.
    for (const std::string& row : scrolled_off) {
      if (row.empty()) continue;
      ASSERT_NE(std::find(shown.begin(), shown.end(), row), shown.end()) << row << " run " << run;
    }
  }
}

}  // namespace
