#pragma once
// Standard input and output, and the user's terminal, on a POSIX system.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conio/host/host.h"
#include "conio/terminal/cursor_answer_waits.h"
#include "conio/terminal/renderer.h"
#include "conio/terminal/typed_before_start.h"

namespace conio::host {

class PosixConsole final : public Console, private TerminalInput {
 public:
  PosixConsole();
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  // Reads the keys typed before raw mode began, to come first.
  void TakeTypedBeforeStart(TypedBeforeStart typed);

  ConsoleFlags Flags() const override { return flags_; }
  std::optional<unsigned char> ReadInputByte() override;
  bool InputWaiting(int timeout_ms) override;
  bool WaitForInput() override;
  bool SizeChangeWaiting() override;
  void DiscardWaitingInput() override;
  bool BreakKeyTyped() override;
  void WriteOutput(std::string_view bytes) override;
  void Flush() override;
  void Pause(int milliseconds) override;
  // The exit status after the end: 1 instead of status when a write to a
  // redirected standard output failed (a closed pipe apart), and then one
  // line on standard error says why, as other commands do.
  int ExitStatus(int status) const;
  bool CanEndProcess() const override { return true; }
  // Every end of a run, main's included: the output flushed, an answer the
  // terminal still owes awaited and taken, the terminal given back, the
  // keys read and not used given back to the shell, the exit status
  // (ExitStatus); then the process ends.
  [[noreturn]] void EndProcess(int status) override;

  bool HasDisplay() const override { return display_fd_ >= 0; }
  ScreenSize DisplaySize() const override;
  std::optional<int> RowsMovedUp() const override;
  void ResizeDisplay(ScreenSize size, int rows_dropped) override;
  Position StartCursor() override;
  void PutCells(Position at, std::string_view codes) override;
  void ScrollTextWindow() override;
  void PlaceCursor(Position at) override;
  void SetCursorShape(CursorShape shape) override;

 private:
  // The plain or the ECMA-48 renderer, as TERM says.
  void MakeRenderer();
  // Once the terminal is handed back: the keys read and not used go back
  // to the terminal's input, for the shell, where the system lets a program
  // type on its own terminal.
  void GiveBackUnreadKeys();

  // Sends bytes that hold this many cursor queries and awaits their answers
  // up to CURSOR_ANSWER_MS; gives each, in order, where it came whole.
  std::vector<std::optional<Position>> AskCursor(std::string_view bytes, int queries);
  // Standard input, for the waits for the cursor's answers.
  bool Readable(int timeout_ms) override;
  std::string ReadWaiting() override;
  long NowMs() override;
  // The terminal's size read again after a change; where its cursor went
  // tells where its rows went, when it is asked at a key wait.
  void FollowWindowSize(bool at_key_wait);
  std::optional<Position> CursorAfterResume();
  void FollowResume(std::optional<Position> cursor);
  bool TakeSizeChange(bool at_key_wait);
  std::optional<Position> CursorAfterChange();
  void WaitForKeyOrWindowChange();

  ConsoleFlags flags_;
  // The terminal that shows the display: standard output when it is one,
  // else /dev/tty when standard input is one, else none (-1).
  int display_fd_ = -1;
  bool owns_display_fd_ = false;
  ScreenSize terminal_size_;
  // The model's size has changed with the terminal's, and the display has
  // not taken it yet.
  bool size_changed_ = false;
  // The display's renderer, made by StartCursor when there is a display.
  std::unique_ptr<Renderer> renderer_;
  bool dumb_terminal_ = false;  // TERM says it takes no control sequence
  bool display_utf8_ = false;   // the terminal's locale is UTF-8
  // The terminal answered the last cursor query in time.
  bool cursor_answers_ = false;
  // Bytes for a standard output that is not the terminal, not yet written.
  std::string stream_pending_;
  // The first failure of a write to it, as an errno; 0 while none failed.
  int stream_error_ = 0;
  // What a stop writes to clear the display for the shell, as last handed
  // to the stop's handler.
  std::string stop_bytes_;
  // Keys that came in while the terminal's answer to the cursor query was
  // awaited; they are read before anything else, and what is left of them
  // at the end goes back to the terminal.
  std::string typed_ahead_;
  // The answers to cursor queries that the terminal still owes, picked out
  // of the keys that go to typed_ahead_.
  CursorAnswerWaits answers_{*this, typed_ahead_};
};

}  // namespace conio::host
