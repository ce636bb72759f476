#!/usr/bin/env python3
"""Prints conio/terminal/one_cell_graphics.h, byte for byte:

    python3 tools/one_cell_graphics.py > conio/terminal/one_cell_graphics.h

From the chart of conio/base/code_page_437.h and Python's Unicode character
database: for each code whose graphic is East Asian Ambiguous, what a
terminal that draws those characters two cells wide is sent instead, in one
cell. The first that exists of:
  1. the graphic's canonical decomposition, when it is a narrow letter with
     nonspacing marks (e with a combining acute for e-acute);
  2. a halfwidth form whose compatibility decomposition is the graphic (the
     halfwidth arrows, the light vertical, the black square, the circle);
  3. a narrow character canonically equal to the graphic (the Greek ano
     teleia for the middle dot);
  4. "?", as for a terminal that does not take UTF-8."""

import os
import re
import unicodedata

from ten_power_tables import aligned_rows

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHART = os.path.join(ROOT, "conio", "base", "code_page_437.h")
HALFWIDTH_FORMS = range(0xFF61, 0xFFEF)

HEAD = """\
#pragma once
// What a terminal that draws the East Asian Ambiguous characters two cells
// wide (the usual setting in CJK locales) is sent for each code whose graphic
// is one of them, so that the code still fills one cell there. Printed by
// tools/one_cell_graphics.py from the chart of code_page_437.h and the
// Unicode character database: the graphic's canonical decomposition when it
// is a narrow letter with nonspacing marks, else a halfwidth form or a
// narrow character equal to it, else "?".

#include <array>
#include <string_view>

namespace conio::host {

struct OneCellGraphic {
  unsigned char code;
  std::string_view utf8;
};

inline constexpr std::array<OneCellGraphic, {count}> ONE_CELL_GRAPHICS = {{
"""

TAIL = """\
}};

}  // namespace conio::host
"""


def narrow(character):
    return unicodedata.east_asian_width(character) in ("N", "Na", "H")


def one_cell(text):
    return narrow(text[0]) and all(unicodedata.category(c) == "Mn" for c in text[1:])


def chart():
    text = open(CHART, encoding="utf-8").read()
    table = text[text.index("CODE_PAGE_437 = {") :]
    return [int(point, 16) for point in re.findall(r"0x([0-9A-F]{4})", table)][:256]


def substitute(graphic):
    decomposed = unicodedata.normalize("NFD", graphic)
    if len(decomposed) > 1 and one_cell(decomposed):
        return decomposed
    for point in HALFWIDTH_FORMS:
        if unicodedata.normalize("NFKD", chr(point)) == graphic:
            return chr(point)
    for point in range(0x80, 0x3000):
        other = chr(point)
        if other != graphic and narrow(other) and unicodedata.normalize("NFD", other) == graphic:
            return other
    return "?"


def escaped(text):
    return "".join(c if c.isascii() else "".join(f"\\x{b:02x}" for b in c.encode()) for c in text)


def main():
    rows = []
    for code, point in enumerate(chart()):
        graphic = chr(point)
        if 0x20 <= code < 0x7F or unicodedata.east_asian_width(graphic) != "A":
            continue
        utf8 = escaped(substitute(graphic))
        rows.append((f'{{0x{code:02X}, "{utf8}"}},', f"U+{point:04X} {unicodedata.name(graphic)}"))
    print(HEAD.replace("{count}", str(len(rows))), end="")
    print("\n".join(aligned_rows(rows, "    ")))
    print(TAIL, end="")


if __name__ == "__main__":
    main()
