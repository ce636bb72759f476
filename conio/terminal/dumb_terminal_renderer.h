#pragma once
// The display drawn on a terminal that takes no control sequence at all:
// an editor's shell buffer, a printing terminal, anything whose TERM says
// "dumb". It gets the display's characters, CR and LF, and nothing else:
// no cursor query, no modes, no cursor shape, no positioning.
//
// Only the terminal's current line can still change, and it shows one model
// row, in the end the one the cursor is on. A change there is shown by a CR
// and the line written again from its first column up to the end of what
// changed, with blanks over what a shorter line leaves; the cursor is put in
// its column the same way, by a CR and the line up to it (a move to the
// right writes the cells it passes). A later row begins after CR LF; the
// rows left behind stay as last shown. A row above the current line that
// changes again (an edited line that wraps over rows) is written anew on a
// fresh line, and the rows after it again below it as they change or the
// cursor reaches them. The bottom row (the function-key line) and the
// cursor's shape are not shown.

#include <string>
#include <string_view>
#include <vector>

#include "conio/host/host.h"
#include "conio/terminal/renderer.h"

namespace conio::host {

// Whether TERM names a terminal that takes no control sequence: "dumb",
// which editors set for their shell buffers, and its variants, named "dumb-"
// and a feature ("dumb-emacs-ansi" takes colours, which kavlorn never sets,
// and still no cursor movement). An unset or empty TERM is not dumb: it is
// most often a capable terminal whose environment was cleared (env -i, a
// service), which would lose its whole-line editing for nothing, while the
// cursor query's time limit keeps a wrong guess short. Names of other
// terminals without cursor movement ("unknown", the "emacs" of old editor
// releases) are not taken either: nothing sets them for a terminal users
// run today.
bool IsDumbTerminal(std::string_view term);

class DumbTerminalRenderer final : public Renderer {
 public:
  DumbTerminalRenderer(ScreenSize terminal, bool utf8);

  ScreenSize Size() const override { return {columns_, rows_}; }
  void TakeAmbiguousTwoCells(bool two_cells) override { ambiguous_two_cells_ = two_cells; }
  // The terminal is never asked: the shell left its cursor at the start of
  // a line, which is the text window's last row.
  Position Start(std::optional<Position> terminal_cursor) override;
  void PutCells(Position at, std::string_view codes) override;
  void ScrollTextWindow() override;
  void PlaceCursor(Position at) override { wanted_ = at; }
  void SetCursorShape(CursorShape /*shape*/) override {}
  // Its cursor tells nothing here: a terminal of plain text moves no rows
  // the program could follow.
  bool TakeTerminalSize(ScreenSize terminal, std::optional<Position> cursor) override;
  std::optional<int> RowsMovedUp() const override { return std::nullopt; }
  // A new width begins a fresh line, since the terminal may have wrapped
  // the old one anew.
  void Resize(ScreenSize terminal, int rows_dropped) override;
  // After a stop the shell has written on the terminal and left its cursor
  // at the start of an empty line (after "fg"), or nothing changed: the
  // cursor's row is written again from the line's start.
  void Redraw() { line_again_ = true; }
  // Nothing can be blanked: the stop leaves the rows as they stand.
  std::string StopBytes() const override { return {}; }
  void HandBack() override {}
  bool TakeResume(ScreenSize terminal, std::optional<Position> cursor) override;
  std::string TakeBytes() override;
  std::string RestoreBytes() const override { return {}; }

 private:
  bool InTextWindow(int row) const { return row >= 1 && row < rows_; }
  const std::string& Row(int row) const { return cells_[static_cast<std::size_t>(row - 1)]; }
  // The rows changed since they were last shown, in order, but the one
  // left out (the cursor's, shown last).
  void ShowChanges(int left_out);
  // The terminal's current line made to show its row.
  void ShowLine();
  // The current line becomes the given row's, through CR LF.
  void MoveToRow(int row);
  void BeginFreshLine(int row);
  // The terminal's cursor to this column of the line, 0 for the first.
  void ColumnTo(std::size_t column);
  void Write(std::size_t from, std::size_t to);

  int columns_;
  int rows_;
  bool utf8_;
  bool ambiguous_two_cells_ = false;
  // What the program drew, row by row: R rows of W codes.
  std::vector<std::string> cells_;
  std::vector<bool> changed_;  // per row: changed since the row was last shown
  // The model row the terminal's current line shows; below 1 once the row
  // has scrolled off the top of the model.
  int line_row_ = 0;
  std::string shown_;        // the current line's codes from its first column
  std::size_t column_ = 0;   // the terminal's cursor on the line, 0 for the first
  bool started_ = false;     // nothing is written before Start
  bool fresh_line_ = false;  // the current line is no longer ours
  bool line_again_ = false;  // what the current line shows is not known
  Position wanted_;          // where the model's cursor is
  std::string out_;
};

}  // namespace conio::host
