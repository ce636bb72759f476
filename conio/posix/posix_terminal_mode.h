#pragma once
// The terminal on standard input in raw mode from start-up to the end: no
// echo, no line discipline, no signal keys, so Ctrl-C is the byte 3 the line
// editor reads. The saved mode and the user's cursor come back on every end,
// fatal signals too.

#include <string_view>

#include "conio/host/host.h"
#include "conio/terminal/typed_before_start.h"

namespace conio::host {

class RawTerminalGuard {
 public:
  // Raw mode only when standard input is a terminal; the cursor is given
  // back on every end whenever either standard stream is one. A mode that
  // cannot be read or set is left as it is, line discipline and signal keys
  // and all: what could not be saved could not be put back.
  explicit RawTerminalGuard(ConsoleFlags flags);
  ~RawTerminalGuard();
  RawTerminalGuard(const RawTerminalGuard&) = delete;
  RawTerminalGuard& operator=(const RawTerminalGuard&) = delete;

  // What was already typed when raw mode began.
  TypedBeforeStart Typed() const { return typed_; }

 private:
  TypedBeforeStart typed_;
};

// Puts back the saved mode and the user's cursor, as the guard's end does,
// for an end that does not return to main.
void GiveTerminalBack();

// The bytes that hand the terminal back (the user's cursor, a blank bottom
// row), written to the terminal fd at the end and at a stop. At most 64
// bytes; more are cut.
void SetCursorRestore(int fd, std::string_view bytes);
// The bytes a stop writes after those, to the same terminal. At most 64.
void SetStopBytes(std::string_view bytes);

// Whether the program was resumed after a stop since the last call.
bool TakeResumed();
// How many times the program was resumed so far.
int ResumeCount();

// From now on every signal whose default action ends the program puts the
// terminal and the switched data lines back first (it may be called again).
void CatchEndingSignals();

// While a data source is read with standard input the terminal in raw mode,
// the terminal's interrupt key (Ctrl-C alone) raises SIGINT, which is the
// break, and no other key is read: they stay in the terminal for what
// reads it next. Off again, the mode is raw as before.
void LetInterruptKeyBreak(bool on);
// Whether the interrupt key was typed while it was let break, and forgets
// it (Take) or not.
bool InterruptTyped();
bool TakeInterruptTyped();

// call(context), an async-signal-safe wait (a read, a poll), unless the
// interrupt key was or is typed: then -1 with errno EINTR at once, the wait
// cut short.
long UnlessInterrupted(long (*call)(void*), void* context);
template <typename Call>
long UnlessInterrupted(Call call) {
  return UnlessInterrupted(
      [](void* context) { return static_cast<long>((*static_cast<Call*>(context))()); }, &call);
}

// A closed pipe and a file size limit on standard output are failed writes,
// which the end reports, not signals that end the program.
void IgnoreWriteSignals();

}  // namespace conio::host
