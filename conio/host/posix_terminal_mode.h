#pragma once
// The terminal on standard input in raw mode from start-up to the end: no
// echo, no line discipline, no signal keys, so Ctrl-C is the byte 3 the line
// editor reads. The saved mode and the user's cursor come back on every end,
// fatal signals too.

#include <string_view>

#include "conio/host/host.h"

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
};

// The bytes that give the user's cursor back, written to the terminal fd at
// the end. At most a few dozen bytes; more are cut.
void SetCursorRestore(int fd, std::string_view bytes);

// A closed pipe on standard output must not end the program.
void IgnoreBrokenPipes();

}  // namespace conio::host
