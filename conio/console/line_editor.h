#pragma once
// Reading one line from the keyboard or from redirected standard input: the
// editing state of LineEdit fed from the terminal's keys or from the input's
// bytes, echoed on the display.

#include <optional>
#include <string>

#include "conio/base/run_error.h"
#include "conio/console/console_session.h"

namespace conio {

// The accepted line, or nothing when a break key ended it with the cursor
// at the end of the typed text. The end of redirected input raises "Input
// past end of file".
std::optional<std::string> ReadLine(ConsoleSession& console, CodeAddress at);

}  // namespace conio
