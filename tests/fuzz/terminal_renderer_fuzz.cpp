// The display model drawn by the terminal renderer on terminals of every
// size, from one cell to more than the model follows, with output, line
// ends that scroll, cursor moves, the bottom row, changes of size and
// redraws in any order. What the renderer sends is played on a small
// terminal of our own; at every hand-over of the bytes (as before each wait
// for a key) its screen, where the model lies, equals the model's cells cell
// for cell and its cursor stands at the model's cursor.
//
// Input: two bytes each for the terminal's columns and rows, one for the
// start (0: no answer to the cursor query), then operations of a byte and
// their arguments.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "conio/console/display.h"
#include "conio/terminal/terminal_renderer.h"
#include "tests/support/test_console.h"

namespace {

using conio::host::Position;
using conio::host::ScreenSize;

// What the renderer sent that a terminal would not take as meant.
void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "the renderer sent %s\n", what);
  std::abort();
}

// Just enough of a terminal for what the renderer sends: printable ASCII,
// CR, LF (scrolling the whole screen on the bottom row), the cursor moves,
// erasing, inserting a line, saving the cursor, and the modes and shapes,
// which change nothing on the screen. Autowrap holds the cursor on the last
// column until the next character.
class Terminal {
 public:
  explicit Terminal(ScreenSize size) { Resize(size); }

  void Resize(ScreenSize size) {
    size_ = size;
    rows_.resize(static_cast<std::size_t>(size.rows));
    for (std::string& row : rows_)
      row.resize(static_cast<std::size_t>(size.columns), ' ');
    at_ = {std::min(at_.row, size.rows), std::min(at_.column, size.columns)};
    wrap_ = false;
  }

  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      if (byte == '\x1b') {
        i = Escape(bytes, i + 1);
      } else if (byte == '\r') {
        at_.column = 1;
        wrap_ = false;
      } else if (byte == '\n') {
        LineFeed();
      } else {
        Require(byte >= 0x20 && byte < 0x7F, "a control code");
        Put(byte);
      }
    }
  }

  const std::string& Row(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }
  Position Cursor() const { return at_; }

 private:
  void Put(char byte) {
    if (wrap_) {
      at_.column = 1;
      LineFeed();
    }
    rows_[static_cast<std::size_t>(at_.row - 1)][static_cast<std::size_t>(at_.column - 1)] = byte;
    if (at_.column < size_.columns) {
      ++at_.column;
    } else {
      wrap_ = true;
    }
  }

  void LineFeed() {
    wrap_ = false;
    if (at_.row < size_.rows) {
      ++at_.row;
      return;
    }
    rows_.erase(rows_.begin());
    rows_.emplace_back(static_cast<std::size_t>(size_.columns), ' ');
  }

  // Reads the escape sequence after ESC; gives the index of its last byte.
  std::size_t Escape(const std::string& bytes, std::size_t i) {
    Require(i < bytes.size(), "half an escape sequence");
    if (bytes[i] == '7') {
      saved_ = at_;
      return i;
    }
    if (bytes[i] == '8') {
      at_ = saved_;
      wrap_ = false;
      return i;
    }
    Require(bytes[i] == '[', "an unknown escape sequence");
    std::vector<int> numbers{0};
    std::string marks;
    for (++i; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        numbers.back() = numbers.back() * 10 + (c - '0');
      } else if (c == ';') {
        numbers.push_back(0);
      } else if (c == '?' || c == ' ') {
        marks += c;
      } else {
        Control(c, numbers, marks);
        return i;
      }
    }
    Require(false, "an unfinished control sequence");
    return i;
  }

  void Control(char final_byte, const std::vector<int>& numbers, const std::string& marks) {
    const int n = std::max(numbers[0], 1);
    wrap_ = false;
    switch (final_byte) {
      case 'A':
        at_.row = std::max(at_.row - n, 1);
        break;
      case 'B':
        at_.row = std::min(at_.row + n, size_.rows);
        break;
      case 'G':
        at_.column = std::min(n, size_.columns);
        break;
      case 'H':
        Require(numbers.size() == 2 && numbers[0] >= 1 && numbers[0] <= size_.rows &&
                    numbers[1] >= 1 && numbers[1] <= size_.columns,
                "a cursor position off the screen");
        at_ = {numbers[0], numbers[1]};
        break;
      case 'K': {
        std::string& row = rows_[static_cast<std::size_t>(at_.row - 1)];
        const std::size_t from = numbers[0] == 2 ? 0 : static_cast<std::size_t>(at_.column - 1);
        row.replace(from, row.size() - from, row.size() - from, ' ');
        break;
      }
      case 'L':
        rows_.insert(rows_.begin() + (at_.row - 1),
                     std::string(static_cast<std::size_t>(size_.columns), ' '));
        rows_.pop_back();
        at_.column = 1;
        break;
      case 'r':  // the whole screen as the region, which homes the cursor
        at_ = {1, 1};
        break;
      case 'l':
      case 'h':
        // Origin mode off also homes the cursor; the rest are modes the
        // drawing does not rely on.
        if (marks == "?" && numbers[0] == 6) at_ = {1, 1};
        break;
      case 'm':
      case 'q':
        break;
      default:
        Require(false, "an unknown control sequence");
    }
  }

  ScreenSize size_{};
  std::vector<std::string> rows_;
  Position at_{1, 1};
  Position saved_{1, 1};
  bool wrap_ = false;
};

