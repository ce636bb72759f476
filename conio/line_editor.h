#pragma once
// Reading one line from the keyboard or from redirected standard input.

#include <cstddef>
#include <string>

#include "conio/line_edit.h"
#include "conio/run_error.h"
#include "conio/runtime.h"

namespace conio {

// The accepted line. A break key ends the program; the end of redirected
// input raises "Input past end of file".
std::string ReadLine(Runtime& runtime, CodeAddress at);

}  // namespace conio
