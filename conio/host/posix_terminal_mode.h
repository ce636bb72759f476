#pragma once
// The terminal on standard input in raw mode from start-up to the end: no
// echo, no line discipline, no signal keys, so Ctrl-C is the byte 3 the line
// editor reads. The saved mode comes back on every end, fatal signals too.

namespace conio::host {

class RawTerminalGuard {
 public:
  RawTerminalGuard();  // does nothing when standard input is not a terminal
  ~RawTerminalGuard();
  RawTerminalGuard(const RawTerminalGuard&) = delete;
  RawTerminalGuard& operator=(const RawTerminalGuard&) = delete;
};

// A closed pipe on standard output must not end the program.
void IgnoreBrokenPipes();

}  // namespace conio::host
