#pragma once
// The number field conversion: the text of one field to the value of a
// numeric target, with the terminator that follows it. The one grammar by
// which typed values and data-file fields are read.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conio/base/run_error.h"

namespace conio {

enum class NumberKind { kSingle, kInt16, kInt32, kDouble };

// The terminator when the text ends first.
inline constexpr int END_OF_TEXT = -1;

// At most this many characters from the start of the number (after the
// blanks before it and after an "&") are examined. What stands beyond them is
// treated as if the text ended there: it is neither digits, nor a suffix, nor
// the terminator.
inline constexpr std::size_t EXAMINED_MAX = 255;

// The blanks before a number, passed over however many there are, and before
// its terminator.
constexpr bool IsFieldBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n';
}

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

// What the scan of a decimal number found: all that its value depends on.
struct DecimalText {
  bool negative = false;
  std::uint64_t mantissa = 0;    // the significant digits taken, at most eighteen
  int significant = 0;           // how many digits mantissa holds
  int point = 0;                 // digits before the point minus leading zeros after it
  int exponent = 0;              // the exponent's value, capped in magnitude
  bool any_digit = false;        // a digit of the mantissa, zeros included
  bool point_or_letter = false;  // a decimal point or an exponent letter
};

// Scans the plain decimal number at the start of text: an optional sign,
// then at least one digit and at most one point among the digits, up to the
// first character that cannot continue it (a second point is one). Returns
// its length, with its parts in number, or 0 when there is none or when it
// is longer than the conversion examines. A field that holds just this
// number converts to DecimalTarget(number).
std::size_t ScanPlainDecimal(std::string_view text, DecimalText& number);

// Returns the value of a scanned decimal number for a target of this kind,
// raising the errors of ConvertNumberField.
double DecimalTarget(const DecimalText& number, NumberKind kind, CodeAddress at);

}  // namespace conio
