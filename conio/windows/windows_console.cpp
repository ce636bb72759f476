#include "conio/windows/windows_console.h"

#include <algorithm>
#include <array>
#include <string>

#include "conio/base/editing_codes.h"
#include "conio/windows/code_page_text.h"
#include "conio/windows/console_key_bytes.h"

namespace conio::host {
namespace {

constexpr char CTRL_C = static_cast<char>(BREAK_CODE);
// Percent of the cell the cursor fills: a half-height block while
// inserting, a thin underline while overwriting.
constexpr DWORD BLOCK_CURSOR = 50;
constexpr DWORD UNDERLINE_CURSOR = 10;
// How often a pipe on standard input is looked at while a wait lasts.
constexpr DWORD PIPE_LOOK_MS = 5;

// The mode query is the deciding test: other character devices, such as NUL, pass the first one
// but have no console mode.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

// Writes all of bytes unless the handle fails; what fails is lost. Gives
// the system's error code of the failure, or ERROR_SUCCESS.
DWORD WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 16));
    if (WriteFile(handle, bytes.data(), size, &written, nullptr) == 0) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

// A reader that stops early closes its pipe, which is normal use; the
// system names it in one of three ways.
bool IsClosedPipe(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

// The system's text for an error code, on one line without its full stop,
// as the other hosts give theirs.
std::string ReasonOf(DWORD error) {
  std::array<char, 512> text{};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text.data(), static_cast<DWORD>(text.size()), nullptr);
  std::string reason(text.data(), length);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' ||
                             reason.back() == ' ' || reason.back() == '.'))
    reason.pop_back();
  return reason.empty() ? "error " + std::to_string(error) : reason;
}

// CONOUT$ reaches the console's screen even while standard output is redirected.
HANDLE OpenConsoleScreen() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Both character types are 16 bits wide on Windows. The pointer is good as long as text lives
// unchanged.
LPCWSTR Wide(const std::u16string& text) {
  return reinterpret_cast<LPCWSTR>(text.c_str());
}

}  // namespace

WindowsConsole::WindowsConsole()
    : input_(GetStdHandle(STD_INPUT_HANDLE)), output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
  flags_.input_is_console = IsConsole(input_);
  flags_.output_is_console = IsConsole(output_);
  if (flags_.output_is_console) {
    display_ = output_;
  } else if (flags_.input_is_console) {
    display_ = OpenConsoleScreen();
    owns_display_ = display_ != INVALID_HANDLE_VALUE;
  }
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (display_ != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(display_, &screen) != 0) {
    window_ = screen.srWindow;
    attributes_ = screen.wAttributes;
    // Both edges belong to the window, hence the + 1: Left 0 and Right 79 make 80 columns.
    size_ = {window_.Right - window_.Left + 1, window_.Bottom - window_.Top + 1};
  } else if (owns_display_) {
    CloseHandle(display_);
    display_ = INVALID_HANDLE_VALUE;
    owns_display_ = false;
  }
  // This comes after display_ is settled, because the modes save that screen's cursor and put it
  // back through the same handle.
  modes_.emplace(flags_.input_is_console ? input_ : INVALID_HANDLE_VALUE, display_);
}

WindowsConsole::~WindowsConsole() {
  // The order counts: row R is blanked and the cursor restored while the display handle is still
  // open.
  Flush();
  if (key_line_shown_) PutCells({size_.rows, 1}, std::string(size_.columns, ' '));
  modes_.reset();
  if (owns_display_) CloseHandle(display_);
}

// Takes every input record already there into typed_, without waiting. A
// Ctrl-Break is the byte 3.
void WindowsConsole::TakeRecords() {
  if (WaitForSingleObject(BreakSignal(), 0) == WAIT_OBJECT_0) {
    // The event is a manual-reset one; left set, it would yield another byte 3 on the next call.
    ResetEvent(BreakSignal());
    typed_ += CTRL_C;
  }
  DWORD waiting = 0;
  // The count is asked first because ReadConsoleInputW blocks when no record is there.
  while (GetNumberOfConsoleInputEvents(input_, &waiting) != 0 && waiting > 0) {
    std::array<INPUT_RECORD, 64> records{};
    DWORD got = 0;
    if (ReadConsoleInputW(input_, records.data(), records.size(), &got) == 0) return;
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
      const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
      const std::string bytes =
          TerminalBytesOf({event.wVirtualKeyCode, static_cast<char16_t>(event.uChar.UnicodeChar),
                           event.dwControlKeyState});
      // A held key can arrive as one record with a count: 3 queues its bytes three times, and 0 is
      // taken as once.
      for (WORD n = 0; n < std::max<WORD>(event.wRepeatCount, 1); ++n)
        typed_ += bytes;
    }
  }
}

