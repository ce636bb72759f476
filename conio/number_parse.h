#pragma once
// The number field conversion: the text of one field to the value of a
// numeric target, with the terminator that follows it. The one grammar by
// which typed values and data-file fields are read.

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

// Converts the number at start (after blanks) for a target of this kind.
// Never fails for want of digits: text without a number has the value 0 and
// its first character as the terminator. Raises "Overflow" for a value too
// large for the target and "Type mismatch" for an integer type suffix on a
// number that is not such an integer. Reads the text once and allocates
// nothing.
NumberField ConvertNumberField(std::string_view text, std::size_t start, NumberKind kind,
                               CodeAddress at);

}  // namespace conio
