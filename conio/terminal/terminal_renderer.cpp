#include "conio/terminal/terminal_renderer.h"

#include <algorithm>
#include <utility>

#include "conio/host/display_size.h"
#include "conio/terminal/terminal_character.h"

namespace conio::host {
namespace {

constexpr std::string_view CSI = "\x1b[";
// The scroll region the whole screen, replace mode, origin mode off (so
// rows count from the top of the screen) and autowrap on. The first two
// put the cursor at the top left, so the drawing places it after them.
constexpr std::string_view START_STATE = "\x1b[r\x1b[4l\x1b[?6l\x1b[?7h";
constexpr std::string_view DEFAULT_COLOURS = "\x1b[0m";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHAPE_UNDERLINE = "\x1b[3 q";
constexpr std::string_view SHAPE_BLOCK = "\x1b[1 q";
constexpr std::string_view RESTORE_CURSOR = "\x1b[?25h\x1b[0 q";
constexpr std::string_view INSERT_LINE = "\x1b[L";
constexpr std::string_view ERASE_TO_ROW_END = "\x1b[K";
constexpr std::string_view ERASE_ROW = "\x1b[2K";
constexpr std::string_view SAVE_CURSOR =
    "\x1b"
    "7";
constexpr std::string_view RESTORE_SAVED_CURSOR =
    "\x1b"
    "8";

}  // namespace

TerminalRenderer::TerminalRenderer(ScreenSize terminal, bool utf8)
    : terminal_(terminal),
      columns_(DisplayModelSize(terminal).columns),
      rows_(DisplayModelSize(terminal).rows),
      row_offset_(std::max(0, terminal.rows - rows_)),
      utf8_(utf8),
      cells_(static_cast<std::size_t>(rows_), std::string(static_cast<std::size_t>(columns_), ' ')),
      used_(static_cast<std::size_t>(rows_), 0) {}

Position TerminalRenderer::Start(std::optional<Position> terminal_cursor) {
  started_ = true;
  out_ += START_STATE;
  const Position at = terminal_cursor ? *terminal_cursor : Position{terminal_.rows, 1};
  at_ = {std::clamp(at.row - row_offset_, 1, rows_), std::clamp(at.column, 1, columns_)};
  at_known_ = false;
  wanted_ = at_;
  first_ = at_;
  // The shell's cells left of the start, its prompt, are written ones.
  used_[static_cast<std::size_t>(at_.row - 1)] = at_.column - 1;
  return at_;
}

void TerminalRenderer::BeginDrawing() {
  if (drawn_) return;
  drawn_ = true;
  out_ += DEFAULT_COLOURS;
}

bool TerminalRenderer::Shown(int row) const {
  return TerminalRow(row) >= 1 && TerminalRow(row) <= terminal_.rows;
}

void TerminalRenderer::Sequence(int number, char final_byte) {
  out_ += CSI;
  out_ += std::to_string(number);
  out_ += final_byte;
}

void TerminalRenderer::PlaceAbsolutely(Position at) {
  out_ += CSI;
  out_ += std::to_string(TerminalRow(at.row)) + ';' + std::to_string(at.column) + 'H';
  at_ = at;
  at_known_ = true;
}

void TerminalRenderer::MoveTo(Position at) {
  if (!Shown(at.row)) return;
  if (!at_known_) {
    PlaceAbsolutely(at);
    return;
  }
  if (at == at_) return;
  if (at.row == at_.row + 1 && at.column == 1) {
    out_ += "\r\n";
  } else {
    if (at.row < at_.row) Sequence(at_.row - at.row, 'A');
    if (at.row > at_.row) Sequence(at.row - at_.row, 'B');
    if (at.column == 1 && at_.column != 1) out_ += '\r';
    if (at.column != 1 && at.column != at_.column) Sequence(at.column, 'G');
  }
  at_ = at;
}

void TerminalRenderer::PutCode(unsigned char code) {
  AppendTerminalCharacter(out_, code, utf8_, ambiguous_two_cells_);
}

void TerminalRenderer::PutCells(Position at, std::string_view codes) {
  if (at.row < 1 || at.row > rows_ || at.column < 1 || at.column > columns_) return;
  has_drawing_ = true;
  std::string& row = cells_[static_cast<std::size_t>(at.row - 1)];
  const auto from = static_cast<std::size_t>(at.column - 1);
  codes = codes.substr(0, row.size() - from);
  row.replace(from, codes.size(), codes);
  if (at.row == rows_) bottom_row_owned_ = true;
  // Drawn before the first cell: the program's from here. The function-key
  // line too, when the program started on the bottom row: it covers the
  // shell's cells there.
  if (at.row < first_.row || (at.row == first_.row && at.column < first_.column)) first_ = at;
  if (redraw_pending_ || !Shown(at.row)) return;
  int& used = used_[static_cast<std::size_t>(at.row - 1)];
  used = std::max(used, at.column - 1 + static_cast<int>(codes.size()));
  BeginDrawing();
  MoveTo(at);
  for (const char code : codes)
    PutCode(static_cast<unsigned char>(code));
  at_.column += static_cast<int>(codes.size());
}

// The whole screen scrolls, so the row leaving the top reaches the user's
// scrollback, and row R comes back down: rows 1 to R - 1 then show the text
// window whatever row R held, even text from before the program started that
// the program cannot know. A scroll region would keep row R as well, but a
// terminal keeps no scrollback for a region that stops short of row R.
void TerminalRenderer::ScrollTextWindow() {
  has_drawing_ = true;
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end() - 1);
  cells_[static_cast<std::size_t>(rows_ - 2)].assign(static_cast<std::size_t>(columns_), ' ');
  std::rotate(used_.begin(), used_.begin() + 1, used_.end() - 1);
  used_[static_cast<std::size_t>(rows_ - 2)] = 0;
  // The program's first row moves up with the rows; once it has left the
  // top, every row is the program's.
  first_ = first_.row > 1 ? Position{first_.row - 1, first_.column} : Position{1, 1};
  if (redraw_pending_) return;
  // A row scrolled in takes the colours in force.
  BeginDrawing();
  if (!Shown(rows_)) {
    // One row: it is the text window, and a line feed on it scrolls it.
    MoveTo({rows_ - 1, 1});
    out_ += '\n';
    return;
  }
  MoveTo({rows_, 1});
  out_ += '\n';
  MoveTo({rows_ - 1, 1});
  out_ += INSERT_LINE;
}