// The model's screen grid and the renderer, both fed every call.
class TeeConsole final : public kavlorn_test::TestConsole {
 public:
  TeeConsole(ScreenSize terminal, std::optional<Position> answer)
      : kavlorn_test::TestConsole("", {true, true}, terminal),
        renderer(terminal, false),
        shown(terminal),
        answer_(answer) {}

  Position StartCursor() override {
    const Position at = renderer.Start(answer_);
    screen.cursor = at;
    return at;
  }
  void PutCells(Position at, std::string_view codes) override {
    TestConsole::PutCells(at, codes);
    renderer.PutCells(at, codes);
  }
  void ScrollTextWindow() override {
    TestConsole::ScrollTextWindow();
    renderer.ScrollTextWindow();
  }
  void PlaceCursor(Position at) override {
    TestConsole::PlaceCursor(at);
    renderer.PlaceCursor(at);
  }
  void ResizeDisplay(ScreenSize size, int rows_dropped) override {
    TestConsole::ResizeDisplay(size, rows_dropped);
    renderer.Resize(terminal, rows_dropped);
  }

  // The terminal shows the model where the model lies on it.
  void Check() {
    shown.Feed(renderer.TakeBytes());
    const ScreenSize model = screen.size;
    const int offset = std::max(0, terminal.rows - model.rows);
    for (int r = 1; r <= model.rows; ++r) {
      const int row = r + offset;
      if (row > terminal.rows) continue;
      std::string want = screen.Row(r);
      for (char& c : want)
        if (c < 0x20 || c > 0x7E) c = '?';
      if (shown.Row(row).compare(0, want.size(), want) != 0) {
        std::fprintf(stderr, "row %d shows |%s|, the model has |%s|\n", row, shown.Row(row).c_str(),
                     want.c_str());
        std::abort();
      }
    }
    const Position cursor = screen.cursor;
    const Position want{cursor.row + offset, std::min(cursor.column, model.columns)};
    if (cursor.row + offset <= terminal.rows && shown.Cursor() != want) {
      std::fprintf(stderr, "the cursor is at %d %d, the model's at %d %d\n", shown.Cursor().row,
                   shown.Cursor().column, want.row, want.column);
      std::abort();
    }
  }

  conio::host::TerminalRenderer renderer;
  Terminal shown;

 private:
  std::optional<Position> answer_;
};

struct Input {
  const std::uint8_t* data;
  std::size_t size;

  bool Empty() const { return size == 0; }
  unsigned Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // Mostly small sizes, and some beyond what the model follows.
  int Length() {
    const unsigned b = Byte();
    return b < 240 ? static_cast<int>(b % 40 + 1) : static_cast<int>(1016 + b % 16);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  ScreenSize terminal{in.Length(), in.Length()};
  const unsigned start = in.Byte();
  std::optional<Position> answer;
  if (start != 0)
    answer = Position{static_cast<int>(start % 50 + 1), static_cast<int>(in.Byte() % 50 + 1)};
  TeeConsole console(terminal, answer);
  conio::Display display(console);
  console.Check();
  int resizes = 0;
  while (!in.Empty()) {
    switch (in.Byte() % 8) {
      case 0: {
        std::string text(in.Byte() % 100, ' ');
        for (char& c : text)
          c = static_cast<char>(in.Byte());
        display.PutText(text);
        break;
      }
      case 1:
        display.LineEnd();
        break;
      case 2:
        display.PlaceCursor({static_cast<int>(in.Byte()), static_cast<int>(in.Byte())});
        break;
      case 3:
        display.SetBottomRow(in.Byte() % 2 ? "1       2       3" : "");
        break;
      case 4:
        // A full redraw of a large screen is a megabyte: a few per input.
        if (++resizes > 4) break;
        console.terminal = {in.Length(), in.Length()};
        console.shown.Resize(console.terminal);
        if (console.renderer.TakeTerminalSize(console.terminal)) display.FollowTerminalSize();
        break;
      case 5:
        console.renderer.Redraw();
        break;
      case 6:
        display.EraseFrom({static_cast<int>(in.Byte() % 50), static_cast<int>(in.Byte() % 50)});
        break;
      case 7:
        console.Check();
        break;
    }
  }
  console.Check();
  return 0;
}
