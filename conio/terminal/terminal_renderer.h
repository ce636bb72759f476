#pragma once
// The display drawn on an ECMA-48 terminal (xterm and its kin, tmux, the
// Linux console). Each drawing call of the display model becomes bytes in
// one buffer, which the host hands to the terminal in one write. It keeps the
// cells it drew, so the display can be drawn again, and it knows when row R
// holds the function-key line.
//
// How it knows where the terminal's cursor is: from a known origin. The
// drawing starts where the terminal answered the cursor query, or, with no
// answer, it puts the cursor on the bottom row itself; from then on every
// move is counted from there, in rows of the terminal. What the terminal
// does to its rows on its own is not known, so after a resize (a terminal
// moves, cuts or reflows its rows then) and after a stop the display is
// drawn again in full, each row placed absolutely.
//
// The model is at most the size display_size.h allows. On a terminal larger
// than that, the model fills its bottom left corner, so the function-key line
// is on the terminal's bottom row and a whole-screen scroll still feeds the
// scrollback; the rest of the terminal is left alone. On a terminal of one
// row, that row is the model's text window and the bottom row is not shown.
//
// The sequences it sends (CSI is ESC [):
//
//   CSI r, CSI 4 l,  at the start: the scroll region the whole screen,
//   CSI ? 6 l,       replace mode, origin mode off and the autowrap a shell
//   CSI ? 7 h        expects; the drawing never writes past column W
//   CR LF            column 1 of the next row: a line end as the terminal sees it
//   LF on row R      the whole screen scrolls, and row 1 reaches the scrollback
//   CSI L on row R-1 then row R's old content, which the scroll lifted to row
//                    R - 1, goes back down to row R and row R - 1 is blank
//   CR, CSI n G      column 1, column n
//   CSI n A, CSI n B n rows up, n rows down
//   CSI r ; c H      row r, column c: at the start and to draw rows again
//   CSI K, CSI 2 K   the rest of the row, the whole row, blanked
//   ESC 7, ESC 8     the cursor saved and put back around blanking row R
//   CSI ? 25 l / h   the cursor hidden / shown
//   CSI 3 SP q       a blinking underline cursor; CSI 1 SP q a blinking block;
//                    CSI 0 SP q the terminal's own shape
//   CSI 0 m          the terminal's own colours, once, before anything is drawn
//
// Every code reaches the terminal as one character: printable ASCII as
// itself, any other code as its code page 437 graphic in UTF-8, or as "?"
// when the terminal does not take UTF-8. A terminal that draws the East
// Asian Ambiguous characters two cells wide gets another form of those
// graphics that fills one cell (ambiguous_width.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conio/host/host.h"
#include "conio/terminal/renderer.h"

namespace conio::host {

class TerminalRenderer final : public Renderer {
 public:
  // A terminal of this many columns and rows.
  TerminalRenderer(ScreenSize terminal, bool utf8);

  // The display model's size on this terminal (display_size.h).
  ScreenSize Size() const override { return {columns_, rows_}; }
  void TakeAmbiguousTwoCells(bool two_cells) override { ambiguous_two_cells_ = two_cells; }

  // The drawing starts with the terminal's cursor here, in the terminal's
  // rows and columns as its answer to the cursor query gives them, or on the
  // first column of its bottom row, where the cursor is put, when the
  // terminal did not tell. Gives the model's start cursor.
  Position Start(std::optional<Position> terminal_cursor) override;

  // The model's cells, rows and cursor, as the display model draws them.
  void PutCells(Position at, std::string_view codes) override;
  void ScrollTextWindow() override;
  void PlaceCursor(Position at) override;
  void SetCursorShape(CursorShape shape) override;

  // The terminal took this size. Gives whether the model's size changes
  // with it; the display model then takes the new size, and Resize follows.
  // Otherwise the model stays as it is, only moved on the terminal when that
  // is taller than the model, and is drawn again in full.
  bool TakeTerminalSize(ScreenSize terminal) override;
  // The terminal now has this size. The model takes its size from it; the
  // rows of its text window move up by rows_dropped and every row is cut or
  // padded to the new width, the bottom row staying the bottom row. The
  // display is drawn again in full at the next TakeBytes, after the model's
  // own changes.
  void Resize(ScreenSize terminal, int rows_dropped) override;
  // The display as the program drew it, for a terminal whose screen others
  // have written on meanwhile (after a stop): every row from the program's
  // first cell on, the bottom row when the program has drawn on it, the
  // cursor at its place and in its shape. Rows above the first cell are the
  // shell's and stay; before anything is drawn there is nothing to draw.
  void Redraw() override;

  // All that was drawn since the last call, the cursor moved to its place
  // last.
  std::string TakeBytes() override;
  // What hands the terminal back as the user had it: the cursor shown in the
  // terminal's own shape once the program has changed it, and row R blanked
  // while it holds what the program drew there. Empty when nothing is owed.
  std::string RestoreBytes() const override;

 private:
  // The terminal's own colours, before the first thing drawn.
  void BeginDrawing();
  // Whether a model row is on the terminal, and which of its rows it is.
  bool Shown(int row) const;
  int TerminalRow(int row) const { return row + row_offset_; }
  void MoveTo(Position at);
  void PlaceAbsolutely(Position at);
  void Sequence(int number, char final_byte);
  void PutCode(unsigned char code);
  void RedrawRow(int row, int from_column);
  void ShowCursorShape();
  bool BottomRowDrawn() const;

  ScreenSize terminal_;
  int columns_;
  int rows_;
  int row_offset_;  // the terminal's row of model row r is r + row_offset_
  bool utf8_;
  bool ambiguous_two_cells_ = false;
  std::string out_;
  // The terminal's cursor, in model rows and columns. Column W + 1: after
  // the W-th cell of the row.
  Position at_;
  bool started_ = false;      // the cursor is the terminal's own until Start
  bool start_taken_ = false;  // the start's bytes have gone out
  bool at_known_ = false;     // false: the next move is absolute
  Position wanted_;           // where the model's cursor is
  // The first cell the program drew from: cells before it (rows above,
  // columns to its left) are the shell's.
  Position first_;
  bool hidden_ = false;
  std::optional<CursorShape> shape_;  // nothing: the terminal's own shape
  bool cursor_changed_ = false;
  bool drawn_ = false;             // the colours have been set
  bool has_drawing_ = false;       // the program drew, shown or not
  bool bottom_row_owned_ = false;  // the program drew on row R, or a resize made it its
  bool redraw_pending_ = false;
  // What the program drew, row by row: R rows of W codes.
  std::vector<std::string> cells_;
};

}  // namespace conio::host