void TerminalRenderer::PlaceCursor(Position at) {
  wanted_ = at;
}

bool TerminalRenderer::TakeTerminalSize(ScreenSize terminal, std::optional<Position> cursor) {
  // Only a cursor that stood where the model says tells where the rows went.
  std::optional<int> first_row;
  if (cursor && at_known_ && !redraw_pending_)
    first_row = cursor->row - RowsUpToCursor(terminal.columns, cursor->column);
  return Follow(terminal, first_row);
}

bool TerminalRenderer::Follow(ScreenSize terminal, std::optional<int> first_row) {
  moved_up_.reset();
  if (first_row) {
    const int offset = std::max(0, terminal.rows - DisplayModelSize(terminal).rows);
    moved_up_ = first_.row - (*first_row - offset);
  }
  if (DisplayModelSize(terminal) != Size() || moved_up_.value_or(0) != 0) return true;
  Resize(terminal, 0);
  return false;
}

void TerminalRenderer::HandBack() {
  handed_back_ = true;
  out_.clear();
}

bool TerminalRenderer::TakeResume(ScreenSize terminal, std::optional<Position> cursor) {
  handed_back_ = false;
  at_known_ = false;
  std::optional<int> first_row;
  if (cursor) first_row = cursor->row + (cursor->column > 1 ? 1 : 0);
  // Even when nothing moved it is drawn again in full: the shell wrote over it.
  return Follow(terminal, first_row);
}

// The first row is blanked from the first cell and the rows below it whole,
// never the screen from its top left cell, which a terminal may push into
// its scrollback first (tmux does).
std::string TerminalRenderer::StopBytes() const {
  if (!has_drawing_ || !Shown(first_.row)) return {};
  const int row = TerminalRow(first_.row);
  const std::string first_cell =
      std::string(CSI) + std::to_string(row) + ';' + std::to_string(first_.column) + 'H';
  std::string bytes = first_cell + std::string(ERASE_TO_ROW_END);
  if (row == terminal_.rows) return bytes;
  bytes += std::string(CSI) + std::to_string(row + 1) + ";1H\x1b[J";
  return bytes + first_cell;
}

