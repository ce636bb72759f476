#pragma once
// The 80-bit extended format done in integers: the same bits and the same
// round-to-nearest-even results as the x87 unit with its exceptions masked,
// on any host. A value is its 64-bit significand (the integer bit explicit)
// and its sign with a 15-bit exponent biased by 16383; exponent 0 holds zero
// and the denormals, exponent 0x7FFF the infinities and NaNs.

#include <cstdint>

namespace conio::soft {

struct ExtendedBits {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;  // the sign in bit 15
};

inline constexpr std::uint16_t EXTENDED_BIAS = 16383;
inline constexpr std::uint16_t EXTENDED_SPECIAL = 0x7FFF;  // infinities and NaNs
inline constexpr std::uint64_t INTEGER_BIT = std::uint64_t{1} << 63;

constexpr bool IsNan(ExtendedBits x) {
  return (x.sign_exponent & EXTENDED_SPECIAL) == EXTENDED_SPECIAL && x.significand != INTEGER_BIT;
}
constexpr bool IsFinite(ExtendedBits x) {
  return (x.sign_exponent & EXTENDED_SPECIAL) != EXTENDED_SPECIAL;
}
constexpr bool IsZero(ExtendedBits x) {
  return (x.sign_exponent & EXTENDED_SPECIAL) == 0 && x.significand == 0;
}
constexpr bool IsNegative(ExtendedBits x) {
  return (x.sign_exponent & 0x8000) != 0;
}
constexpr ExtendedBits Negate(ExtendedBits x) {
  return {x.significand, static_cast<std::uint16_t>(x.sign_exponent ^ 0x8000)};
}

// Exact conversions. FromSignificand: significand * 2^exponent2 for a
// nonzero significand and a value in the normal range.
ExtendedBits FromSignificand(bool negative, std::uint64_t significand, int exponent2);
ExtendedBits FromSingle(float value);
ExtendedBits FromDouble(double value);
ExtendedBits FromInt64(std::int64_t value);
ExtendedBits FromUint64(std::uint64_t value);

// Each result rounded once to the 64-bit significand, gradually below the
// normal range, to an infinity beyond it; an invalid operation gives a NaN.
ExtendedBits Add(ExtendedBits left, ExtendedBits right);
ExtendedBits Subtract(ExtendedBits left, ExtendedBits right);
ExtendedBits Multiply(ExtendedBits left, ExtendedBits right);
ExtendedBits Divide(ExtendedBits left, ExtendedBits right);

enum class Order { kLess, kEqual, kGreater, kUnordered };
Order Compare(ExtendedBits left, ExtendedBits right);

// Round-to-nearest-even to the IEEE formats, with gradual underflow and an
// infinity beyond the largest finite value.
double RoundToDouble(ExtendedBits value);
float RoundToSingle(ExtendedBits value);

}  // namespace conio::soft
