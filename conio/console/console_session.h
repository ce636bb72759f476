#pragma once
// The console for the whole run: output to the display or the stream, the
// keys, and what the line editor keeps from one line to the next.

#include "conio/console/console_out.h"
#include "conio/host/host.h"

namespace conio {

struct ConsoleSession {
  explicit ConsoleSession(host::Console& console, DisplayUse use = DisplayUse::kWhereThereIsOne)
      : keys(console), flags(console.Flags()), out(console, flags, use) {}

  host::Console& keys;
  const host::ConsoleFlags flags;
  ConsoleOut out;
  // The function-key line on the bottom row: off at start, toggled by
  // Ctrl-T, kept from one line to the next.
  bool key_line_shown = false;
};

}  // namespace conio