// Waits up to timeout_ms for the bytes of a key; true when there are some.
bool WindowsConsole::TakeKeyEvents(DWORD timeout_ms) {
  const HANDLE waits[] = {BreakSignal(), input_};
  const DWORD start = GetTickCount();
  for (;;) {
    TakeRecords();
    if (!typed_.empty()) return true;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD spent = GetTickCount() - start;
    if (timeout_ms != INFINITE && spent >= timeout_ms) return false;
    const DWORD left = timeout_ms == INFINITE ? INFINITE : timeout_ms - spent;
    // A wake-up may bring just a key release, which queues nothing, so the loop waits again for
    // the rest: 380 ms after 120 of 500.
    const DWORD ready = WaitForMultipleObjects(2, waits, FALSE, left);
    if (ready != WAIT_OBJECT_0 && ready != WAIT_OBJECT_0 + 1) return false;
  }
}

// Whether redirected standard input has a byte or its end within the
// timeout; a file always has.
bool WindowsConsole::StreamInputWaiting(int timeout_ms) {
  if (GetFileType(input_) != FILE_TYPE_PIPE) return true;
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD available = 0;
    // A failed peek, as when the writer has closed the pipe, counts as ready so that the next read
    // reports the end.
    if (PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) == 0 || available > 0)
      return true;
    // A negative timeout never expires; zero gives up after one look.
    if (timeout_ms >= 0 && GetTickCount() - start >= static_cast<DWORD>(timeout_ms)) return false;
    Sleep(PIPE_LOOK_MS);
  }
}

std::optional<unsigned char> WindowsConsole::ReadInputByte() {
  // Pending output, such as a prompt, must be out before this blocks.
  Flush();
  if (flags_.input_is_console) {
    if (!TakeKeyEvents(INFINITE)) return std::nullopt;
    // A key of several bytes is handed out one byte per call, the rest waiting in typed_.
    const auto byte = static_cast<unsigned char>(typed_.front());
    typed_.erase(0, 1);
    return byte;
  }
  unsigned char byte = 0;
  DWORD got = 0;
  if (ReadFile(input_, &byte, 1, &got, nullptr) == 0 || got != 1) return std::nullopt;
  return byte;
}

