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

inline constexpr std::array<OneCellGraphic, 112> ONE_CELL_GRAPHICS = {{
    {0x03, "?"},             // U+2665 BLACK HEART SUIT
    {0x05, "?"},             // U+2663 BLACK CLUB SUIT
    {0x06, "?"},             // U+2660 BLACK SPADE SUIT
    {0x07, "?"},             // U+2022 BULLET
    {0x09, "\xef\xbf\xae"},  // U+25CB WHITE CIRCLE
    {0x0B, "?"},             // U+2642 MALE SIGN
    {0x0C, "?"},             // U+2640 FEMALE SIGN
    {0x0D, "?"},             // U+266A EIGHTH NOTE
    {0x12, "?"},             // U+2195 UP DOWN ARROW
    {0x14, "?"},             // U+00B6 PILCROW SIGN
    {0x15, "?"},             // U+00A7 SECTION SIGN
    {0x18, "\xef\xbf\xaa"},  // U+2191 UPWARDS ARROW
    {0x19, "\xef\xbf\xac"},  // U+2193 DOWNWARDS ARROW
    {0x1A, "\xef\xbf\xab"},  // U+2192 RIGHTWARDS ARROW
    {0x1B, "\xef\xbf\xa9"},  // U+2190 LEFTWARDS ARROW
    {0x1C, "?"},             // U+221F RIGHT ANGLE
    {0x1D, "?"},             // U+2194 LEFT RIGHT ARROW
    {0x1E, "?"},             // U+25B2 BLACK UP-POINTING TRIANGLE
    {0x1F, "?"},             // U+25BC BLACK DOWN-POINTING TRIANGLE
    {0x81, "u\xcc\x88"},     // U+00FC LATIN SMALL LETTER U WITH DIAERESIS
    {0x82, "e\xcc\x81"},     // U+00E9 LATIN SMALL LETTER E WITH ACUTE
    {0x85, "a\xcc\x80"},     // U+00E0 LATIN SMALL LETTER A WITH GRAVE
    {0x88, "e\xcc\x82"},     // U+00EA LATIN SMALL LETTER E WITH CIRCUMFLEX
    {0x8A, "e\xcc\x80"},     // U+00E8 LATIN SMALL LETTER E WITH GRAVE
    {0x8D, "i\xcc\x80"},     // U+00EC LATIN SMALL LETTER I WITH GRAVE
    {0x91, "?"},             // U+00E6 LATIN SMALL LETTER AE
    {0x92, "?"},             // U+00C6 LATIN CAPITAL LETTER AE
    {0x95, "o\xcc\x80"},     // U+00F2 LATIN SMALL LETTER O WITH GRAVE
    {0x97, "u\xcc\x80"},     // U+00F9 LATIN SMALL LETTER U WITH GRAVE
    {0xA0, "a\xcc\x81"},     // U+00E1 LATIN SMALL LETTER A WITH ACUTE
    {0xA1, "i\xcc\x81"},     // U+00ED LATIN SMALL LETTER I WITH ACUTE
    {0xA2, "o\xcc\x81"},     // U+00F3 LATIN SMALL LETTER O WITH ACUTE
    {0xA3, "u\xcc\x81"},     // U+00FA LATIN SMALL LETTER U WITH ACUTE
    {0xA6, "?"},             // U+00AA FEMININE ORDINAL INDICATOR
    {0xA7, "?"},             // U+00BA MASCULINE ORDINAL INDICATOR
    {0xA8, "?"},             // U+00BF INVERTED QUESTION MARK
    {0xAB, "?"},             // U+00BD VULGAR FRACTION ONE HALF
    {0xAC, "?"},             // U+00BC VULGAR FRACTION ONE QUARTER
    {0xAD, "?"},             // U+00A1 INVERTED EXCLAMATION MARK
    {0xB1, "?"},             // U+2592 MEDIUM SHADE
    {0xB2, "?"},             // U+2593 DARK SHADE
    {0xB3, "\xef\xbf\xa8"},  // U+2502 BOX DRAWINGS LIGHT VERTICAL
    {0xB4, "?"},             // U+2524 BOX DRAWINGS LIGHT VERTICAL AND LEFT
    {0xB5, "?"},             // U+2561 BOX DRAWINGS VERTICAL SINGLE AND LEFT DOUBLE
    {0xB6, "?"},             // U+2562 BOX DRAWINGS VERTICAL DOUBLE AND LEFT SINGLE
    {0xB7, "?"},             // U+2556 BOX DRAWINGS DOWN DOUBLE AND LEFT SINGLE
    {0xB8, "?"},             // U+2555 BOX DRAWINGS DOWN SINGLE AND LEFT DOUBLE
    {0xB9, "?"},             // U+2563 BOX DRAWINGS DOUBLE VERTICAL AND LEFT
    {0xBA, "?"},             // U+2551 BOX DRAWINGS DOUBLE VERTICAL
    {0xBB, "?"},             // U+2557 BOX DRAWINGS DOUBLE DOWN AND LEFT
    {0xBC, "?"},             // U+255D BOX DRAWINGS DOUBLE UP AND LEFT
    {0xBD, "?"},             // U+255C BOX DRAWINGS UP DOUBLE AND LEFT SINGLE
    {0xBE, "?"},             // U+255B BOX DRAWINGS UP SINGLE AND LEFT DOUBLE
    {0xBF, "?"},             // U+2510 BOX DRAWINGS LIGHT DOWN AND LEFT
    {0xC0, "?"},             // U+2514 BOX DRAWINGS LIGHT UP AND RIGHT
    {0xC1, "?"},             // U+2534 BOX DRAWINGS LIGHT UP AND HORIZONTAL
    {0xC2, "?"},             // U+252C BOX DRAWINGS LIGHT DOWN AND HORIZONTAL
    {0xC3, "?"},             // U+251C BOX DRAWINGS LIGHT VERTICAL AND RIGHT
    {0xC4, "?"},             // U+2500 BOX DRAWINGS LIGHT HORIZONTAL
    {0xC5, "?"},             // U+253C BOX DRAWINGS LIGHT VERTICAL AND HORIZONTAL
    {0xC6, "?"},             // U+255E BOX DRAWINGS VERTICAL SINGLE AND RIGHT DOUBLE
    {0xC7, "?"},             // U+255F BOX DRAWINGS VERTICAL DOUBLE AND RIGHT SINGLE
    {0xC8, "?"},             // U+255A BOX DRAWINGS DOUBLE UP AND RIGHT
    {0xC9, "?"},             // U+2554 BOX DRAWINGS DOUBLE DOWN AND RIGHT
    {0xCA, "?"},             // U+2569 BOX DRAWINGS DOUBLE UP AND HORIZONTAL
    {0xCB, "?"},             // U+2566 BOX DRAWINGS DOUBLE DOWN AND HORIZONTAL
    {0xCC, "?"},             // U+2560 BOX DRAWINGS DOUBLE VERTICAL AND RIGHT
    {0xCD, "?"},             // U+2550 BOX DRAWINGS DOUBLE HORIZONTAL
    {0xCE, "?"},             // U+256C BOX DRAWINGS DOUBLE VERTICAL AND HORIZONTAL
    {0xCF, "?"},             // U+2567 BOX DRAWINGS UP SINGLE AND HORIZONTAL DOUBLE
    {0xD0, "?"},             // U+2568 BOX DRAWINGS UP DOUBLE AND HORIZONTAL SINGLE
    {0xD1, "?"},             // U+2564 BOX DRAWINGS DOWN SINGLE AND HORIZONTAL DOUBLE
    {0xD2, "?"},             // U+2565 BOX DRAWINGS DOWN DOUBLE AND HORIZONTAL SINGLE
    {0xD3, "?"},             // U+2559 BOX DRAWINGS UP DOUBLE AND RIGHT SINGLE
    {0xD4, "?"},             // U+2558 BOX DRAWINGS UP SINGLE AND RIGHT DOUBLE
    {0xD5, "?"},             // U+2552 BOX DRAWINGS DOWN SINGLE AND RIGHT DOUBLE
    {0xD6, "?"},             // U+2553 BOX DRAWINGS DOWN DOUBLE AND RIGHT SINGLE
    {0xD7, "?"},             // U+256B BOX DRAWINGS VERTICAL DOUBLE AND HORIZONTAL SINGLE
    {0xD8, "?"},             // U+256A BOX DRAWINGS VERTICAL SINGLE AND HORIZONTAL DOUBLE
    {0xD9, "?"},             // U+2518 BOX DRAWINGS LIGHT UP AND LEFT
    {0xDA, "?"},             // U+250C BOX DRAWINGS LIGHT DOWN AND RIGHT
    {0xDB, "?"},             // U+2588 FULL BLOCK
    {0xDC, "?"},             // U+2584 LOWER HALF BLOCK
    {0xDD, "?"},             // U+258C LEFT HALF BLOCK
    {0xDF, "?"},             // U+2580 UPPER HALF BLOCK
    {0xE0, "?"},             // U+03B1 GREEK SMALL LETTER ALPHA
    {0xE1, "?"},             // U+00DF LATIN SMALL LETTER SHARP S
    {0xE2, "?"},             // U+0393 GREEK CAPITAL LETTER GAMMA
    {0xE3, "?"},             // U+03C0 GREEK SMALL LETTER PI
    {0xE4, "?"},             // U+03A3 GREEK CAPITAL LETTER SIGMA
    {0xE5, "?"},             // U+03C3 GREEK SMALL LETTER SIGMA
    {0xE7, "?"},             // U+03C4 GREEK SMALL LETTER TAU
    {0xE8, "?"},             // U+03A6 GREEK CAPITAL LETTER PHI
    {0xE9, "?"},             // U+0398 GREEK CAPITAL LETTER THETA
    {0xEA, "?"},             // U+03A9 GREEK CAPITAL LETTER OMEGA
    {0xEB, "?"},             // U+03B4 GREEK SMALL LETTER DELTA
    {0xEC, "?"},             // U+221E INFINITY
    {0xED, "?"},             // U+03C6 GREEK SMALL LETTER PHI
    {0xEE, "?"},             // U+03B5 GREEK SMALL LETTER EPSILON
    {0xEF, "?"},             // U+2229 INTERSECTION
    {0xF0, "?"},             // U+2261 IDENTICAL TO
    {0xF1, "?"},             // U+00B1 PLUS-MINUS SIGN
    {0xF2, "?"},             // U+2265 GREATER-THAN OR EQUAL TO
    {0xF3, "?"},             // U+2264 LESS-THAN OR EQUAL TO
    {0xF6, "?"},             // U+00F7 DIVISION SIGN
    {0xF7, "?"},             // U+2248 ALMOST EQUAL TO
    {0xF8, "?"},             // U+00B0 DEGREE SIGN
    {0xFA, "\xce\x87"},      // U+00B7 MIDDLE DOT
    {0xFB, "?"},             // U+221A SQUARE ROOT
    {0xFC, "?"},             // U+207F SUPERSCRIPT LATIN SMALL LETTER N
    {0xFD, "?"},             // U+00B2 SUPERSCRIPT TWO
    {0xFE, "\xef\xbf\xad"},  // U+25A0 BLACK SQUARE
}};

}  // namespace conio::host
