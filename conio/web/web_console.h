#pragma once
// Standard input and output, and the terminal that shows the display, for
// the program built as WebAssembly. In a web page the terminal is a widget
// on the page: its keys arrive as the bytes a terminal sends, and the
// display goes to it through the same terminal drawing as on POSIX. Under
// node standard input and output are node's; a terminal on either is the
// console as on Linux: the same raw mode, keys, editor and drawing. What the
// machine does is asked of the page's or node's own script
// (Module.kavlornHost).

#include <memory>
#include <optional>
#include <string>

#include "conio/host/host.h"
#include "conio/terminal/cursor_answer_waits.h"
#include "conio/terminal/renderer.h"

namespace conio::host {

class WebConsole final : public Console, private TerminalInput {
 public:
  WebConsole();
  ~WebConsole() override;
  WebConsole(const WebConsole&) = delete;
  WebConsole& operator=(const WebConsole&) = delete;

  ConsoleFlags Flags() const override { return flags_; }
  std::optional<unsigned char> ReadInputByte() override;
  bool InputWaiting(int timeout_ms) override;
  bool WaitForInput() override;
  void DiscardWaitingInput() override;
  bool BreakKeyTyped() override;
  void WriteOutput(std::string_view bytes) override;
  void Flush() override;
  void Pause(int milliseconds) override;
  // The exit status after the end: 1 instead of status when a write to
  // standard output failed (a closed pipe apart), and then one line on
  // standard error says why.
  int ExitStatus(int status) const;

  bool HasDisplay() const override { return renderer_ != nullptr; }
  ScreenSize DisplaySize() const override;
  void ResizeDisplay(ScreenSize size, int rows_dropped) override;
  Position StartCursor() override;
  void PutCells(Position at, std::string_view codes) override;
  void ScrollTextWindow() override;
  void PlaceCursor(Position at) override;
  void SetCursorShape(CursorShape shape) override;

 private:
  // Where node's terminal says its cursor is; nothing when it does not
  // answer in time. Keys typed meanwhile are kept.
  std::optional<Position> AskCursor();
  // The terminal's keys, for the waits for the cursor's answers.
  bool Readable(int timeout_ms) override;
  std::string ReadWaiting() override;
  long NowMs() override;
  // The bytes that hand the terminal back, for an end that only the script
  // sees (a signal).
  void KeepRestoreBytes();
  // The terminal's size taken again after a change (node's terminal; the
  // page's widget keeps its size), and the display drawn again after a
  // resume.
  void FollowTerminal();

  ConsoleFlags flags_;
  ScreenSize terminal_size_;
  // The model's size has changed with the terminal's, and the display has
  // not taken it yet.
  bool size_changed_ = false;
  std::unique_ptr<Renderer> renderer_;  // when a terminal shows the display
  bool dumb_terminal_ = false;          // TERM says it takes no control sequence
  // Bytes for standard output, not yet written.
  std::string stream_pending_;
  // Keys typed before the start, and keys that came in while the cursor's
  // answer was awaited; they are read before anything else.
  std::string typed_ahead_;
  // The answers to the cursor query that the terminal still owes, picked
  // out of the keys that go to typed_ahead_; the end awaits them.
  CursorAnswerWaits answers_{*this, typed_ahead_};
};

// Tells the page or node that the run has ended with this exit status. A
// run that waited for a key returns from main after the page's events, when
// the module's own exit has long been passed.
void AnnounceEnd(int status);

}  // namespace conio::host
