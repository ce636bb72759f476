#include "conio/terminal/terminal_renderer.h"

#include <algorithm>
#include <utility>

#include "conio/base/code_page_utf8.h"

namespace conio::host {
namespace {

constexpr std::string_view CSI = "\x1b[";
constexpr std::string_view DEFAULT_COLOURS = "\x1b[0m";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHAPE_UNDERLINE = "\x1b[3 q";
constexpr std::string_view SHAPE_BLOCK = "\x1b[1 q";
constexpr std::string_view RESTORE_CURSOR = "\x1b[?25h\x1b[0 q";
constexpr std::string_view INSERT_LINE = "\x1b[L";
constexpr std::string_view ERASE_TO_ROW_END = "\x1b[K";
constexpr std::string_view SAVE_CURSOR =
    "\x1b"
    "7";
constexpr std::string_view RESTORE_SAVED_CURSOR =
    "\x1b"
    "8";

}  // namespace

TerminalRenderer::TerminalRenderer(ScreenSize size, bool utf8)
    : columns_(size.columns),
      rows_(size.rows),
      utf8_(utf8),
      cells_(static_cast<std::size_t>(size.rows),
             std::string(static_cast<std::size_t>(size.columns), ' ')) {
  StartAt({rows_, 1});
}

void TerminalRenderer::StartAt(Position at) {
  at_ = at;
  wanted_ = at;
}

void TerminalRenderer::BeginDrawing() {
  if (drawn_) return;
  drawn_ = true;
  out_ += DEFAULT_COLOURS;
}

void TerminalRenderer::Sequence(int number, char final_byte) {
  out_ += CSI;
  out_ += std::to_string(number);
  out_ += final_byte;
}

void TerminalRenderer::MoveTo(Position at) {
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
  if (code >= 0x20 && code < 0x7F) {
    out_ += static_cast<char>(code);
  } else if (utf8_) {
    AppendUtf8Graphic(out_, code);
  } else {
    out_ += '?';
  }
}

void TerminalRenderer::PutCells(Position at, std::string_view codes) {
  BeginDrawing();
  MoveTo(at);
  for (const char code : codes)
    PutCode(static_cast<unsigned char>(code));
  if (at.row >= 1 && at.row <= rows_ && at.column >= 1 && at.column <= columns_) {
    std::string& row = cells_[static_cast<std::size_t>(at.row - 1)];
    const auto from = static_cast<std::size_t>(at.column - 1);
    row.replace(from, std::min(codes.size(), row.size() - from),
                codes.substr(0, row.size() - from));
  }
  at_.column += static_cast<int>(codes.size());
}

// The whole screen scrolls, so the row leaving the top reaches the user's
// scrollback, and row R comes back down: rows 1 to R - 1 then show the text
// window whatever row R held, even text from before the program started that
// the program cannot know. A scroll region would keep row R as well, but a
// terminal keeps no scrollback for a region that stops short of row R.
void TerminalRenderer::ScrollTextWindow() {
  // A row scrolled in takes the colours in force.
  BeginDrawing();
  MoveTo({rows_, 1});
  out_ += '\n';
  MoveTo({rows_ - 1, 1});
  out_ += INSERT_LINE;
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end() - 1);
  cells_[static_cast<std::size_t>(rows_ - 2)].assign(static_cast<std::size_t>(columns_), ' ');
}

void TerminalRenderer::PlaceCursor(Position at) {
  wanted_ = at;
}

void TerminalRenderer::Redraw() {
  out_ += DEFAULT_COLOURS;
  drawn_ = true;
  for (int r = 1; r <= rows_; ++r) {
    const std::string& row = cells_[static_cast<std::size_t>(r - 1)];
    const std::size_t length = row.find_last_not_of(' ') + 1;
    out_ += CSI;
    out_ += std::to_string(r) + ";1H";
    for (std::size_t c = 0; c < length; ++c)
      PutCode(static_cast<unsigned char>(row[c]));
    // After the W-th cell the terminal waits to wrap and the row is whole.
    if (length < row.size()) out_ += ERASE_TO_ROW_END;
    at_ = {r, static_cast<int>(length) + 1};
  }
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
  // The terminal shows column W + 1 on column W.
  const auto shown = [this](Position at) {
    return Position{at.row, std::min(at.column, columns_)};
  };
  if (shown(at_) != shown(wanted_)) MoveTo(shown(wanted_));
  return std::exchange(out_, {});
}

bool TerminalRenderer::BottomRowDrawn() const {
  return cells_.back().find_first_not_of(' ') != std::string::npos;
}

std::string TerminalRenderer::RestoreBytes() const {
  std::string bytes;
  if (BottomRowDrawn()) {
    bytes += SAVE_CURSOR;
    bytes += CSI;
    bytes += std::to_string(rows_) + ";1H\x1b[2K";
    bytes += RESTORE_SAVED_CURSOR;
  }
  if (cursor_changed_) bytes += RESTORE_CURSOR;
  return bytes;
}

}  // namespace conio::host
