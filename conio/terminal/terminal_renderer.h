#pragma once
// The display drawn on an ECMA-48 terminal (xterm and its kin, tmux, the
// Linux console). Each drawing call of the display model becomes bytes in
// one buffer, which the console hands to the terminal in one write. Moves are
// relative where they can be, so a wrong guess of the start row still draws
// in the right place. It keeps the cells it drew, so the whole display can be
// drawn again (after the program was stopped and resumed) and it knows when
// row R holds the function-key line. The sequences it sends (CSI is ESC [):
//
//   CR LF            column 1 of the next row: a line end as the terminal sees it
//   LF on row R      the whole screen scrolls, and row 1 reaches the scrollback
//   CSI L on row R-1 then row R's old content, which the scroll lifted to row
//                    R - 1, goes back down to row R and row R - 1 is blank
//   CR, CSI n G      column 1, column n
//   CSI n A, CSI n B n rows up, n rows down
//   CSI r ; c H      row r, column c: only to draw the whole display again
//   CSI K, CSI 2 K   the rest of the row, the whole row, blanked
//   ESC 7, ESC 8     the cursor saved and put back around blanking row R
//   CSI ? 25 l / h   the cursor hidden / shown
//   CSI 3 SP q       a blinking underline cursor; CSI 1 SP q a blinking block;
//                    CSI 0 SP q the terminal's own shape
//   CSI 0 m          the terminal's own colours, once, before anything is drawn
//
// Every code reaches the terminal as one character: printable ASCII as
// itself, any other code as its code page 437 graphic in UTF-8, or as "?"
// when the terminal does not take UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conio/host/host.h"

namespace conio::host {

class TerminalRenderer {
 public:
  // The terminal's cursor taken to be on the bottom row until StartAt.
  TerminalRenderer(ScreenSize size, bool utf8);

  // The terminal's cursor stands here.
  void StartAt(Position at);

  void PutCells(Position at, std::string_view codes);
  void ScrollTextWindow();
  void PlaceCursor(Position at);
  void SetCursorShape(CursorShape shape);
  // Every row as the program drew it (what was there before the start is
  // blank), the cursor at its place and in its shape: for a terminal whose
  // screen others have written on meanwhile.
  void Redraw();

  // All that was drawn since the last call, the cursor moved to its place
  // last.
  std::string TakeBytes();
  // What hands the terminal back as the user had it: the cursor shown in the
  // terminal's own shape once the program has changed it, and row R blanked
  // while it holds what the program drew there. Empty when nothing is owed.
  std::string RestoreBytes() const;

 private:
  // The terminal's own colours, before the first thing drawn.
  void BeginDrawing();
  void MoveTo(Position at);
  void Sequence(int number, char final_byte);
  void PutCode(unsigned char code);
  void ShowCursorShape();
  bool BottomRowDrawn() const;

  int columns_;
  int rows_;
  bool utf8_;
  std::string out_;
  // The terminal's cursor. Column W + 1: on column W with the row full, where
  // the terminal itself waits to wrap.
  Position at_;
  Position wanted_;  // where the model's cursor is
  bool hidden_ = false;
  std::optional<CursorShape> shape_;  // nothing: the terminal's own shape
  bool cursor_changed_ = false;
  bool drawn_ = false;
  // What the program drew, row by row: R rows of W codes.
  std::vector<std::string> cells_;
};

}  // namespace conio::host