// A terminal that folds puts each row on as many rows as its written
// columns need, and the cursor on the piece of its row that holds its
// column, or on the last piece when it stands past the written ones; one
// that does not fold cuts the rows and keeps the cursor on its row, at the
// last column at most. A cursor past the new width shows which it is.
int TerminalRenderer::RowsUpToCursor(int width, int answered_column) {
  const int column = std::min(at_.column, columns_);
  const auto pieces = [&](int row) {
    return std::max(1, (used_[static_cast<std::size_t>(row - 1)] + width - 1) / width);
  };
  const int piece = std::min((column - 1) / width, pieces(at_.row) - 1);
  const int folded_column = std::min(column - piece * width, width);
  const int cut_column = std::min(column, width);
  if (folded_column != cut_column && answered_column == folded_column) folds_rows_ = true;
  if (folded_column != cut_column && answered_column == cut_column) folds_rows_ = false;
  if (!folds_rows_) return at_.row - first_.row;
  // Counted back when the cursor stands above the first row.
  int rows = piece;
  for (int row = first_.row; row < at_.row; ++row)
    rows += pieces(row);
  for (int row = at_.row; row < first_.row; ++row)
    rows -= pieces(row);
  return rows;
}

void TerminalRenderer::Resize(ScreenSize terminal, int rows_dropped) {
  const ScreenSize model = DisplayModelSize(terminal);
  std::vector<std::string> cells(static_cast<std::size_t>(model.rows),
                                 std::string(static_cast<std::size_t>(model.columns), ' '));
  const auto cut = [&](const std::string& row) {
    std::string cells_of_row = row.substr(0, static_cast<std::size_t>(model.columns));
    cells_of_row.resize(static_cast<std::size_t>(model.columns), ' ');
    return cells_of_row;
  };
  for (int r = std::max(1, 1 - rows_dropped); r < model.rows && r + rows_dropped < rows_; ++r)
    cells[static_cast<std::size_t>(r - 1)] =
        cut(cells_[static_cast<std::size_t>(r + rows_dropped - 1)]);
  cells.back() = cut(cells_.back());
  // The terminal moved the rows up by moved itself; the rest of the drop is
  // a scroll of its whole screen, which the program's rows leave as drawn.
  const int moved = moved_up_.value_or(rows_dropped);
  scroll_count_ = std::max(0, rows_dropped - moved);
  scroll_from_ = first_.row - moved;
  scroll_first_column_ = std::min(first_.column, model.columns);
  scroll_rows_.clear();
  for (int r = first_.row; has_drawing_ && r <= rows_dropped && r < rows_; ++r)
    scroll_rows_.push_back(cut(cells_[static_cast<std::size_t>(r - 1)]));
  const int first_row_used = used_[static_cast<std::size_t>(first_.row - 1)];
  cells_ = std::move(cells);
  used_.assign(static_cast<std::size_t>(model.rows), 0);
  terminal_ = terminal;
  columns_ = model.columns;
  rows_ = model.rows;
  const int old_offset = std::exchange(row_offset_, std::max(0, terminal.rows - rows_));
  // A model that moved on the terminal (one taller than the model) leaves
  // its old drawing above its first row, unless the terminal's cursor told
  // where that went, and a terminal that pushed the rows further up than the
  // cursor's row allows the model to follow has pushed the first row off:
  // the program takes all its rows then.
  const bool first_row_kept = moved_up_ ? *moved_up_ <= rows_dropped : row_offset_ == old_offset;
  first_ = first_.row - rows_dropped >= 1 && first_row_kept
               ? Position{std::min(first_.row - rows_dropped, rows_ - 1),
                          std::min(first_.column, columns_)}
               : Position{1, 1};
  // The first row is drawn again only from its first cell and erased to its
  // end, which leaves the terminal counting the columns the row had written
  // at the old size, cut or folded at the new width; a later fold goes by
  // them.
  if (first_ != Position{1, 1})
    used_[static_cast<std::size_t>(first_.row - 1)] = std::min(first_row_used, columns_);
  wanted_ = {std::clamp(wanted_.row - rows_dropped, 1, rows_),
             std::clamp(wanted_.column, 1, columns_ + 1)};
  at_known_ = false;
  // What was drawn at the old size is drawn again in full; sent now, it
  // would land on the resized terminal's rows as the old size had them, and
  // could scroll it. The start's state must still go out.
  out_ = start_taken_ ? std::string() : std::string(START_STATE);
  // The terminal's new bottom row may hold a row of the dialogue.
  bottom_row_owned_ = true;
  redraw_pending_ = true;
}

// A row's cells from a column on, giving the column after the last one
// written. After the W-th cell the terminal waits to wrap and the row is
// whole; on a terminal wider than the model the rest of the row is not the
// program's and stays. A whole row is blanked first, so a terminal that
// folds rows counts only what is written now.
int TerminalRenderer::DrawRow(int row, int from_column, std::string_view cells) {
  const bool wider = terminal_.columns > columns_;
  const bool whole = from_column == 1 && !wider;
  const std::size_t from = static_cast<std::size_t>(from_column - 1);
  const std::size_t end = wider ? cells.size() : std::max(from, cells.find_last_not_of(' ') + 1);
  PlaceAbsolutely({row, from_column});
  if (whole) out_ += ERASE_ROW;
  for (std::size_t c = from; c < end; ++c)
    PutCode(static_cast<unsigned char>(cells[c]));
  if (!whole && end < cells.size()) out_ += ERASE_TO_ROW_END;
  at_.column = static_cast<int>(end) + 1;
  return static_cast<int>(end);
}

