/*
 * Both typed entry points pass their variable's address to one helper, whose pointer type tells
 * the console what to read.
 */
#include "conio/program/input.h"

#include "conio/console/console_input.h"
#include "conio/program/termination.h"

namespace conio {
namespace {

void InputOne(Runtime& runtime, std::string_view prompt, InputTarget target, CodeAddress at) {
  const InputTarget targets[] = {target};
  // A false result throws ProgramEnd through the caller up to RunProgram, so nothing after the
  // input statement runs.
  if (!InputStatement(runtime.console, InputRequest{prompt}, targets, at)) BreakEnd(runtime);
}

}  // namespace

void InputString(Runtime& runtime, std::string_view prompt, std::string& target, CodeAddress at) {
  InputOne(runtime, prompt, &target, at);
}

void InputSingle(Runtime& runtime, std::string_view prompt, float& target, CodeAddress at) {
  InputOne(runtime, prompt, &target, at);
}

}  // namespace conio
