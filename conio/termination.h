#pragma once
// Start-up and every end of the program: the normal end, the report of a
// run-time error, the break, and the steps they share.

#include <functional>

#include "conio/host/host.h"
#include "conio/run_error.h"
#include "conio/runtime.h"

namespace conio {

enum class EndReason { kNormal, kRunError, kBreak };

// Thrown by EndProgram and BreakEnd so that every end unwinds to one place.
struct ProgramEnd {
  EndReason reason;
};

// The normal end: channels closed, nothing written. Never returns.
[[noreturn]] void EndProgram();

// The break: "*Break*" at the cursor, then the end. Never returns.
[[noreturn]] void BreakEnd(Runtime& runtime);

// Runs the program's body between start-up and the end steps, whichever way
// it ends, and gives the exit status.
int RunProgram(host::Host& host, const std::function<void(Runtime&)>& body);

}  // namespace conio
