#include "conio/windows/console_modes.h"

namespace conio::host {
namespace {

// What the end puts back; a console control handler runs on a thread of its
// own, so it reaches this state and nothing else.
struct Saved {
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  bool has_input_mode = false;
  HANDLE display = INVALID_HANDLE_VALUE;
  CONSOLE_CURSOR_INFO cursor{};
  bool has_cursor = false;
  HANDLE break_signal = nullptr;
};
Saved saved;

constexpr DWORD KEYS_AS_RECORDS = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                  ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT |
                                  ENABLE_VIRTUAL_TERMINAL_INPUT;

void Restore() {
  if (saved.has_input_mode) SetConsoleMode(saved.input, saved.input_mode);
  if (saved.has_cursor) SetConsoleCursorInfo(saved.display, &saved.cursor);
}

BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    SetEvent(saved.break_signal);
    return TRUE;
  }
  // The window is closed or the session ends: the process ends after this.
  Restore();
  return FALSE;
}

}  // namespace

ConsoleModes::ConsoleModes(HANDLE input, HANDLE display) {
  saved.break_signal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  saved.display = display;
  saved.has_cursor =
      display != INVALID_HANDLE_VALUE && GetConsoleCursorInfo(display, &saved.cursor) != 0;
  if (input == INVALID_HANDLE_VALUE) return;
  saved.input = input;
  saved.has_input_mode = GetConsoleMode(input, &saved.input_mode) != 0;
  if (!saved.has_input_mode) return;
  SetConsoleMode(input, saved.input_mode & ~KEYS_AS_RECORDS);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

ConsoleModes::~ConsoleModes() {
  Restore();
  if (saved.has_input_mode) SetConsoleCtrlHandler(OnControl, FALSE);
}

HANDLE BreakSignal() {
  return saved.break_signal;
}

}  // namespace conio::host
