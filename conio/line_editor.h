#pragma once
// Reading one line from the keyboard or from redirected standard input: the
// editing state of LineEdit fed from the terminal's keys or from the input's
// bytes, echoed on the display.

#include <string>

#include "conio/run_error.h"
#include "conio/runtime.h"

namespace conio {

// The accepted line. A break key ends the program; the end of redirected
// input raises "Input past end of file".
std::string ReadLine(Runtime& runtime, CodeAddress at);

}  // namespace conio
