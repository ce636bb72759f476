// The display model drawn by the terminal renderer on terminals of every
// size, from one cell to more than the model follows, with output, line
// ends that scroll, cursor moves, the bottom row, changes of size and
// redraws in any order. What the renderer sends is played on a small
// terminal of our own; at every hand-over of the bytes (as before each wait
// for a key) its screen, where the model lies, equals the model's cells cell
// for cell and its cursor stands at the model's cursor. A change of size
// either keeps the terminal's rows where they are, or moves them as tmux
// does: rows folded at a narrower width by their written columns, a shrink
// pushing rows into a scrollback, a grow pulling them back, and the cursor
// asked where it went.
//
// Input: two bytes each for the terminal's columns and rows, one for the
// start (0: no answer to the cursor query), then operations of a byte and
// their arguments.

#include <algorithm>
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
// column until the next character. A cell the program wrote keeps a mark
// (its top bit) until it is blanked, or leaves the screen and comes back as
// the terminal's own.
class Terminal {
 public:
  explicit Terminal(ScreenSize size) { Resize(size); }

  void Resize(ScreenSize size) {
    size_ = size;
    rows_.resize(static_cast<std::size_t>(size.rows));
    used_.resize(rows_.size(), 0);
    for (std::size_t r = 0; r < rows_.size(); ++r)
      Cut(r);
    at_ = {std::min(at_.row, size.rows), std::min(at_.column, size.columns)};
    wrap_ = false;
  }

