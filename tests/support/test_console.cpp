/*
 * Plays the terminal from a script: input bytes come from a string, and drawing lands in a grid of
 * strings. The index next_ drives the input side: reads advance it, and idle spells and resizes
 * are keyed by its value. A resize takes two steps: WaitForInput changes the terminal's size,
 * while the grid keeps its old one until ResizeDisplay.
 */
#include "tests/support/test_console.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "conio/base/editing_codes.h"
#include "conio/host/display_size.h"

namespace kavlorn_test {

ScreenGrid::ScreenGrid(ScreenSize grid_size)
    : size(grid_size),
      cells(static_cast<std::size_t>(grid_size.rows),
            std::string(static_cast<std::size_t>(grid_size.columns), ' ')) {}

std::vector<std::string> ScreenGrid::TrimmedRows() const {
  std::vector<std::string> rows;
  // In a blank row the search gives npos, and npos + 1 wraps to 0, so the row becomes empty.
  for (const std::string& row : cells)
    rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
  return rows;
}

void ScreenGrid::Fill(int r, std::string_view text) {
  std::string& row = cells.at(static_cast<std::size_t>(r - 1));
  // Text shorter than the row leaves the old cells after it; longer text stretches the row, and
  // the resize cuts it back.
  row.replace(0, text.size(), text);
  row.resize(static_cast<std::size_t>(size.columns), ' ');
}

TestConsole::TestConsole(std::string input, ConsoleFlags flags, ScreenSize size)
    : screen(conio::host::DisplayModelSize(size)),
      terminal(size),
      input_(std::move(input)),
      flags_(flags) {}

std::optional<unsigned char> TestConsole::ReadInputByte() {
  shapes_at_read.push_back(screen.shape);
  if (next_ == input_.size()) return std::nullopt;
  return static_cast<unsigned char>(input_[next_++]);
}

bool TestConsole::InputWaiting(int) {
  // The terminal takes a new size while the typist rests.
  return next_ < input_.size() && !idle_before.contains(next_) && !resize_before.contains(next_);
}

bool TestConsole::WaitForInput() {
  const auto resize = resize_before.find(next_);
  if (resize == resize_before.end()) return true;
  terminal = resize->second;
  // Without the erase, InputWaiting would stay false at this position and each further wait would
  // report the same resize again.
  resize_before.erase(resize);
  return false;
}

void TestConsole::ResizeDisplay(ScreenSize size, int rows_dropped) {
  std::vector<std::string> rows;
  const auto cut = [&](std::string row) {
    row.resize(static_cast<std::size_t>(size.columns), ' ');
    return row;
  };
  // Dropped rows reach the scrollback, as a terminal's do.
  for (int r = 1; r <= rows_dropped && r < screen.size.rows; ++r)
    screen.scrolled_off.push_back(screen.Row(r));
  for (int r = 1; r < size.rows; ++r) {
    // Going from 25 rows to 20 with 5 dropped, old rows 6 to 24 become rows 1 to 19, and old row
    // 25 is added after the loop. A negative rows_dropped leaves blank rows at the top.
    const int from = r + rows_dropped;
    rows.push_back(from >= 1 && from < screen.size.rows ? cut(screen.Row(from)) : cut(""));
  }
  rows.push_back(cut(screen.cells.back()));
  screen.cells = std::move(rows);
  screen.size = size;
  rows_moved_up.reset();
  ++resizes;
}

// Every scripted byte not yet read counts as already typed. After a pause,
// the keys typed once the pause is over come next.
void TestConsole::DiscardWaitingInput() {
  discarded += input_.substr(next_);
  input_.clear();
  next_ = 0;
  // input_ is empty by now, so the swap also empties keys_after_pause and a later discard cannot
  // bring the same keys back. Positions in idle_before and resize_before now count from the start
  // of the new keys.
  if (pauses > 0) std::swap(input_, keys_after_pause);
}

Position TestConsole::StartCursor() {
  if (display_runs_out_of_memory) throw std::bad_alloc();
  return start_cursor;
}

bool TestConsole::BreakKeyTyped() {
  return input_.find(static_cast<char>(conio::BREAK_CODE), next_) != std::string::npos;
}

void TestConsole::PutCells(Position at, std::string_view codes) {
  // In an 80-column row, one code at column 80 fits (79 + 1), two do not.
  const bool inside = at.row >= 1 && at.row <= screen.size.rows && at.column >= 1 &&
                      at.column - 1 + static_cast<long>(codes.size()) <= screen.size.columns;
  if (!inside || codes.empty()) throw std::out_of_range("cells outside the screen's row");
  screen.cells[static_cast<std::size_t>(at.row - 1)].replace(
      static_cast<std::size_t>(at.column - 1), codes.size(), codes);
  ++screen.cell_writes;
}

void TestConsole::ScrollTextWindow() {
  screen.scrolled_off.push_back(screen.cells.front());
  const auto window_end = screen.cells.end() - 1;
  // The rotation stops short of the bottom row, which stays in place; old row 1 lands in the
  // window's last row and is blanked next.
  std::rotate(screen.cells.begin(), screen.cells.begin() + 1, window_end);
  *(window_end - 1) = std::string(static_cast<std::size_t>(screen.size.columns), ' ');
  ++screen.scrolls;
}

std::optional<std::string> TestEnvironment::Value(std::string_view name) const {
  const auto found = entries.find(name);
  if (found == entries.end()) return std::nullopt;
  return found->second;
}

}  // namespace kavlorn_test
