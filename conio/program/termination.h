#pragma once
// These run the start-up and every end of the program: the normal end, the
// report of a run-time error, the break, and the steps they share.

#include <functional>

#include "conio/base/run_error.h"
#include "conio/host/host.h"
#include "conio/program/runtime.h"

namespace conio {

enum class EndReason { kNormal, kRunError, kBreak };

// Thrown by BreakEnd so that the break unwinds to the one place that ends
// the program, as a run-time error does.
struct ProgramEnd {
  EndReason reason;
};

// Ends the program by the break: "*Break*" is written at the cursor, then
// the end steps run. Never returns.
[[noreturn]] void BreakEnd(Runtime& runtime);

// Runs the program's body between start-up and the end steps, whichever way
// it ends, and gives the exit status. The body's return is the normal end
// (EndProgram): channels closed, nothing written, status 0. It is not thrown:
// the first exception of a static binary costs more than the whole start-up.
int RunProgram(host::Host& host, const std::function<void(Runtime&)>& body);

}  // namespace conio
