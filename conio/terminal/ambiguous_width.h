#pragma once
// How wide the terminal draws the East Asian Ambiguous characters (é, ±, °
// and →, the box drawing of code page 437, many more): one cell, as most
// terminals do, or two, as xterm -cjk_width and terminals set up for a CJK
// locale do. The terminal is asked: at the start one of them is drawn
// between two cursor queries, and where the cursor went tells. A terminal
// that does not answer is judged by its locale.

#include <optional>
#include <string>
#include <string_view>

#include "conio/host/host.h"

namespace conio::host {

// Sent right behind the start's cursor query: the cursor saved, replace mode
// (an earlier program may have left insert mode on, which would push the
// shell's text aside) and autowrap off (so that the character can neither
// wrap nor scroll at the right margin), é, the second query, then the cursor
// back and the two cells blanked, as the display takes them to be. The
// start's own state follows.
inline constexpr std::string_view AMBIGUOUS_WIDTH_PROBE =
    "\x1b"
    "7\x1b[4l\x1b[?7l\xc3\xa9\x1b[6n\x1b"
    "8\x1b[2X";

// Whether é took two cells, from the answers before and after it; nothing
// when they do not tell (an answer missing, the cursor held at the margin).
std::optional<bool> AmbiguousTwoCellsFromAnswers(std::optional<Position> before,
                                                 std::optional<Position> after);
// Whether terminals of this locale (the value of LC_ALL, LC_CTYPE or LANG)
// draw them two cells wide: Chinese, Japanese and Korean ones do.
bool AmbiguousTwoCellsInLocale(std::string_view locale);
// The code's graphic in UTF-8 for a terminal that draws them two cells
// wide: one cell all the same (one_cell_graphics.h).
void AppendOneCellGraphic(std::string& out, unsigned char code);

}  // namespace conio::host
