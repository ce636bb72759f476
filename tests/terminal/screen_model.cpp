// The screen that the display model predicts for a whole run on the
// terminal, for the real-terminal tests to compare with what the terminal
// shows, cell by cell.
//
//   screen_model COLUMNS ROWS START_ROW START_COLUMN KEYS [FILLED_ROWS [BOTTOM_TEXT]]
//
// KEYS are the bytes typed, in order; once the pause before a closing key
// wait is over, "x" is typed. Before the run the screen shows what printing
// FILLED_ROWS lines "fill 1", "fill 2", ... from the top leaves (the last R - 1
// of them on rows 1 to R - 1 when there are more), and BOTTOM_TEXT on row R.
// KAVLORN_MODEL_RESIZES, when set, lists the terminal's changes of size as
// "POSITION:COLUMNSxROWS" separated by blanks: before the byte of KEYS at
// POSITION (from 0) the terminal takes that size. KAVLORN_MODEL_IDLE, when
// set, lists positions (from 0) separated by blanks before which the typist
// rests, so that a lone Esc before one is the Esc key. KAVLORN_MODEL_UTF8, when
// set, makes the keyboard one that sends a character beyond ASCII as its
// UTF-8 bytes.
// Prints every row in full (a code
// outside printable ASCII as "?"), then "cursor ROW COLUMN", then one line
// "lost TEXT" for each row that scrolled off the top, oldest first, its
// trailing blanks cut.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conio/posix/posix_files.h"
#include "conio/program/termination.h"
#include "fit/dialogue.h"
#include "tests/support/test_console.h"

namespace {

int Number(const char* text) {
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

// The rows that printing `lines` lines from the top of the screen leaves.
void FillAsPrinted(kavlorn_test::ScreenGrid& screen, int lines) {
  const int shown = std::min(lines, screen.size.rows - 1);
  for (int r = 1; r <= shown; ++r)
    screen.Fill(r, "fill " + std::to_string(lines - shown + r));
}

void ScriptRests(kavlorn_test::TestConsole& console, const char* positions) {
  while (positions != nullptr && *positions != '\0') {
    char* end = nullptr;
    console.idle_before.insert(static_cast<std::size_t>(std::strtoul(positions, &end, 10)));
    if (end == positions) break;
    positions = end;
    while (*positions == ' ')
      ++positions;
  }
}

void ScriptResizes(kavlorn_test::TestConsole& console, const char* resizes) {
  while (resizes != nullptr && *resizes != '\0') {
    char* end = nullptr;
    const auto position = static_cast<std::size_t>(std::strtoul(resizes, &end, 10));
    const int columns = static_cast<int>(std::strtol(end + 1, &end, 10));
    const int rows = static_cast<int>(std::strtol(end + 1, &end, 10));
    console.resize_before[position] = {columns, rows};
    resizes = end;
    while (*resizes == ' ')
      ++resizes;
  }
}

std::string Printable(std::string row) {
  for (char& c : row)
    if (c < 0x20 || c > 0x7E) c = '?';
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 8) {
    std::fputs(
        "usage: screen_model COLUMNS ROWS START_ROW START_COLUMN KEYS [FILLED_ROWS "
        "[BOTTOM_TEXT]]\n",
        stderr);
    return 2;
  }
  using kavlorn_test::TestHost;
  const bool keys_in_utf8 = std::getenv("KAVLORN_MODEL_UTF8") != nullptr;
  TestHost host(argv[5], kavlorn_test::ConsoleFlags{true, true, keys_in_utf8},
                kavlorn_test::ScreenSize{Number(argv[1]), Number(argv[2])});
  host.console.start_cursor = {Number(argv[3]), Number(argv[4])};
  host.console.keys_after_pause = "x";
  if (argc >= 7) FillAsPrinted(host.console.screen, Number(argv[6]));
  if (argc == 8) host.console.screen.Fill(host.console.screen.size.rows, argv[7]);
  ScriptResizes(host.console, std::getenv("KAVLORN_MODEL_RESIZES"));
  ScriptRests(host.console, std::getenv("KAVLORN_MODEL_IDLE"));

  // The program in the terminal reads its data files from the disk, in the
  // working directory the case made for it; the model's run reads the same.
  conio::host::PosixFiles disk;
  conio::host::Host machine{host.console, host.environment, disk};
  conio::RunProgram(machine, fit::RunDialogue);

  const kavlorn_test::ScreenGrid& screen = host.console.screen;
  for (const std::string& row : screen.cells)
    std::printf("%s\n", Printable(row).c_str());
  std::printf("cursor %d %d\n", screen.cursor.row, screen.cursor.column);
  for (const std::string& row : screen.scrolled_off)
    std::printf("lost %s\n", Printable(row.substr(0, row.find_last_not_of(' ') + 1)).c_str());
  return 0;
}
