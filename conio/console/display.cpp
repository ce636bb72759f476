/*
 * Keeps its own cursor, size and bottom-row codes, and draws each change through the console from
 * those values. Text output first settles the scroll owed from a start on the bottom row, then
 * draws, wraps where needed and places the visible cursor last. Wrapping is delayed: a full row
 * leaves the column at width_ + 1 until more text or a line end comes.
 */
#include "conio/console/display.h"

#include <algorithm>
#include <string>

#include "conio/host/display_size.h"

namespace conio {

Display::Display(host::Console& screen) : screen_(screen) {
  const host::ScreenSize size = host::DisplayModelSize(screen.DisplaySize());
  width_ = size.columns;
  rows_ = size.rows;
  const host::Position start = screen_.StartCursor();
  cursor_ = {std::clamp(start.row, 1, rows_), std::clamp(start.column, 1, width_)};
  // Started on the bottom row: output goes on one row higher, after the
  // window has scrolled once to make room.
  if (cursor_.row == rows_) {
    cursor_.row = rows_ - 1;
    scroll_at_first_output_ = true;
  }
  screen_.PlaceCursor(cursor_);
}

void Display::BeginOutput() {
  if (!scroll_at_first_output_) return;
  // The constructor has already moved the cursor up a row, so only the window scrolls here.
  scroll_at_first_output_ = false;
  screen_.ScrollTextWindow();
}

// The line-end movement, without telling the screen where the cursor went.
void Display::Advance() {
  cursor_.column = 1;
  // With 25 rows, a cursor on row 24 scrolls and stays on 24, and so does one placed on row 25;
  // from row 23 it just moves to 24.
  if (cursor_.row >= rows_ - 1) {
    screen_.ScrollTextWindow();
    cursor_.row = rows_ - 1;
  } else {
    ++cursor_.row;
  }
}

void Display::PutChar(unsigned char code) {
  const char cell = static_cast<char>(code);
  PutText(std::string_view(&cell, 1));
}

void Display::PutText(std::string_view codes) {
  // Empty text must not use up the scroll owed at the first output.
  if (codes.empty()) return;
  BeginOutput();
  while (!codes.empty()) {
    // At width 80 and column 79, five codes go out as two, leaving column 81, then three on the
    // next row, leaving column 4. Without this wrap, room would be 0 and the loop would never end.
    if (cursor_.column == width_ + 1) Advance();
    const std::size_t room = static_cast<std::size_t>(width_ + 1 - cursor_.column);
    const std::string_view piece = codes.substr(0, room);
    screen_.PutCells(cursor_, piece);
    cursor_.column += static_cast<int>(piece.size());
    codes.remove_prefix(piece.size());
  }
  screen_.PlaceCursor(cursor_);
}

void Display::LineEnd() {
  BeginOutput();
  // A pending wrap is absorbed here: a full row followed by a line end moves down one row, not
  // two.
  Advance();
  screen_.PlaceCursor(cursor_);
}

void Display::PlaceCursor(host::Position at) {
  cursor_ = {std::clamp(at.row, 1, rows_), std::clamp(at.column, 1, width_ + 1)};
  screen_.PlaceCursor(cursor_);
}

void Display::SetCursorShape(host::CursorShape shape) {
  screen_.SetCursorShape(shape);
}

std::optional<DisplayResize> Display::FollowTerminalSize() {
  const host::ScreenSize size = host::DisplayModelSize(screen_.DisplaySize());
  const std::optional<int> moved_up = screen_.RowsMovedUp();
  if (size == host::ScreenSize{width_, rows_} && moved_up.value_or(0) == 0) return std::nullopt;
  // Shrinking from 25 to 20 rows with the cursor on 24 and no word from the terminal drops 24 - 19
  // = 5 rows, so the cursor lands on 19.
  const int cursor_row = std::min(cursor_.row, rows_ - 1);
  // The rows go where the terminal moved them, as long as the cursor's row
  // stays on the screen and in the text window.
  const int dropped =
      std::max(std::min(moved_up.value_or(0), cursor_row - 1), cursor_row - (size.rows - 1));
  // Takes the old width before the next line overwrites it.
  const DisplayResize resize{width_, dropped};
  width_ = size.columns;
  rows_ = size.rows;
  cursor_ = {cursor_row - resize.rows_dropped, std::min(cursor_.column, width_ + 1)};
  screen_.ResizeDisplay(size, resize.rows_dropped);
  // The copy is needed because SetBottomRow assigns to bottom_row_ while its argument would still
  // view it.
  if (!bottom_row_.empty()) SetBottomRow(std::string(bottom_row_));
  screen_.PlaceCursor(cursor_);
  return resize;
}

void Display::EraseFrom(host::Position at) {
  const std::string blanks(static_cast<std::size_t>(width_), ' ');
  for (int row = std::max(at.row, 1); row < rows_; ++row) {
    // At width 80, a start in column 78 blanks three cells, and the rows below are blanked whole.
    const int column = row == at.row ? std::clamp(at.column, 1, width_ + 1) : 1;
    if (column <= width_)
      screen_.PutCells({row, column}, std::string_view(blanks).substr(0, width_ + 1 - column));
  }
}

void Display::SetBottomRow(std::string_view codes) {
  // Kept uncut, so a wider terminal can later show codes that do not fit now.
  bottom_row_ = codes;
  std::string row(static_cast<std::size_t>(width_), ' ');
  row.replace(0, std::min(codes.size(), row.size()), codes.substr(0, row.size()));
  screen_.PutCells({rows_, 1}, row);
}

}  // namespace conio
