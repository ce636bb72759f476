#pragma once
// The runtime holds everything the program talks to while it runs: the
// console and the channel table, over one host.

#include "conio/console/console_session.h"
#include "conio/data/channels.h"
#include "conio/host/host.h"

namespace conio {

struct Runtime {
  explicit Runtime(host::Host& machine, DisplayUse use = DisplayUse::kWhereThereIsOne)
      : host(machine), console(machine.console, use), channels(machine.files) {}

  host::Host& host;
  ConsoleSession console;
  Channels channels;
};

}  // namespace conio
