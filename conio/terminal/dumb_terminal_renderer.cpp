/*
 * Drawing only changes a model of the screen; TakeBytes makes the terminal's bytes by comparing
 * that model with what the current line shows. Other changed rows are written first and the
 * cursor's row last, since the terminal can only rewrite the line it is on. line_row_, shown_ and
 * column_ describe that line and must be kept in step with what goes into out_. Scrolling puts the
 * pending rows into out_ before they move.
 */
#include "conio/terminal/dumb_terminal_renderer.h"

#include <algorithm>
#include <utility>

#include "conio/host/display_size.h"
#include "conio/terminal/terminal_character.h"

namespace conio::host {
namespace {

constexpr std::string_view DUMB = "dumb";

// The length of the codes without their trailing blanks.
std::size_t TextLength(std::string_view codes) {
  const std::size_t last = codes.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

bool IsDumbTerminal(std::string_view term) {
  // The name "dumb-" alone does not match: at least one character must follow the hyphen.
  return term == DUMB ||
         (term.size() > DUMB.size() + 1 && term.starts_with(DUMB) && term[DUMB.size()] == '-');
}

DumbTerminalRenderer::DumbTerminalRenderer(ScreenSize terminal, bool utf8)
    : columns_(DisplayModelSize(terminal).columns),
      rows_(DisplayModelSize(terminal).rows),
      utf8_(utf8),
      cells_(static_cast<std::size_t>(rows_), std::string(static_cast<std::size_t>(columns_), ' ')),
      changed_(static_cast<std::size_t>(rows_), false) {}

Position DumbTerminalRenderer::Start(std::optional<Position> /*terminal_cursor*/) {
  started_ = true;
  line_row_ = rows_ - 1;
  wanted_ = {line_row_, 1};
  return wanted_;
}

void DumbTerminalRenderer::PutCells(Position at, std::string_view codes) {
  if (at.row < 1 || at.row > rows_ || at.column < 1 || at.column > columns_) return;
  std::string& row = cells_[static_cast<std::size_t>(at.row - 1)];
  const auto from = static_cast<std::size_t>(at.column - 1);
  // On 80 columns, five codes put at column 79 are cut to two.
  codes = codes.substr(0, row.size() - from);
  if (row.compare(from, codes.size(), codes) == 0) return;
  row.replace(from, codes.size(), codes);
  changed_[static_cast<std::size_t>(at.row - 1)] = true;
}

// Rows move up with the text window, the current line's row among them;
// what changed is shown first, while it is still in the model.
void DumbTerminalRenderer::ScrollTextWindow() {
  // No row is numbered 0, so none is left out. The text rows' flags are all clear afterwards,
  // which is why changed_ need not be rotated with the cells.
  ShowChanges(0);
  // The range ends before the bottom row, which keeps its place. The old top row lands on the last
  // text row and is blanked next.
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end() - 1);
  cells_[static_cast<std::size_t>(rows_ - 2)].assign(static_cast<std::size_t>(columns_), ' ');
  --line_row_;
}

bool DumbTerminalRenderer::TakeTerminalSize(ScreenSize terminal,
                                            std::optional<Position> /*cursor*/) {
  return DisplayModelSize(terminal) != Size();
}

bool DumbTerminalRenderer::TakeResume(ScreenSize terminal, std::optional<Position> cursor) {
  Redraw();
  return TakeTerminalSize(terminal, cursor);
}

void DumbTerminalRenderer::Resize(ScreenSize terminal, int rows_dropped) {
  const ScreenSize model = DisplayModelSize(terminal);
  std::vector<std::string> cells(static_cast<std::size_t>(model.rows),
                                 std::string(static_cast<std::size_t>(model.columns), ' '));
  const auto cut = [&](std::string row) {
    row.resize(static_cast<std::size_t>(model.columns), ' ');
    return row;
  };
  // Going from 25 rows to 20 with 5 dropped, old rows 6 to 24 become rows 1 to 19; the bottom row
  // is carried over separately.
  for (int r = 1; r < model.rows && r + rows_dropped < rows_; ++r)
    cells[static_cast<std::size_t>(r - 1)] = cut(Row(r + rows_dropped));
  cells.back() = cut(cells_.back());
  cells_ = std::move(cells);
  changed_.assign(static_cast<std::size_t>(model.rows), false);
  if (model.columns != columns_) fresh_line_ = true;
  columns_ = model.columns;
  rows_ = model.rows;
  line_row_ -= rows_dropped;
}

void DumbTerminalRenderer::ShowChanges(int left_out) {
  for (int row = 1; row < rows_; ++row) {
    if (!changed_[static_cast<std::size_t>(row - 1)] || row == left_out) continue;
    changed_[static_cast<std::size_t>(row - 1)] = false;
    MoveToRow(row);
    ShowLine();
  }
}

// Writes the row's cells over the line where they differ from what it
// shows, from the first such column (from the line's start when the cursor
// is past that column) to the last.
void DumbTerminalRenderer::ShowLine() {
  // After scrolling, line_row_ can be 0 or less, and Row would then index outside the cells.
  if (!InTextWindow(line_row_)) return;
  const std::string& row = Row(line_row_);
  const auto shown_at = [&](std::size_t c) { return c < shown_.size() ? shown_[c] : ' '; };
  // With "abcd" shown and "abX" in the row, the longer length, 4, is taken, so the write ends with
  // a blank over the d.
  std::size_t end = std::max(TextLength(row), TextLength(shown_));
  while (end > 0 && shown_at(end - 1) == row[end - 1])
    --end;
  std::size_t first = 0;
  while (first < end && shown_at(first) == row[first])
    ++first;
  if (first == end) return;
  if (column_ > first) {
    out_ += '\r';
    column_ = 0;
  }
  Write(column_, end);
}

void DumbTerminalRenderer::MoveToRow(int row) {
  if (row == line_row_) return;
  // A line that has been left cannot be changed any more, so it is brought up to date first.
  ShowLine();
  if (row < line_row_) {
    BeginFreshLine(row);
    return;
  }
  // Each row on the way down gets its own line and its text; the target's line is left empty for
  // the caller to fill.
  while (line_row_ < row) {
    BeginFreshLine(line_row_ + 1);
    if (line_row_ < row) ShowLine();
  }
}

void DumbTerminalRenderer::BeginFreshLine(int row) {
  out_ += "\r\n";
  line_row_ = row;
  shown_.clear();
  column_ = 0;
}

void DumbTerminalRenderer::ColumnTo(std::size_t column) {
  if (column == column_) return;
  if (column < column_) {
    out_ += '\r';
    column_ = 0;
  }
  Write(column_, column);
}

// The row's cells from one column to another; the cursor ends after them.
void DumbTerminalRenderer::Write(std::size_t from, std::size_t to) {
  const std::string& row = Row(line_row_);
  for (std::size_t c = from; c < to; ++c)
    AppendTerminalCharacter(out_, static_cast<unsigned char>(row[c]), utf8_, ambiguous_two_cells_);
  if (shown_.size() < to) shown_.resize(to, ' ');
  shown_.replace(from, to - from, row, from, to - from);
  column_ = to;
}

std::string DumbTerminalRenderer::TakeBytes() {
  if (!started_) return std::exchange(out_, {});
  // The bottom row is not shown, so a cursor there is put on the last text row.
  const int row = std::clamp(wanted_.row, 1, rows_ - 1);
  if (std::exchange(fresh_line_, false)) BeginFreshLine(row);
  if (std::exchange(line_again_, false)) {
    out_ += '\r';
    line_row_ = row;
    shown_.clear();
    column_ = 0;
  }
  ShowChanges(row);
  MoveToRow(row);
  // ShowLine compares the cells with shown_ and needs no flag; left set, the flag would make a
  // later call show this row again.
  changed_[static_cast<std::size_t>(row - 1)] = false;
  ShowLine();
  // One column past the last is allowed: on 80 columns, column 81 puts the cursor after all 80
  // cells.
  ColumnTo(static_cast<std::size_t>(std::clamp(wanted_.column, 1, columns_ + 1) - 1));
  return std::exchange(out_, {});
}

}  // namespace conio::host
