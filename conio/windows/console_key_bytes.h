#pragma once
// A key pressed on the Windows console, as the bytes an xterm sends for it,
// so the one key decoder reads both hosts' keys alike.

#include <cstdint>
#include <string>

namespace conio::host {

// The parts of a console key event that decide the key.
struct ConsoleKey {
  std::uint16_t virtual_key = 0;
  char16_t character = 0;           // 0 when the key produces none
  std::uint32_t control_state = 0;  // the console's Alt, Ctrl and Shift bits
};

// Empty for a key that is no key of its own (Shift, Ctrl, Alt, the lock
// keys alone) and for Ctrl-Break, which the console reports as a signal.
std::string TerminalBytesOf(const ConsoleKey& key);

}  // namespace conio::host
