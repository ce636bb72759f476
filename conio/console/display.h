#pragma once
// The display: a screen of W columns and R rows, the cursor on it, and the
// text window (rows 1 to R - 1) in which output wraps and scrolls. Row R,
// the bottom row, is outside the window and never scrolls; the line editor
// keeps its function-key line there. The model is exact and makes no system
// call: it draws each change on the console's terminal as it happens.

#include <optional>
#include <string>
#include <string_view>

#include "conio/host/host.h"

namespace conio {

// What a change of the terminal's size did to the display.
struct DisplayResize {
  int old_width;
  int rows_dropped;  // rows that left the top of the text window; < 0: came in above
};

class Display {
 public:
  // W and R are the terminal's at start, and the cursor starts where the
  // terminal's cursor stands.
  explicit Display(host::Console& screen);

  // Takes the terminal's size when it has changed: W and R are the new ones
  // from then on. The rows move as the terminal moved its own (a shrink
  // pushes the top ones off, a grow may pull rows back in above), as far as
  // the cursor's row stays in the text window; a terminal that does not
  // tell keeps the most recent rows, those up to the cursor's, at the
  // window's bottom: when it has fewer rows the top ones are dropped, when
  // it has more, blank rows come below. Every row is cut or padded to the
  // new width, and the bottom row's codes are shown again on the new bottom
  // row. Nothing when the size is the same and the rows stayed.
  std::optional<DisplayResize> FollowTerminalSize();

  int Width() const { return width_; }
  int Rows() const { return rows_; }
  // Row 1 to R, column 1 to W + 1. Column W + 1 is the pending wrap: the row
  // is full, and the next character first moves to the next row.
  host::Position Cursor() const { return cursor_; }

  // Character output: the code goes into the cell at the cursor and the
  // cursor moves one column on, wrapping at the right margin first when the
  // row is full. Every code is one cell.
  void PutChar(unsigned char code);
  // Each code by character output; drawn as one piece per row.
  void PutText(std::string_view codes);
  // The cursor to column 1 of the next row, scrolling at the bottom of the
  // text window.
  void LineEnd();
  // Cursor placement; the visible cursor follows. Kept on the screen.
  void PlaceCursor(host::Position at);
  void SetCursorShape(host::CursorShape shape);
  // The bottom row shows these codes from its first column on, the rest of
  // the row blank; the cursor stays. Empty codes blank the row.
  void SetBottomRow(std::string_view codes);
  // Blanks the text window from this cell to its end; the cursor stays.
  void EraseFrom(host::Position at);

 private:
  // What every output at the cursor does first: a start on the bottom row
  // scrolls once, at the first output.
  void BeginOutput();
  void Advance();

  host::Console& screen_;
  int width_;
  int rows_;
  host::Position cursor_;
  bool scroll_at_first_output_ = false;
  std::string bottom_row_;  // as last set, before cutting to the width
};

}  // namespace conio
