#pragma once
// The number field conversion: the text of one field to the value of a
// numeric target, with the terminator that follows it.

#include <cstddef>
#include <string_view>

#include "conio/run_error.h"

namespace conio {

enum class NumberKind { kSingle, kInt16, kInt32, kDouble };

// The terminator when the text ends first.
inline constexpr int END_OF_TEXT = -1;

struct NumberField {
  double value = 0;              // the target's value; every kind is exact in a double
  int terminator = END_OF_TEXT;  // the byte after the number and its blanks
  std::size_t next = 0;          // the position just after the terminator
};

// Never fails for want of digits: text without a number has the value 0.
// Raises "Overflow" for a value too large for the target.
NumberField ConvertNumberField(std::string_view text, std::size_t start, NumberKind kind,
                               CodeAddress at);

}  // namespace conio
