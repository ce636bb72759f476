#pragma once
// The line being edited as the display shows it: from where the cursor stood
// when editing began, wrapping at the right margin and scrolling with the
// text window like any output.

#include <cstddef>
#include <string_view>

#include "conio/console/display.h"
#include "conio/console/line_edit.h"

namespace conio {

class LineEcho {
 public:
  // The line begins at the display's cursor.
  explicit LineEcho(Display& screen);

  // Rewrites the line from where the effect changed it to its end, blanks
  // the cells it freed, and puts the cursor at the editing position.
  void Show(const LineEdit& edit, const EditEffect& effect);
  // The display took a new size: the line is shown again from the end of
  // its prompt, wrapped at the new width, and the cursor at its place.
  void Resized(const LineEdit& edit, const DisplayResize& resize);

 private:
  // A cell as a count of cells from the top left one; column W + 1 is the
  // same count as column 1 of the next row.
  long Offset(host::Position at) const;
  // Where line position p stands. A position after the line's last
  // character that starts a row is shown at the end of the row before, as
  // the display leaves its cursor after a full row, so that it never needs
  // a row that has not been scrolled in yet.
  host::Position At(std::size_t p, bool after_the_line) const;
  void Rewrite(std::size_t from, std::string_view text);

  Display& screen_;
  long origin_;  // the offset of the line's first position; < 0 once scrolled off
  // The line began with its prompt filling the row: position 0 belongs to the
  // next row, which is not scrolled in until a character comes.
  bool origin_after_full_row_;
};

}  // namespace conio
