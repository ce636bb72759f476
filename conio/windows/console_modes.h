#pragma once
// The console's modes from start-up to the end: a console on standard
// input gives every key as an input record (Ctrl-C included, no line
// editing, no echo), and Ctrl-Break is no signal that ends the process but
// a break for the line editor to read. The saved modes and the cursor come
// back at every end, a closed console window included.

#include <windows.h>

namespace conio::host {

class ConsoleModes {
 public:
  // Either handle may be INVALID_HANDLE_VALUE: nothing of it is changed.
  ConsoleModes(HANDLE input, HANDLE display);
  ~ConsoleModes();
  ConsoleModes(const ConsoleModes&) = delete;
  ConsoleModes& operator=(const ConsoleModes&) = delete;
};

// Signalled while a Ctrl-Break has come and not yet been read.
HANDLE BreakSignal();

}  // namespace conio::host