  // A new size as tmux takes it: a narrower screen folds each row by its
  // written columns, the cursor going with its cell (to the last piece when
  // it stands past them); then blank rows below the cursor go, or the top
  // rows into the scrollback, until the rows fit, and a taller screen takes
  // rows back from the scrollback before it adds blank ones below.
  void Reflow(ScreenSize size) {
    std::vector<std::string> rows;
    std::vector<int> used;
    Position at = at_;
    const int width = size.columns;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const int pieces = width < size_.columns ? std::max(1, (used_[r] + width - 1) / width) : 1;
      if (static_cast<int>(r) + 1 == at_.row) {
        const int piece = std::min((at_.column - 1) / width, pieces - 1);
        at = {static_cast<int>(rows.size()) + piece + 1,
              std::min(at_.column - piece * width, width)};
      }
      for (int p = 0; p < pieces; ++p) {
        const auto from = std::min(rows_[r].size(), static_cast<std::size_t>(p) * width);
        rows.push_back(rows_[r].substr(from, static_cast<std::size_t>(width)));
        used.push_back(pieces == 1 ? used_[r] : std::clamp(used_[r] - p * width, 0, width));
      }
    }
    while (static_cast<int>(rows.size()) > std::max(size.rows, at.row) && used.back() == 0 &&
           rows.back().find_first_not_of(' ') == std::string::npos) {
      rows.pop_back();
      used.pop_back();
    }
    // The cursor's row stays on the screen: rows past that go off the bottom.
    const int excess = static_cast<int>(rows.size()) - size.rows;
    const int pushed = std::min(excess, at.row - 1);
    if (pushed > 0) {
      history_.insert(history_.end(), rows.begin(), rows.begin() + pushed);
      rows.erase(rows.begin(), rows.begin() + pushed);
      used.erase(used.begin(), used.begin() + pushed);
      at.row -= pushed;
    }
    const int back = std::min(-excess, static_cast<int>(history_.size()));
    if (back > 0) {
      for (auto row = history_.end() - back; row != history_.end(); ++row)
        for (char& c : *row)
          c = static_cast<char>(c & 0x7F);
      rows.insert(rows.begin(), history_.end() - back, history_.end());
      history_.resize(history_.size() - static_cast<std::size_t>(back));
      std::vector<int> pulled;
      for (int r = 0; r < back; ++r)
        pulled.push_back(
            static_cast<int>(rows[static_cast<std::size_t>(r)].find_last_not_of(' ') + 1));
      used.insert(used.begin(), pulled.begin(), pulled.end());
      at.row += back;
    }
    rows.resize(static_cast<std::size_t>(size.rows));
    used.resize(rows.size(), 0);
    rows_ = std::move(rows);
    used_ = std::move(used);
    size_ = size;
    for (std::size_t r = 0; r < rows_.size(); ++r)
      Cut(r);
    at_ = at;
    wrap_ = false;
  }

  // The shell's prompt left of where the program starts: written blanks.
  void Prompt(Position at) {
    if (at.row >= 1 && at.row <= size_.rows)
      used_[static_cast<std::size_t>(at.row - 1)] = std::min(at.column - 1, size_.columns);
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

  std::string Row(int row) const {
    std::string cells = rows_[static_cast<std::size_t>(row - 1)];
    for (char& c : cells)
      c = static_cast<char>(c & 0x7F);
    return cells;
  }
  // Whether the program wrote the cell, and it has stayed on the screen.
  bool Drawn(int row, int column) const {
    return (rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] &
            0x80) != 0;
  }
  Position Cursor() const { return at_; }

 private:
  void Put(char byte) {
    if (wrap_) {
      at_.column = 1;
      LineFeed();
    }
    rows_[static_cast<std::size_t>(at_.row - 1)][static_cast<std::size_t>(at_.column - 1)] =
        static_cast<char>(byte | 0x80);
    int& used = used_[static_cast<std::size_t>(at_.row - 1)];
    used = std::max(used, at_.column);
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
    history_.push_back(rows_.front());
    rows_.erase(rows_.begin());
    rows_.emplace_back(static_cast<std::size_t>(size_.columns), ' ');
    used_.erase(used_.begin());
    used_.push_back(0);
  }

  // A row at the screen's width; what it wrote past it is gone.
  void Cut(std::size_t r) {
    rows_[r].resize(static_cast<std::size_t>(size_.columns), ' ');
    used_[r] = std::min(used_[r], size_.columns);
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
        // Blanked whole, a row has no written columns; blanked in part, it
        // keeps them, as tmux counts.
        if (numbers[0] == 2) used_[static_cast<std::size_t>(at_.row - 1)] = 0;
        break;
      }
      case 'L':
        rows_.insert(rows_.begin() + (at_.row - 1),
                     std::string(static_cast<std::size_t>(size_.columns), ' '));
        rows_.pop_back();
        used_.insert(used_.begin() + (at_.row - 1), 0);
        used_.pop_back();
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
  std::vector<int> used_;  // the columns written on each row, blanks too
  std::vector<std::string> history_;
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
        known(static_cast<std::size_t>(screen.size.rows),
              std::string(static_cast<std::size_t>(screen.size.columns), 'y')),
        answer_(answer) {}

  Position StartCursor() override {
    const Position at = renderer.Start(answer_);
    screen.cursor = at;
    if (answer_) shown.Prompt({at.row + std::max(0, terminal.rows - screen.size.rows), at.column});
    return at;
  }
  std::optional<int> RowsMovedUp() const override { return renderer.RowsMovedUp(); }
  void PutCells(Position at, std::string_view codes) override {
    TestConsole::PutCells(at, codes);
    renderer.PutCells(at, codes);
    known[static_cast<std::size_t>(at.row - 1)].replace(static_cast<std::size_t>(at.column - 1),
                                                        codes.size(), codes.size(), 'y');
  }
  void ScrollTextWindow() override {
    TestConsole::ScrollTextWindow();
    renderer.ScrollTextWindow();
    std::rotate(known.begin(), known.begin() + 1, known.end() - 1);
    *(known.end() - 2) = std::string(known.back().size(), 'y');
  }
  void PlaceCursor(Position at) override {
    TestConsole::PlaceCursor(at);
    renderer.PlaceCursor(at);
  }
  void ResizeDisplay(ScreenSize size, int rows_dropped) override {
    TestConsole::ResizeDisplay(size, rows_dropped);
    renderer.Resize(terminal, rows_dropped);
    // A terminal that did not tell may keep rows the model dropped.
    if (!renderer.RowsMovedUp()) untold_resize_ = true;
    std::vector<std::string> cells;
    const auto cut = [&](std::string row) {
      row.resize(static_cast<std::size_t>(size.columns), 'y');
      return row;
    };
    for (int r = 1; r < size.rows; ++r) {
      const int from = r + rows_dropped;
      cells.push_back(from >= 1 && from < static_cast<int>(known.size())
                          ? cut(known[static_cast<std::size_t>(from - 1)])
                          : cut(""));
    }
    cells.push_back(cut(known.back()));
    known = std::move(cells);
    // Where the terminal moved its rows itself, the shell's cells above the
    // program's first one are the terminal's, rows pulled back in among them.
    if (!renderer.RowsMovedUp()) return;
    const Position first = renderer.FirstCell();
    for (int r = 1; r <= first.row; ++r) {
      std::string& row = known[static_cast<std::size_t>(r - 1)];
      const std::size_t end =
          r < first.row ? row.size() : static_cast<std::size_t>(first.column - 1);
      row.replace(0, end, end, 'n');
    }
  }

  // The terminal shows the model where the model lies on it, every cell
  // that the terminal has as the model does.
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
      std::string got = shown.Row(row).substr(0, want.size());
      const std::string& knows = known[static_cast<std::size_t>(r - 1)];
      for (std::size_t c = 0; c < want.size(); ++c)
        if (knows[c] == 'n') want[c] = got[c] = '.';
      if (got != want) {
        std::fprintf(stderr, "row %d shows |%s|, the model has |%s|\n", row, got.c_str(),
                     want.c_str());
        std::abort();
      }
    }
    CheckNothingDrawnAbove(offset);
    const Position cursor = screen.cursor;
    const Position want{cursor.row + offset, std::min(cursor.column, model.columns)};
    if (cursor.row + offset <= terminal.rows && shown.Cursor() != want) {
      std::fprintf(stderr, "the cursor is at %d %d, the model's at %d %d\n", shown.Cursor().row,
                   shown.Cursor().column, want.row, want.column);
      std::abort();
    }
  }

  // Above the program's first cell, in the model's text window, the terminal
  // shows only its own cells: no copy of a row the program drew is left
  // there when the terminal moved its rows.
  void CheckNothingDrawnAbove(int offset) const {
    if (untold_resize_) return;
    const Position first = renderer.FirstCell();
    // The bottom row is the function-key line's, whatever the first row.
    for (int r = 1; r <= first.row && r < screen.size.rows && r + offset <= terminal.rows; ++r) {
      const int end = r < first.row ? screen.size.columns : first.column - 1;
      for (int c = 1; c <= end; ++c) {
        if (!shown.Drawn(r + offset, c)) continue;
        std::fprintf(stderr, "row %d keeps a cell the program drew, above its first row %d\n",
                     r + offset, first.row + offset);
        std::abort();
      }
    }
  }

  conio::host::TerminalRenderer renderer;
  Terminal shown;
  // Which cells the terminal has as the model does ('y') and which are the
  // terminal's own ('n'), row by row.
  std::vector<std::string> known;

 private:
  std::optional<Position> answer_;
  bool untold_resize_ = false;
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
      case 4: {
        // A full redraw of a large screen is a megabyte: a few per input.
        if (++resizes > 4) break;
        console.terminal = {in.Length(), in.Length()};
        std::optional<Position> cursor;
        if (in.Byte() % 2) {
          // Drawn first, so the cursor stands where the renderer counts it.
          console.shown.Feed(console.renderer.TakeBytes());
          console.shown.Reflow(console.terminal);
          cursor = console.shown.Cursor();
        } else {
          console.shown.Resize(console.terminal);
        }
        if (console.renderer.TakeTerminalSize(console.terminal, cursor))
          display.FollowTerminalSize();
        break;
      }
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
