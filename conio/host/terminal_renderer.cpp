/*
 * Turns drawing calls into a string of terminal control sequences and writes nothing itself.
 * Drawing adds to out_ and tracks in at_ where those bytes leave the terminal's cursor, so each
 * move is worked out from there. The caller fetches the bytes with TakeBytes and must send them
 * all in order, or at_ no longer matches the terminal. The position the user should see is kept
 * apart in wanted_ and is reached only when the bytes are taken.
 */
#include "conio/host/terminal_renderer.h"

#include <algorithm>
#include <utility>

#include "conio/host/code_page_437.h"

namespace conio::host {
namespace {

constexpr std::string_view CSI = "\x1b[";
constexpr std::string_view DEFAULT_COLOURS = "\x1b[0m";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHAPE_UNDERLINE = "\x1b[3 q";
constexpr std::string_view SHAPE_BLOCK = "\x1b[1 q";
constexpr std::string_view RESTORE_CURSOR = "\x1b[?25h\x1b[0 q";
constexpr std::string_view WHOLE_SCREEN_REGION = "\x1b[r";

// Three bytes are enough for a 16-bit code point: 0x2588 becomes E2 96 88.
void AppendUtf8(std::string& out, char16_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

TerminalRenderer::TerminalRenderer(ScreenSize size, bool utf8)
    : columns_(size.columns), rows_(size.rows), utf8_(utf8) {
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
    // Rows move by a distance, columns to an absolute number. From row 5, column 10 to row 3,
    // column 20 this sends ESC [ 2 A and ESC [ 20 G.
    if (at.row < at_.row) Sequence(at_.row - at.row, 'A');
    if (at.row > at_.row) Sequence(at.row - at_.row, 'B');
    if (at.column == 1 && at_.column != 1) out_ += '\r';
    if (at.column != 1 && at.column != at_.column) Sequence(at.column, 'G');
  }
  at_ = at;
}

void TerminalRenderer::PutCode(unsigned char code) {
  // Codes below 0x20 and 0x7F would act as controls on the terminal, so they are drawn from the
  // table, or as a question mark without UTF-8.
  if (code >= 0x20 && code < 0x7F) {
    out_ += static_cast<char>(code);
  } else if (utf8_) {
    AppendUtf8(out_, CODE_PAGE_437[code]);
  } else {
    out_ += '?';
  }
}

void TerminalRenderer::PutCells(Position at, std::string_view codes) {
  BeginDrawing();
  MoveTo(at);
  for (const char code : codes)
    PutCode(static_cast<unsigned char>(code));
  // Text that fills the row leaves column W + 1 here, while the terminal still shows its cursor on
  // W. As no cell has that column, the next drawing there always sends a move.
  at_.column += static_cast<int>(codes.size());
}

void TerminalRenderer::ScrollTextWindow(bool bottom_row_blank) {
  // A row scrolled in takes the colours in force.
  BeginDrawing();
  if (bottom_row_blank) {
    // With row R blank, scrolling the whole screen gives the same picture,
    // and the row that leaves the top stays in the user's scrollback.
    MoveTo({rows_, 1});
    out_ += '\n';
    return;
  }
  // Rows 1 to R - 1 alone scroll, in a region set for this one line feed.
  const std::string window_end = std::to_string(rows_ - 1);
  // With 25 rows this sets rows 1 to 24 and puts the cursor on row 24: a line feed scrolls a
  // region only from its last row.
  out_ += CSI;
  out_ += "1;" + window_end + "r";
  out_ += CSI;
  out_ += window_end + ";1H\n";
  out_ += WHOLE_SCREEN_REGION;
  // Setting the region and taking it away each send the cursor home.
  at_ = {1, 1};
}

void TerminalRenderer::PlaceCursor(Position at) {
  wanted_ = at;
}

void TerminalRenderer::SetCursorShape(CursorShape shape) {
  if (shape == CursorShape::kHidden) {
    if (!hidden_) out_ += HIDE_CURSOR;
    // shape_ keeps the last visible shape, so showing the same one again sends only SHOW_CURSOR.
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
  // Both sides are compared as shown: on 80 columns, at_ in column 81 and wanted_ in column 80 of
  // one row need no move.
  if (shown(at_) != shown(wanted_)) MoveTo(shown(wanted_));
  return std::exchange(out_, {});
}

// Empty while SetCursorShape has not been called, so an untouched cursor is left as the user had
// it.
std::string_view TerminalRenderer::RestoreBytes() const {
  return cursor_changed_ ? RESTORE_CURSOR : std::string_view();
}

}  // namespace conio::host
