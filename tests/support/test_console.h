#pragma once
// A host for tests: scripted standard input, captured standard output, a
// screen grid that the display draws on, a chosen environment, and a file
// system in memory.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "conio/host/host.h"
#include "tests/support/memory_files.h"

namespace kavlorn_test {

using conio::host::ConsoleFlags;
using conio::host::CursorShape;
using conio::host::Position;
using conio::host::ScreenSize;

// The terminal's screen as the display draws it: R rows of W cells, each
// holding a character code, and the visible cursor.
struct ScreenGrid {
  explicit ScreenGrid(ScreenSize size);

  // Row r (from 1), every cell of it.
  const std::string& Row(int r) const { return cells.at(static_cast<std::size_t>(r - 1)); }
  // Every row without its trailing blanks.
  std::vector<std::string> TrimmedRows() const;
  void Fill(int r, std::string_view text);

  ScreenSize size;
  std::vector<std::string> cells;
  Position cursor;
  CursorShape shape = CursorShape::kUnderline;
  int scrolls = 0;
  // Row 1 as it was before each scroll, oldest first.
  std::vector<std::string> scrolled_off;
  int cell_writes = 0;  // calls that put cells
};

class TestConsole : public conio::host::Console {
 public:
  // A display exists when either stream is the console.
  // The screen grid has the display model's size for a terminal of `size`.
  explicit TestConsole(std::string input, ConsoleFlags flags = {}, ScreenSize size = {});

  ConsoleFlags Flags() const override { return flags_; }
  std::optional<unsigned char> ReadInputByte() override;
  bool InputWaiting(int timeout_ms) override;
  // False once at each input position of resize_before.
  bool WaitForInput() override;
  void DiscardWaitingInput() override;
  // Every scripted byte not yet read counts as typed and stays for the reads.
  bool BreakKeyTyped() override;
  void WriteOutput(std::string_view bytes) override {
    output += bytes;
    ++output_writes;
  }
  void Flush() override {}
  void Pause(int) override { ++pauses; }

  bool HasDisplay() const override { return flags_.input_is_console || flags_.output_is_console; }
  ScreenSize DisplaySize() const override { return terminal; }
  // The grid takes the new size as a terminal's screen does: the rows of
  // the text window from rows_dropped + 1 on, each cut or padded, and the
  // bottom row.
  void ResizeDisplay(ScreenSize size, int rows_dropped) override;
  // As the terminal tells it, until the display has taken the size.
  std::optional<int> RowsMovedUp() const override { return rows_moved_up; }
  // Throws std::bad_alloc when the display runs out of memory.
  Position StartCursor() override;
  // Cells outside the screen are a fault of the display and throw.
  void PutCells(Position at, std::string_view codes) override;
  void ScrollTextWindow() override;
  void PlaceCursor(Position at) override { screen.cursor = at; }
  void SetCursorShape(CursorShape shape) override { screen.shape = shape; }

  std::string output;  // what reached standard output
  int output_writes = 0;
  ScreenGrid screen;
  Position start_cursor;                    // where the terminal's cursor stands at start
  bool display_runs_out_of_memory = false;  // no memory for the display's cells
  int pauses = 0;
  // The cursor's shape at each read of a byte.
  std::vector<CursorShape> shapes_at_read;
  // Bytes still unread when DiscardWaitingInput dropped them, in order.
  std::string discarded;
  // The keys typed after a pause, once the waiting input is discarded.
  std::string keys_after_pause;
  // Input positions before which the typist stops for a while: there
  // InputWaiting finds nothing waiting, whatever its timeout. Without them
  // every scripted byte is already waiting, as in a paste.
  std::set<std::size_t> idle_before;
  ScreenSize terminal;  // the terminal's size
  // Input positions before which the terminal takes a new size, seen by the
  // next wait for input there; nothing is waiting until then.
  std::map<std::size_t, ScreenSize> resize_before;
  int resizes = 0;  // sizes the display took
  // How far up the terminal moved its rows when it took its latest size.
  std::optional<int> rows_moved_up;

 private:
  std::string input_;
  std::size_t next_ = 0;
  ConsoleFlags flags_;
};

class TestEnvironment final : public conio::host::Environment {
 public:
  std::optional<std::string> Value(std::string_view name) const override;
  std::map<std::string, std::string, std::less<>> entries;
};

// One run of the program against scripted input.
struct TestHost {
  explicit TestHost(std::string input, ConsoleFlags flags = {}, ScreenSize size = {})
      : console(std::move(input), flags, size) {}
  conio::host::Host Host() { return {console, environment, files}; }

  TestConsole console;
  TestEnvironment environment;
  MemoryFiles files;
};

}  // namespace kavlorn_test
