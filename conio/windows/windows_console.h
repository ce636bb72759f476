#pragma once
// Standard input and output, and the console window that shows the
// display, on Windows.

#include <windows.h>

#include <optional>
#include <string>

#include "conio/host/host.h"
#include "conio/windows/console_modes.h"

namespace conio::host {

class WindowsConsole final : public Console {
 public:
  WindowsConsole();
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  ConsoleFlags Flags() const override { return flags_; }
  std::optional<unsigned char> ReadInputByte() override;
  bool InputWaiting(int timeout_ms) override;
  void DiscardWaitingInput() override;
  bool BreakKeyTyped() override;
  void WriteOutput(std::string_view bytes) override;
  void Flush() override;
  void Pause(int milliseconds) override;
  // The exit status after the end: 1 instead of status when a write to a
  // redirected standard output failed (a closed pipe apart), and then one
  // line on standard error says why.
  int ExitStatus(int status);

  bool HasDisplay() const override { return display_ != INVALID_HANDLE_VALUE; }
  ScreenSize DisplaySize() const override { return size_; }
  Position StartCursor() override;
  void PutCells(Position at, std::string_view codes) override;
  void ScrollTextWindow() override;
  void PlaceCursor(Position at) override;
  void SetCursorShape(CursorShape shape) override;

 private:
  void TakeRecords();
  bool TakeKeyEvents(DWORD timeout_ms);
  bool StreamInputWaiting(int timeout_ms);
  COORD CellOf(Position at) const;

  ConsoleFlags flags_;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  // The console screen that shows the display: standard output when it is
  // the console, else the console itself when standard input is, else none.
  HANDLE display_ = INVALID_HANDLE_VALUE;
  bool owns_display_ = false;
  ScreenSize size_;
  SMALL_RECT window_{};  // the visible part of the screen buffer at start
  WORD attributes_ = 0;  // the colours blank cells get
  bool key_line_shown_ = false;
  std::optional<ConsoleModes> modes_;  // from the start to the end
  // Bytes of keys taken from the console and not yet read.
  std::string typed_;
  // Bytes for a standard output that is not the console, not yet written.
  std::string stream_pending_;
  // The first failure of a write to it; ERROR_SUCCESS while none failed.
  DWORD stream_error_ = ERROR_SUCCESS;
};

}  // namespace conio::host
