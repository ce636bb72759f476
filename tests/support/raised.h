#pragma once
// What a call raised: the one place the tests catch a run-time error.

#include <optional>
#include <ostream>
#include <utility>

#include "conio/base/run_error.h"

namespace kavlorn_test {

// The run-time error the call raised, or nothing when it returned.
template <typename Call>
std::optional<conio::RunError> Raised(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const conio::RunError& error) {
    return error;
  }
  return std::nullopt;
}

// Only the number of what the call raised.
template <typename Call>
std::optional<conio::RunErrorNumber> RaisedNumber(Call&& call) {
  const std::optional<conio::RunError> error = Raised(std::forward<Call>(call));
  if (!error) return std::nullopt;
  return error->number;
}

}  // namespace kavlorn_test

namespace conio {

// A failed expectation shows the error's number.
inline std::ostream& operator<<(std::ostream& out, RunErrorNumber number) {
  return out << static_cast<int>(number);
}

}  // namespace conio
