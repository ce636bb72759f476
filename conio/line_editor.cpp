#include "conio/line_editor.h"

#include "conio/termination.h"

namespace conio {
namespace {

constexpr unsigned char ENTER = 13;
constexpr unsigned char LINE_FEED = 10;
constexpr unsigned char BREAK = 3;
constexpr unsigned char BACKSPACE = 8;
constexpr unsigned char DELETE = 127;
constexpr unsigned char NUL = 0;
// A NUL from redirected input is typed as this character.
constexpr unsigned char NUL_TYPED_AS = 254;

// The control codes that are typed like characters rather than acting.
bool IsTypedControl(unsigned char c) {
  return c == 1 || c == 4 || c == 15 || c == 16 || c == 17 || c == 19 || (c >= 22 && c <= 26);
}

bool IsTyped(unsigned char c) {
  return c >= 32 || IsTypedControl(c);
}

// Blanks the cell of the character before the cursor and leaves the cursor
// there; the row above holds it when the cursor starts a row.
void EraseShown(Display& screen) {
  const host::Position at = screen.Cursor();
  if (at.row == 1 && at.column == 1) return;  // scrolled out of sight
  const host::Position before = at.column > 1 ? host::Position{at.row, at.column - 1}
                                              : host::Position{at.row - 1, screen.Width()};
  screen.PlaceCursor(before);
  screen.PutChar(' ');
  screen.PlaceCursor(before);
}

void EraseLast(Runtime& runtime, std::string& line) {
  if (line.empty()) return;
  line.pop_back();
  if (Display* screen = runtime.out.Screen()) EraseShown(*screen);
}

void Type(Runtime& runtime, std::string& line, unsigned char c) {
  if (line.size() == INPUT_LINE_MAX) {
    runtime.out.Beep();
    return;
  }
  line += static_cast<char>(c);
  if (Display* screen = runtime.out.Screen()) screen->PutChar(c);
}

void ShowCursor(Runtime& runtime, host::CursorShape shape) {
  if (Display* screen = runtime.out.Screen()) screen->SetCursorShape(shape);
}

}  // namespace

std::string ReadLine(Runtime& runtime, CodeAddress at) {
  host::Console& console = runtime.host.console;
  const bool from_terminal = runtime.flags.input_is_console;
  std::string line;
  for (;;) {
    // The cursor shows only while a key is awaited, in the overwrite shape.
    ShowCursor(runtime, host::CursorShape::kUnderline);
    runtime.out.Flush();
    const auto byte = console.ReadInputByte();
    ShowCursor(runtime, host::CursorShape::kHidden);
    if (!byte) RaiseRunError(ERR_INPUT_PAST_END, at);
    const unsigned char c = *byte == NUL ? NUL_TYPED_AS : *byte;
    if (c == ENTER) break;
    if (c == BREAK) BreakEnd(runtime);
    if (c == LINE_FEED) continue;
    if (c == BACKSPACE || (c == DELETE && from_terminal)) {
      EraseLast(runtime, line);
    } else if (IsTyped(c)) {
      Type(runtime, line, c);
    }
  }
  // Redirected output holds the answer after its prompt, like a dialogue.
  if (!runtime.flags.output_is_console) runtime.out.PutText(line);
  return line;
}

}  // namespace conio
