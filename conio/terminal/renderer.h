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

  // The terminal took this size; true when the model's size changes with
  // it, and Resize follows once the display model has taken it.
  virtual bool TakeTerminalSize(ScreenSize terminal) = 0;
  virtual void Resize(ScreenSize terminal, int rows_dropped) = 0;
  // Others have written on the terminal meanwhile (after a stop): the
  // display is shown again.
  virtual void Redraw() = 0;

  // All that was drawn since the last call, the cursor moved to its place
  // last.
  virtual std::string TakeBytes() = 0;
  // What hands the terminal back as the user had it; empty when nothing is
  // owed.
  virtual std::string RestoreBytes() const = 0;
};

}  // namespace conio::host
