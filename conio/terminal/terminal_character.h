#pragma once
// One code of the display as a terminal shows it, in one cell: printable
// ASCII as itself, any other code as its code page 437 graphic in UTF-8, or
// "?" when the terminal does not take UTF-8.

#include <string>

#include "conio/base/code_page_utf8.h"

namespace conio::host {

inline void AppendTerminalCharacter(std::string& out, unsigned char code, bool utf8) {
  if (code >= 0x20 && code < 0x7F) {
    out += static_cast<char>(code);
  } else if (utf8) {
    AppendUtf8Graphic(out, code);
  } else {
    out += '?';
  }
}

}  // namespace conio::host
