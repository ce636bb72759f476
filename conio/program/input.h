#pragma once
// The input statement as the program uses it takes one target with the
// prompt as given, and a break key typed at it ends the program.

#include <string>
#include <string_view>

#include "conio/base/run_error.h"
#include "conio/program/runtime.h"

namespace conio {

void InputString(Runtime& runtime, std::string_view prompt, std::string& target, CodeAddress at);
void InputSingle(Runtime& runtime, std::string_view prompt, float& target, CodeAddress at);

}  // namespace conio
