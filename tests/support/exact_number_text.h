#pragma once
// A slow, plainly exact reference for number text: the whole decimal
// expansion of a Single in big integers, then the seven digits, the rounding
// and the layout done on that digit string. No floating point and no
// formatting library anywhere.

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace kavlorn_test {

// A natural number below 2^512, in 32-bit limbs, lowest first. Holds every
// value the references need (a Single's digits need at most 2^371).
// Overflow aborts.
class BigNat {
 public:
  BigNat() = default;
  explicit BigNat(std::uint64_t value);

  // base^exponent, exponent >= 0.
  static BigNat Power(std::uint32_t base, int exponent);

  BigNat& MultiplySmall(std::uint32_t factor);
  BigNat& ShiftLeft(int bits);
  BigNat& Add(const BigNat& other);
  BigNat& Multiply(const BigNat& other);

  // Decimal digits, no leading zero; "0" for zero.
  std::string Decimal() const;

  friend std::strong_ordering operator<=>(const BigNat& left, const BigNat& right);
  friend bool operator==(const BigNat& left, const BigNat& right) {
    return (left <=> right) == std::strong_ordering::equal;
  }

 private:
  static constexpr int LIMBS = 16;
  // Divides by divisor in place and returns the remainder.
  std::uint32_t DivideSmall(std::uint32_t divisor);
  void Trim();

  std::array<std::uint32_t, LIMBS> limbs_{};
  int size_ = 0;  // limbs in use; the top one is nonzero
};

// The exact value of a finite Single's magnitude: digits * 10^exponent10,
// digits without leading zeros ("0" for zero).
struct ExactDecimal {
  std::string digits;
  int exponent10;
};
ExactDecimal ExactDecimalOf(std::uint32_t bits);

// The number text of the Single with these bits.
std::string ExactNumberText(std::uint32_t bits);

}  // namespace kavlorn_test