void TerminalRenderer::RedrawRow(int row, int from_column) {
  if (!Shown(row)) return;
  const int end = DrawRow(row, from_column, cells_[static_cast<std::size_t>(row - 1)]);
  int& used = used_[static_cast<std::size_t>(row - 1)];
  used = from_column == 1 && terminal_.columns == columns_ ? end : std::max(used, end);
}

// The program's rows that a resize drops beyond what the terminal pushed off
// itself, drawn where the terminal has them (the first may stand beside the
// shell's prompt) and scrolled off the top by line feeds on the terminal's
// bottom row, so its scrollback holds each of them once, after the shell's.
// Rows below the screen come up as the rows above them leave.
void TerminalRenderer::ScrollDroppedRows() {
  int scrolled = 0;
  const auto scroll_until = [&](int count) {
    if (count <= scrolled) return;
    PlaceAbsolutely({terminal_.rows - row_offset_, 1});
    out_.append(static_cast<std::size_t>(count - scrolled), '\n');
    scrolled = count;
  };
  for (std::size_t i = 0; i < scroll_rows_.size(); ++i) {
    const int unscrolled = scroll_from_ + static_cast<int>(i);
    if (unscrolled < 1) continue;  // the terminal pushed it off already
    scroll_until(TerminalRow(unscrolled) - terminal_.rows);
    DrawRow(unscrolled - scrolled, i == 0 ? scroll_first_column_ : 1, scroll_rows_[i]);
  }
  scroll_until(scroll_count_);
  scroll_rows_.clear();
  scroll_count_ = 0;
}

void TerminalRenderer::Redraw() {
  redraw_pending_ = false;
  if (!has_drawing_) return;
  out_ += DEFAULT_COLOURS;
  ScrollDroppedRows();
  for (int r = first_.row; r < rows_; ++r)
    RedrawRow(r, r == first_.row ? first_.column : 1);
  if (bottom_row_owned_) RedrawRow(rows_, 1);
  ShowCursorShape();
}

void TerminalRenderer::ShowCursorShape() {
  if (hidden_) {
    out_ += HIDE_CURSOR;
    return;
  }
  out_ += SHOW_CURSOR;
  if (shape_) out_ += *shape_ == CursorShape::kBlock ? SHAPE_BLOCK : SHAPE_UNDERLINE;
}

void TerminalRenderer::SetCursorShape(CursorShape shape) {
  if (shape == CursorShape::kHidden) {
    if (!hidden_) out_ += HIDE_CURSOR;
    hidden_ = true;
  } else {
    if (hidden_) out_ += SHOW_CURSOR;
    if (shape != shape_) out_ += shape == CursorShape::kBlock ? SHAPE_BLOCK : SHAPE_UNDERLINE;
    hidden_ = false;
    shape_ = shape;
  }
  cursor_changed_ = true;
}

std::string TerminalRenderer::TakeBytes() {
  if (handed_back_) {
    out_.clear();
    return {};
  }
  if (!started_) return std::exchange(out_, {});
  start_taken_ = true;
  if (redraw_pending_) Redraw();
  // The model's column W + 1 shows on column W. A terminal W wide holds its
  // cursor there after the W-th cell, waiting to wrap; a wider one does not.
  const Position wanted{wanted_.row, std::min(wanted_.column, columns_)};
  const bool waits_to_wrap = terminal_.columns == columns_;
  const Position at{at_.row, waits_to_wrap ? std::min(at_.column, columns_) : at_.column};
  if (!at_known_ || at != wanted) MoveTo(wanted);
  return std::exchange(out_, {});
}

bool TerminalRenderer::BottomRowDrawn() const {
  return Shown(rows_) && cells_.back().find_first_not_of(' ') != std::string::npos;
}

std::string TerminalRenderer::RestoreBytes() const {
  std::string bytes;
  if (BottomRowDrawn()) {
    bytes += SAVE_CURSOR;
    bytes += CSI;
    bytes += std::to_string(TerminalRow(rows_)) + ";1H\x1b[2K";
    bytes += RESTORE_SAVED_CURSOR;
  }
  if (cursor_changed_) bytes += RESTORE_CURSOR;
  return bytes;
}

}  // namespace conio::host
