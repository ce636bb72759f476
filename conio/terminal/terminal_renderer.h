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
// move is counted from there, in rows of the terminal. On a resize a
// terminal moves its rows on its own: a shrink pushes the top ones into its
// scrollback, a grow may pull them back, a narrower one may fold a long row
// onto more rows. Where its cursor went after the change tells how far the
// program's first row moved, the rows in between counted as the terminal
// lays them out (folded at the new width when it folds, which the cursor's
// own column shows); the display is then drawn again in full from that
// row, each row placed absolutely, and the shell's rows above it stay as
// the terminal has them.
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
//   CSI K, CSI 2 K   the rest of the row, the whole row, blanked (a terminal that
//                    folds long rows counts a row blanked whole as empty)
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
  // The program's first cell, in the model's rows: the rows above it, and
  // the cells left of it on its row, are the shell's.
  Position FirstCell() const { return first_; }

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

  // The terminal took this size, and its cursor then stood at `cursor`, in
  // its rows and columns, when it told. Gives whether the display model must
  // follow: its size changes, or the terminal moved its rows; the display
  // model then takes the new size, and Resize follows. Otherwise the model
  // stays as it is, only moved on the terminal when that is taller than the
  // model, and is drawn again in full.
  bool TakeTerminalSize(ScreenSize terminal,
                        std::optional<Position> cursor = std::nullopt) override;
  // How many rows up the last size the terminal took moved the program's
  // rows, in the model's rows (negative: down); nothing when the terminal's
  // cursor did not tell.
  std::optional<int> RowsMovedUp() const override { return moved_up_; }
  // The terminal now has this size. The model takes its size from it; the
  // rows of its text window move up by rows_dropped and every row is cut or
  // padded to the new width, the bottom row staying the bottom row. Rows
  // dropped beyond those the terminal moved up itself are scrolled into its
  // scrollback, the program's among them drawn first. The display is drawn
  // again in full at the next TakeBytes, after the model's own changes.
  void Resize(ScreenSize terminal, int rows_dropped) override;
  // The display as the program drew it, for a terminal whose screen others
  // have written on meanwhile: every row from the program's first cell on,
  // the bottom row when the program has drawn on it, the cursor at its place
  // and in its shape. Rows above the first cell are the shell's and stay;
  // before anything is drawn there is nothing to draw.
  void Redraw();
  // What hands the screen to the shell at a stop: the program's rows from
  // its first cell on blanked, and the cursor on that cell, where the shell
  // writes next. Empty while that cell is off the terminal.
  std::string StopBytes() const override;
  // Resumed after a stop: the shell has moved the cursor, so nothing goes
  // out until TakeResume tells where it stands (what is drawn meanwhile is
  // drawn then).
  void HandBack() override;
  // The terminal has this size after a stop, and its cursor stood at
  // `cursor` when it told: the display goes on from the start of that row,
  // or of the next when the shell left text on it, below what the shell
  // wrote; with no answer it is drawn again where it was. Gives whether the
  // display model must follow, as TakeTerminalSize does.
  bool TakeResume(ScreenSize terminal, std::optional<Position> cursor) override;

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
  int DrawRow(int row, int from_column, std::string_view cells);
  void RedrawRow(int row, int from_column);
  // The terminal's rows from the program's first one to its cursor's, at
  // this width, and what its cursor's column there says of its folding.
  int RowsUpToCursor(int width, int answered_column);
  void ScrollDroppedRows();
  // TakeTerminalSize's work, with the terminal row of the program's first
  // row when the terminal's cursor told it.
  bool Follow(ScreenSize terminal, std::optional<int> first_row);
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
  bool handed_back_ = false;  // stopped and resumed: the shell's cursor is not yet found
  // What the program drew, row by row: R rows of W codes.
  std::vector<std::string> cells_;
  // How many columns of each row the terminal counts as written (blanks
  // too), the shell's cells left of the program's first one included: a
  // terminal that folds long rows folds by it.
  std::vector<int> used_;
  // Whether the terminal folds a row longer than its width onto more rows
  // when it narrows; assumed until a cursor column tells otherwise.
  bool folds_rows_ = true;
  std::optional<int> moved_up_;
  // After a resize, before the redraw: the program's rows to scroll into the
  // scrollback, drawn first from model row scroll_from_ (it may start above
  // row 1, on rows the terminal has already pushed off), the shell's cells
  // left of the first one kept, then the whole screen scrolled.
  std::vector<std::string> scroll_rows_;
  int scroll_from_ = 1;
  int scroll_first_column_ = 1;
  int scroll_count_ = 0;
};

}  // namespace conio::host
