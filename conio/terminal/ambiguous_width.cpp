/*
 * Judges how wide a terminal draws ambiguous characters, from two cursor positions or from a
 * locale name, and picks one-cell replacements out of a table for terminals that draw them wide.
 */
#include "conio/terminal/ambiguous_width.h"

#include <algorithm>
#include <array>

#include "conio/base/code_page_utf8.h"
#include "conio/terminal/one_cell_graphics.h"

namespace conio::host {

std::optional<bool> AmbiguousTwoCellsFromAnswers(std::optional<Position> before,
                                                 std::optional<Position> after) {
  if (!before || !after || after->row != before->row) return std::nullopt;
  // Columns 1 and 3 give 2 cells, so true; 1 and 2 give false; a difference of 0 or 5 proves
  // nothing.
  const int cells = after->column - before->column;
  if (cells == 1 || cells == 2) return cells == 2;
  return std::nullopt;
}

bool AmbiguousTwoCellsInLocale(std::string_view locale) {
  constexpr std::array<std::string_view, 3> CJK_LANGUAGES = {"zh", "ja", "ko"};
  return std::any_of(CJK_LANGUAGES.begin(), CJK_LANGUAGES.end(), [&](std::string_view language) {
    // The language must end the name or be followed by '_' or '.': "ko" and "ja_JP.UTF-8" match,
    // "kok_IN" does not.
    return locale.starts_with(language) &&
           (locale.size() == language.size() || locale[language.size()] == '_' ||
            locale[language.size()] == '.');
  });
}

void AppendOneCellGraphic(std::string& out, unsigned char code) {
  const auto* found =
      std::find_if(ONE_CELL_GRAPHICS.begin(), ONE_CELL_GRAPHICS.end(),
                   [&](const OneCellGraphic& graphic) { return graphic.code == code; });
  if (found == ONE_CELL_GRAPHICS.end()) {
    AppendUtf8Graphic(out, code);
  } else {
    out += found->utf8;
  }
}

}  // namespace conio::host
