#pragma once
// A slow, plainly exact reference for reading decimal text: decimal values
// rounded to binary formats, and the conversion's own scaling by three
// rounded powers of ten, all done in big integers. Floating point only
// hands back values that are already exact.

#include <cstdint>
#include <optional>

namespace kavlorn_test {

// significand * 2^exponent2.
struct BinaryNumber {
  std::uint64_t significand;
  int exponent2;
};

// digits * 10^exponent10.
struct DecimalNumber {
  std::uint64_t digits;
  int exponent10;
};

enum class Format { kSingle, kDouble };

// 10^k rounded to a 64-bit significand (top bit set), ties to even.
BinaryNumber NearestTenPower64(int k);

// What scaling by table powers gives for mantissa * 10^exponent10: the
// exponent limited to -346..314; the mantissa times the powers of ten of
// |e| % 8, 8 * (|e| / 8 % 8) and 64 * (|e| / 64), negative for a negative
// exponent, each power and each product rounded to a 64-bit significand;
// nothing from 2^1024 - 2^970 on; else rounded to double.
std::optional<double> ScaledToDouble(std::uint64_t mantissa, int exponent10);

// A finite double rounded to Single, ties to even; nothing when the result
// lies beyond the largest Single.
std::optional<float> DoubleToSingle(double value);

// The value of the format nearest to mantissa * 10^exponent10, multiplied by
// (1 + nudge * 2^-nudge_bits), ties to even, with gradual underflow; nothing
// beyond the format's largest value.
std::optional<double> NearestInFormat(std::uint64_t mantissa, int exponent10, Format format,
                                      int nudge = 0, int nudge_bits = 0);

// The first `digits` (at most 18) significant decimal digits of
// significand * 2^exponent2 (not zero), cut off, not rounded.
DecimalNumber DecimalPrefix(BinaryNumber value, int digits);

}  // namespace kavlorn_test
