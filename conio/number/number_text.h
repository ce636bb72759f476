#pragma once
// A Single as text: the sign position and at most seven significant digits,
// rounded half up, plain or in exponent form.

#include <cstddef>
#include <string>
#include <string_view>

namespace conio {

// Significant digits a number text carries, and the bound of the plain form
// on either side of the decimal point.
inline constexpr int SINGLE_DIGITS = 7;
// The longest number text: sign, 1.234567E+38.
inline constexpr std::size_t NUMBER_TEXT_MAX = 13;

// Writes the number text of value to out, which has room for
// NUMBER_TEXT_MAX characters, and returns its length. Allocates nothing.
std::size_t WriteNumberText(float value, char* out);

std::string NumberToText(float value);

// Returns the text without its leading blanks (0x20 only).
std::string LeftTrim(std::string_view text);

}  // namespace conio
