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

// The bytes that hand the terminal back (the user's cursor, a blank bottom
// row), written to the terminal fd at the end and at a stop. At most 64
// bytes; more are cut.
void SetCursorRestore(int fd, std::string_view bytes);

// Whether the program was resumed after a stop since the last call.
bool TakeResumed();
// How many times the program was resumed so far.
int ResumeCount();

// A closed pipe on standard output must not end the program.
void IgnoreBrokenPipes();

}  // namespace conio::host
