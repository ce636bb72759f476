#pragma once
// One code of the display as a terminal shows it, in one cell: printable
// ASCII as itself, any other code as its code page 437 graphic in UTF-8, or
// "?" when the terminal does not take UTF-8. A terminal that draws the
// East Asian Ambiguous characters two cells wide gets their one-cell forms.

#include <string>

#include "conio/base/code_page_utf8.h"
#include "conio/terminal/ambiguous_width.h"

namespace conio::host {

inline void AppendTerminalCharacter(std::string& out, unsigned char code, bool utf8,
                                    bool ambiguous_two_cells) {
  if (code >= 0x20 && code < 0x7F) {
    out += static_cast<char>(code);
  } else if (utf8 && ambiguous_two_cells) {
    AppendOneCellGraphic(out, code);
  } else if (utf8) {
    AppendUtf8Graphic(out, code);
  } else {
    out += '?';
  }
}

}  // namespace conio::host
