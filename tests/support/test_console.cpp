#include "tests/support/test_console.h"

namespace kavlorn_test {

TestConsole::TestConsole(std::string input, ConsoleFlags flags, ScreenSize size)
    : input_(std::move(input)), flags_(flags), size_(size) {}

std::optional<unsigned char> TestConsole::ReadInputByte() {
  if (next_ == input_.size()) return std::nullopt;
  return static_cast<unsigned char>(input_[next_++]);
}

bool TestConsole::InputWaiting(int) {
  return next_ < input_.size();
}

// Every scripted byte not yet read counts as already typed. After a pause,
// the keys typed once the pause is over come next.
void TestConsole::DiscardWaitingInput() {
  discarded += input_.substr(next_);
  input_.clear();
  next_ = 0;
  if (pauses > 0) std::swap(input_, keys_after_pause);
}

void TestConsole::WriteDisplay(std::string_view bytes) {
  if (flags_.input_is_console || flags_.output_is_console) display += bytes;
}

std::optional<std::string> TestEnvironment::Value(std::string_view name) const {
  const auto found = entries.find(name);
  if (found == entries.end()) return std::nullopt;
  return found->second;
}

}  // namespace kavlorn_test
