#pragma once
// Everything the program talks to while it runs: the console output, the
// line editor's lasting state and the channel table, over one host.

#include "conio/channels.h"
#include "conio/console_out.h"
#include "conio/host/host.h"

namespace conio {

struct Runtime {
  explicit Runtime(host::Host& machine)
      : host(machine),
        flags(machine.console.Flags()),
        out(machine.console, flags),
        channels(machine.files) {}

  host::Host& host;
  const host::ConsoleFlags flags;
  ConsoleOut out;
  Channels channels;
  // The line editor's function-key line on the bottom row: off at start,
  // toggled by Ctrl-T, kept from one line to the next.
  bool key_line_shown = false;
};

}  // namespace conio