bool WindowsConsole::InputWaiting(int timeout_ms) {
  // A mere poll leaves the output gathering, so polling in a loop does not cause small writes.
  if (timeout_ms != 0) Flush();
  if (!flags_.input_is_console) return StreamInputWaiting(timeout_ms);
  return TakeKeyEvents(timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
}

void WindowsConsole::DiscardWaitingInput() {
  typed_.clear();
  if (!flags_.input_is_console) return;
  FlushConsoleInputBuffer(input_);
  ResetEvent(BreakSignal());
}

bool WindowsConsole::BreakKeyTyped() {
  if (!flags_.input_is_console) return false;
  // Only bytes added by this call are searched, so a break already queued is not reported twice.
  // Nothing is removed; ReadInputByte still delivers the byte.
  const std::size_t before = typed_.size();
  TakeRecords();
  return typed_.find(CTRL_C, before) != std::string::npos;
}

// To the console the bytes go at once (only the bell does); to a file or a
// pipe they gather until the next read of input, wait or end.
void WindowsConsole::WriteOutput(std::string_view bytes) {
  if (flags_.output_is_console) {
    WriteAll(output_, bytes);
    return;
  }
  stream_pending_ += bytes;
}

void WindowsConsole::Flush() {
  if (stream_pending_.empty()) return;
  const DWORD error = WriteAll(output_, stream_pending_);
  if (stream_error_ == ERROR_SUCCESS && !IsClosedPipe(error)) stream_error_ = error;
  stream_pending_.clear();
}

int WindowsConsole::ExitStatus(int status) {
  Flush();
  if (stream_error_ == ERROR_SUCCESS) return status;
  // The console is handed back before the line reaches it.
  if (key_line_shown_) PutCells({size_.rows, 1}, std::string(size_.columns, ' '));
  modes_.reset();
  const std::string line = "kavlorn: standard output: " + ReasonOf(stream_error_) + "\r\n";
  WriteAll(GetStdHandle(STD_ERROR_HANDLE), line);
  return 1;
}

void WindowsConsole::Pause(int milliseconds) {
  Flush();
  Sleep(static_cast<DWORD>(milliseconds));
}

COORD WindowsConsole::CellOf(Position at) const {
  // Column W + 1 lands on column W. The row is not clamped and must be within 1 to R. With Left 0
  // and Top 100, row 3, column 5 is cell X 4, Y 102.
  const int column = std::clamp(at.column, 1, size_.columns);
  return {static_cast<SHORT>(window_.Left + column - 1),
          static_cast<SHORT>(window_.Top + at.row - 1)};
}

Position WindowsConsole::StartCursor() {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  // The bottom row's first column stands in when the cursor is unknown or outside the window.
  if (GetConsoleScreenBufferInfo(display_, &screen) == 0) return {size_.rows, 1};
  const COORD cursor = screen.dwCursorPosition;
  const bool inside = cursor.Y >= window_.Top && cursor.Y <= window_.Bottom &&
                      cursor.X >= window_.Left && cursor.X <= window_.Right;
  if (!inside) return {size_.rows, 1};
  return {cursor.Y - window_.Top + 1, cursor.X - window_.Left + 1};
}

void WindowsConsole::PutCells(Position at, std::string_view codes) {
  if (!HasDisplay() || at.column > size_.columns) return;
  // The console would carry a long run on into the next row. At column 78 of 80, three codes are
  // kept.
  codes = codes.substr(0, static_cast<std::size_t>(size_.columns - at.column + 1));
  const std::u16string cells = GraphicsOf(codes);
  DWORD written = 0;
  WriteConsoleOutputCharacterW(display_, Wide(cells), static_cast<DWORD>(cells.size()), CellOf(at),
                               &written);
  if (at.row == size_.rows)
    key_line_shown_ = codes.find_first_not_of(' ') != std::string_view::npos;
}

// Rows 2 to R - 1 of the window move up a row; row R is outside what moves.
void WindowsConsole::ScrollTextWindow() {
  if (!HasDisplay()) return;
  // With Top 0 and 25 rows this is 23, the buffer row of screen row 24.
  const SHORT last_text_row = static_cast<SHORT>(window_.Top + size_.rows - 2);
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = attributes_;
  // With two rows the text window is a single row: nothing can move up, so it is just blanked.
  if (last_text_row <= window_.Top) {
    DWORD written = 0;
    FillConsoleOutputCharacterW(display_, L' ', static_cast<DWORD>(size_.columns),
                                {window_.Left, window_.Top}, &written);
    return;
  }
  const SMALL_RECT moved{window_.Left, static_cast<SHORT>(window_.Top + 1), window_.Right,
                         last_text_row};
  // The clip includes the top row, where the moved block lands, and ends above row R. The row left
  // empty takes the blank cell.
  const SMALL_RECT clip{window_.Left, window_.Top, window_.Right, last_text_row};
  ScrollConsoleScreenBuffer(display_, &moved, &clip, {window_.Left, window_.Top}, &blank);
}

void WindowsConsole::PlaceCursor(Position at) {
  if (HasDisplay()) SetConsoleCursorPosition(display_, CellOf(at));
}

void WindowsConsole::SetCursorShape(CursorShape shape) {
  if (!HasDisplay()) return;
  // A hidden cursor still carries a size, since the console rejects a size of 0.
  CONSOLE_CURSOR_INFO cursor{shape == CursorShape::kBlock ? BLOCK_CURSOR : UNDERLINE_CURSOR,
                             shape == CursorShape::kHidden ? FALSE : TRUE};
  SetConsoleCursorInfo(display_, &cursor);
}

}  // namespace conio::host
