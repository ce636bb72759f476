#include "conio/console/line_echo.h"

#include <algorithm>
#include <string>

namespace conio {

LineEcho::LineEcho(Display& screen)
    : screen_(screen),
      origin_(Offset(screen.Cursor())),
      origin_after_full_row_(screen.Cursor().column == screen.Width() + 1) {}

long LineEcho::Offset(host::Position at) const {
  return (at.row - 1L) * screen_.Width() + (at.column - 1L);
}

host::Position LineEcho::At(std::size_t p, bool after_the_line) const {
  const long width = screen_.Width();
  const long offset = origin_ + static_cast<long>(p);
  const bool row_end = after_the_line && offset % width == 0 && (p > 0 || origin_after_full_row_);
  const long row = row_end ? offset / width : offset / width + 1;
  if (offset < 0 || row < 1) return {1, 1};  // scrolled off the top
  const long column = row_end ? width + 1 : offset % width + 1;
  return {static_cast<int>(row), static_cast<int>(column)};
}

// Writes text over line positions from `from` on. The part that has
// scrolled off the top is not written; the line's place is found again from
// where the writing left the cursor, since writing past the bottom of the
// text window scrolls.
void LineEcho::Rewrite(std::size_t from, std::string_view text) {
  const long hidden = std::max(0L, -(origin_ + static_cast<long>(from)));
  const std::size_t skip = std::min(text.size(), static_cast<std::size_t>(hidden));
  from += skip;
  text.remove_prefix(skip);
  if (text.empty()) return;
  // From the end of the row before, the display itself moves to the next
  // row, scrolling when that row is not on the screen yet.
  screen_.PlaceCursor(At(from, true));
  screen_.PutText(text);
  origin_ = Offset(screen_.Cursor()) - static_cast<long>(from + text.size());
}

void LineEcho::Resized(const LineEdit& edit, const DisplayResize& resize) {
  // Where the prompt ended, at the old width: column W + 1 when it filled
  // its row. Its row keeps its cells, so the line starts there again.
  const long old_width = resize.old_width;
  long row = (origin_ >= 0 ? origin_ / old_width : (origin_ + 1) / old_width - 1) + 1;
  long column = origin_ - (row - 1) * old_width + 1;
  if (origin_after_full_row_) {
    --row;
    column = old_width + 1;
  }
  row -= resize.rows_dropped;
  const long width = screen_.Width();
  column = std::min(column, width + 1);
  origin_ = (row - 1) * width + column - 1;
  origin_after_full_row_ = column == width + 1;
  screen_.EraseFrom(row < 1 ? host::Position{1, 1}
                            : host::Position{static_cast<int>(row), static_cast<int>(column)});
  Rewrite(0, edit.line());
  const std::size_t cursor = edit.cursor();
  screen_.PlaceCursor(At(cursor, cursor == edit.line().size()));
}

void LineEcho::Show(const LineEdit& edit, const EditEffect& effect) {
  const std::string& line = edit.line();
  if (effect.changed_from != std::string::npos) {
    std::string text = line.substr(effect.changed_from);
    if (effect.old_length > line.size()) text.append(effect.old_length - line.size(), ' ');
    Rewrite(effect.changed_from, text);
  }
  screen_.PlaceCursor(At(edit.cursor(), edit.cursor() == line.size()));
}

}  // namespace conio
