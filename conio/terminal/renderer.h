#pragma once
// What draws the display model on the user's terminal. Each drawing call of
// the model becomes bytes that the host hands to the terminal in one write;
// the renderer keeps the cells it drew, so the display can be drawn again.
// TerminalRenderer speaks ECMA-48 to xterm and its kin;
// DumbTerminalRenderer writes plain text to a terminal that takes no
// control sequence at all.

#include <optional>
#include <string>
#include <string_view>

#include "conio/host/host.h"

namespace conio::host {

class Renderer {
 public:
  virtual ~Renderer() = default;

  // The display model's size on this terminal (display_size.h).
  virtual ScreenSize Size() const = 0;
  // The terminal draws the East Asian Ambiguous characters two cells wide;
  // said before anything is drawn.
  virtual void TakeAmbiguousTwoCells(bool two_cells) = 0;
  // The drawing starts with the terminal's cursor here, or where the
  // renderer decides when the terminal did not tell. Gives the model's
  // start cursor.
  virtual Position Start(std::optional<Position> terminal_cursor) = 0;

  virtual void PutCells(Position at, std::string_view codes) = 0;
  virtual void ScrollTextWindow() = 0;
  virtual void PlaceCursor(Position at) = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;

  // The terminal took this size, and its cursor then stood at `cursor`
  // when it told; true when the display model must follow (its size
  // changes, or the terminal moved its rows), and Resize follows once the
  // model has taken it.
  virtual bool TakeTerminalSize(ScreenSize terminal, std::optional<Position> cursor) = 0;
  // How many rows up the last size taken moved the program's rows, when
  // the terminal's cursor told.
  virtual std::optional<int> RowsMovedUp() const = 0;
  virtual void Resize(ScreenSize terminal, int rows_dropped) = 0;
  // What a stop writes to hand the screen to the shell; empty for nothing.
  virtual std::string StopBytes() const = 0;
  // Resumed after a stop: others have written on the terminal meanwhile.
  virtual void HandBack() = 0;
  // The terminal has this size after the stop, and its cursor stood at
  // `cursor` when it told: the display is shown again. Gives whether the
  // display model must follow, as TakeTerminalSize does.
  virtual bool TakeResume(ScreenSize terminal, std::optional<Position> cursor) = 0;

  // All that was drawn since the last call, the cursor moved to its place
  // last.
  virtual std::string TakeBytes() = 0;
  // What hands the terminal back as the user had it; empty when nothing is
  // owed.
  virtual std::string RestoreBytes() const = 0;
};

}  // namespace conio::host
