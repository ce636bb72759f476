// The print operation on the display and on the stream: where each item
// lands, the fit check, the line end, and the stream's bytes.

#include "conio/console/console_out.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <variant>
#include <vector>

#include "conio/posix/posix_console.h"
#include "conio/posix/posix_terminal_mode.h"
#include "tests/support/test_console.h"

namespace {

using conio::ConsoleOut;
using conio::ItemEnd;
using kavlorn_test::ConsoleFlags;
using kavlorn_test::Position;
using kavlorn_test::ScreenSize;
using kavlorn_test::TestConsole;

const std::string STARS(36, '*');
const std::string LINE_END = "\r\n";

std::string Chars(char c, std::size_t count) {
  return std::string(count, c);
}

struct Item {
  std::variant<std::string, float> what;
  ItemEnd end;
};

struct Case {
  const char* what;
  int width;
  std::size_t before;  // characters already on the row, put without a fit check
  std::vector<Item> items;
  std::vector<std::string> rows;  // the display's rows from the first, trailing blanks cut
  Position cursor;
  std::string stream;  // the stream's bytes after the `before` characters
};

void Print(ConsoleOut& out, const Case& c) {
  out.PutText(Chars('.', c.before));
  for (const Item& item : c.items) {
    if (const auto* text = std::get_if<std::string>(&item.what)) {
      out.PrintString(*text, item.end);
    } else {
      out.PrintNumber(std::get<float>(item.what), item.end);
    }
  }
}

// Items printed from column 1 of row 1 (after `before` characters) on the
// display, and the same items on the stream.
void Check(const Case& c) {
  const ScreenSize size{c.width, 25};
  TestConsole display("", ConsoleFlags{true, true}, size);
  ConsoleOut on_display(display, display.Flags());
  Print(on_display, c);
  std::vector<std::string> rows = display.screen.TrimmedRows();
  rows.resize(c.rows.size());
  EXPECT_EQ(rows, c.rows) << c.what;
  EXPECT_EQ(display.screen.cursor, c.cursor) << c.what;
  EXPECT_EQ(on_display.Screen()->Cursor(), c.cursor) << c.what;
  EXPECT_EQ(display.output, "") << c.what;

  TestConsole stream("", ConsoleFlags{}, size);
  ConsoleOut on_stream(stream, stream.Flags());
  Print(on_stream, c);
  EXPECT_EQ(stream.output, Chars('.', c.before) + c.stream) << c.what;
  EXPECT_EQ(on_stream.Screen(), nullptr) << c.what;
}

TEST(Print, ItemsOnTheDisplayAndOnTheStream) {
  const std::string label = "Number of points read = ";
  const Case cases[] = {
      {"the banner: four full lines and an empty row",
       80,
       0,
       {{STARS, ItemEnd::kLineEnd},
        {"Find the least squares linear fit***", ItemEnd::kLineEnd},
        {"  y = a + b*x                       ", ItemEnd::kLineEnd},
        {STARS, ItemEnd::kLineEnd},
        {"", ItemEnd::kLineEnd}},
       {STARS, "Find the least squares linear fit***", "  y = a + b*x", STARS, "", ""},
       {6, 1},
       STARS + LINE_END + "Find the least squares linear fit***" + LINE_END +
           "  y = a + b*x                       " + LINE_END + STARS + LINE_END + LINE_END},
      {"the report row for 6",
       80,
       0,
       {{label, ItemEnd::kNothing}, {6.0f, ItemEnd::kLineEnd}},
       {"Number of points read =  6", ""},
       {2, 1},
       "Number of points read =  6 \r\n"},
      {"a row of exactly W characters and its line end",
       80,
       0,
       {{Chars('w', 80), ItemEnd::kLineEnd}, {"next", ItemEnd::kNothing}},
       {Chars('w', 80), "next"},
       {2, 5},
       Chars('w', 80) + LINE_END + "next"},
      {"30 characters at column 60 start a fresh row",
       80,
       59,
       {{Chars('b', 30), ItemEnd::kNothing}},
       {Chars('.', 59), Chars('b', 30)},
       {2, 31},
       LINE_END + Chars('b', 30)},
      {"21 characters at column 60 end the row at column W",
       80,
       59,
       {{Chars('b', 21), ItemEnd::kNothing}},
       {Chars('.', 59) + Chars('b', 21), ""},
       {1, 81},
       Chars('b', 21)},
      {"a number item with 77 characters on the row stays, its blank in column W",
       80,
       77,
       {{6.0f, ItemEnd::kNothing}},
       {Chars('.', 77) + " 6", ""},
       {1, 81},
       " 6 "},
      {"a number item with 78 characters on the row moves",
       80,
       78,
       {{6.0f, ItemEnd::kNothing}},
       {Chars('.', 78), " 6"},
       {2, 4},
       LINE_END + " 6 "},
      {"an item longer than a row, at column 1, wraps but is not moved",
       80,
       0,
       {{Chars('l', 100), ItemEnd::kLineEnd}},
       {Chars('l', 80), Chars('l', 20), ""},
       {3, 1},
       Chars('l', 100) + LINE_END},
      {"W = 40: 5 characters after a 36-character row move, 4 stay",
       40,
       0,
       {{STARS, ItemEnd::kNothing},
        {"abcd", ItemEnd::kNothing},
        {STARS, ItemEnd::kNothing},
        {"abcde", ItemEnd::kNothing}},
       {STARS + "abcd", STARS, "abcde"},
       {3, 6},
       STARS + "abcd" + LINE_END + STARS + LINE_END + "abcde"},
      {"W = 40: the count and the number stay on one row of 40",
       40,
       0,
       {{label, ItemEnd::kNothing}, {-1.234568e-5f, ItemEnd::kLineEnd}},
       {"Number of points read = -1.234568E-05"},
       {2, 1},
       label + "-1.234568E-05 \r\n"},
      // On the display the row wrapped, and 20 characters stand on the new
      // row; the stream's row is 100 long, so even an empty item moves.
      {"an empty item after 100 characters",
       80,
       100,
       {{"", ItemEnd::kNothing}},
       {Chars('.', 80), Chars('.', 20)},
       {2, 21},
       LINE_END},
      // 255 characters take the 8-bit stream column from 256 round to 0:
      // the stream then counts nothing on the row.
      {"the stream column passes from 255 to 0",
       80,
       255,
       {{Chars('c', 70), ItemEnd::kNothing}},
       {Chars('.', 80), Chars('.', 80), Chars('.', 80), Chars('.', 15), Chars('c', 70)},
       {5, 71},
       Chars('c', 70)},
  };
  for (const Case& c : cases)
    Check(c);
}

// Character output and the line end carry no fit check: a prompt that does
// not fit in the rest of the row wraps at the right margin instead.
TEST(Print, CharacterOutputIsNeverMovedToAFreshRow) {
  TestConsole display("", ConsoleFlags{true, true}, ScreenSize{40, 25});
  ConsoleOut out(display, display.Flags());
  out.PutText(STARS);
  out.PutText("Read?");
  out.PutChar('n');
  EXPECT_EQ(display.screen.TrimmedRows()[0], STARS + "Read");
  EXPECT_EQ(display.screen.TrimmedRows()[1], "?n");

  TestConsole stream("", ConsoleFlags{}, ScreenSize{40, 25});
  ConsoleOut to_stream(stream, stream.Flags());
  to_stream.PutText(STARS);
  to_stream.PutText("Read?");
  to_stream.PutChar('n');
  to_stream.LineEnd();
  EXPECT_EQ(stream.output, STARS + "Read?n\r\n");
}

// Typed text shows on the terminal's display when standard output is
// redirected, and nothing of the print operation reaches that display.
TEST(Print, WithRedirectedOutputTheDisplayShowsOnlyWhatIsTyped) {
  TestConsole console("", ConsoleFlags{true, false});
  ConsoleOut out(console, console.Flags());
  out.PrintString("Read data from a file (Y/n)? ", ItemEnd::kNothing);
  ASSERT_NE(out.Screen(), nullptr);
  out.Screen()->PutChar('n');
  EXPECT_EQ(console.output, "Read data from a file (Y/n)? ");
  EXPECT_EQ(console.screen.TrimmedRows()[0], "n");
}

// Every print item reaches the stream in one write, its line ends included.
TEST(Print, OneWritePerItemOnTheStream) {
  TestConsole console("");
  ConsoleOut out(console, console.Flags());
  out.PutText(Chars('.', 70));
  out.PrintString("Number of points read = ", ItemEnd::kNothing);  // moved: line end first
  out.PrintNumber(2.0f, ItemEnd::kLineEnd);
  EXPECT_EQ(console.output_writes, 3);
  EXPECT_EQ(console.output, Chars('.', 70) + "\r\nNumber of points read =  2 \r\n");
}

// A closed pipe on standard output loses what is written; the program goes on.
TEST(Stream, AClosedPipeLosesTheOutputQuietly) {
  conio::host::IgnoreWriteSignals();
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);
  const int saved_stdout = ::dup(1);
  ASSERT_GE(saved_stdout, 0);
  ::dup2(pipe_ends[1], 1);
  ::close(pipe_ends[1]);
  {
    conio::host::PosixConsole console;
    console.WriteOutput("lost\r\n");
    console.WriteOutput("lost again\r\n");
  }
  ::dup2(saved_stdout, 1);
  ::close(saved_stdout);
  SUCCEED();  // reached: no signal ended the test, no write looped
}

}  // namespace
