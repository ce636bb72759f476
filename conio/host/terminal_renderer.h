#pragma once
// The display drawn on an ECMA-48 terminal (xterm and its kin, tmux, the
// Linux console). Each drawing call of the display model becomes bytes in
// one buffer, which the console hands to the terminal in one write. Moves are
// relative where they can be, so a wrong guess of the start row still draws
// in the right place. The sequences it sends (CSI is ESC [):
//
//   CR LF            column 1 of the next row: a line end as the terminal sees it
//   LF on row R      the whole screen scrolls, and row 1 reaches the scrollback
//   CR, CSI n G      column 1, column n
//   CSI n A, CSI n B n rows up, n rows down
//   CSI t ; b r      scroll region rows t to b: only around one scroll that
//                    must keep row R (the function-key line), never left set
//   CSI r            the scroll region back to the whole screen
//   CSI r ; c H      row r, column c (inside that region)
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

#include "conio/host/host.h"

namespace conio::host {

class TerminalRenderer {
 public:
  // The terminal's cursor taken to be on the bottom row until StartAt.
  TerminalRenderer(ScreenSize size, bool utf8);

  // The terminal's cursor stands here.
  void StartAt(Position at);

  void PutCells(Position at, std::string_view codes);
  void ScrollTextWindow(bool bottom_row_blank);
  void PlaceCursor(Position at);
  void SetCursorShape(CursorShape shape);

  // All that was drawn since the last call, the cursor moved to its place
  // last.
  std::string TakeBytes();
  // What gives the user the cursor back as it was; empty while the program
  // has not changed it.
  std::string_view RestoreBytes() const;

 private:
  // The terminal's own colours, before the first thing drawn.
  void BeginDrawing();
  void MoveTo(Position at);
  void Sequence(int number, char final_byte);
  void PutCode(unsigned char code);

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
};

}  // namespace conio::host
