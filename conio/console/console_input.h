#pragma once
// The input statement: prompt, one line, its fields converted for the
// targets, and "Redo from start" until the line fits. Also the string
// equality test the program applies to answers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "conio/base/run_error.h"
#include "conio/console/console_session.h"

namespace conio {

struct InputRequest {
  std::string_view prompt;
  bool no_question_mark = true;  // clear: "? " follows the prompt
  bool stay_on_line = false;     // clear: the line end follows Enter
};

using InputTarget = std::variant<std::string*, float*, std::int16_t*, std::int32_t*, double*>;

// True when every target has been assigned from one accepted line; false
// when a break key ended the line, with nothing assigned.
[[nodiscard]] bool InputStatement(ConsoleSession& console, const InputRequest& request,
                                  std::span<const InputTarget> targets, CodeAddress at);

// Same length and the same byte at every position; nothing folded.
bool StringsEqual(std::string_view left, std::string_view right);

}  // namespace conio
