#pragma once
// Keys typed before the program took the terminal: the line discipline was
// still on, and with its CR-to-LF setting it turned each Enter into a line
// feed. They wait as typed, so such a line feed is the Enter key again.

#include <cstddef>
#include <string>

namespace conio::host {

struct TypedBeforeStart {
  std::size_t count = 0;          // bytes waiting when raw mode began
  bool enter_was_mapped = false;  // the discipline turned CR into LF
};

// The waiting bytes as the keys that were pressed.
std::string KeysTypedBeforeStart(std::string bytes, bool enter_was_mapped);

}  // namespace conio::host
