#pragma once
// The 80-bit extended format done in integers: the same bits and the same
// round-to-nearest-even results as the x87 unit with its exceptions masked,
// on any host. A value is its 64-bit significand (the integer bit explicit)
// and its sign with a 15-bit exponent biased by 16383; exponent 0 holds zero
// and the denormals, exponent 0x7FFF the infinities and NaNs.
//
// The common case is inline: normal operands whose result is normal before
// its rounding, done in 64-bit words (a product in one 128-bit
// multiplication, a quotient in one 128-by-64 division). Everything else
// (zeros, denormals, infinities, NaNs, the ends of the range, sums of
// operands far apart) goes to the general code in soft_extended.cpp.

#include <bit>
#include <cstdint>

#include "conio/base/bit_cast.h"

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

namespace detail {

// __extension__ keeps -Wpedantic quiet about __int128; it takes a typedef, not a using.
__extension__ typedef unsigned __int128 Wide;  // NOLINT(modernize-use-using)

inline constexpr std::uint16_t SIGN = 0x8000;
inline constexpr std::uint64_t HALF = std::uint64_t{1} << 63;  // half of the unit of the kept bits

constexpr int BiasedExponent(ExtendedBits x) {
  return x.sign_exponent & EXTENDED_SPECIAL;
}

// The exponent field of a normal value: from 1 to 0x7FFE.
constexpr bool HasNormalExponent(ExtendedBits x) {
  return static_cast<unsigned>(BiasedExponent(x) - 1) < EXTENDED_SPECIAL - 1;
}
// A normal value: that exponent field and the integer bit set.
constexpr bool IsNormal(ExtendedBits x) {
  return HasNormalExponent(x) && x.significand >= INTEGER_BIT;
}
constexpr bool BothNormal(ExtendedBits a, ExtendedBits b) {
  return HasNormalExponent(a) && HasNormalExponent(b) &&
         (a.significand & b.significand) >= INTEGER_BIT;
}

// The order of the magnitudes of finite values.
constexpr Wide Magnitude(ExtendedBits x) {
  return Wide{static_cast<std::uint64_t>(BiasedExponent(x))} << 64 | x.significand;
}

// A result before its rounding: (kept + rest / 2^64) * 2^(biased - 16383 - 63),
// kept with its top bit set; rest the bits below kept, or for a quotient
// only where they lie against half.
struct Unrounded {
  std::uint64_t kept;
  std::uint64_t rest;
  int biased;
  std::uint16_t sign;
};

// Normal before its rounding: rounded at the last bit of kept. An exponent
// out of this range also marks a result that the inline code leaves to the
// general code.
constexpr bool IsNormalRange(const Unrounded& u) {
  return u.biased >= 1 && u.biased < EXTENDED_SPECIAL;
}
inline constexpr Unrounded NOT_HANDLED{0, 0, 0, 0};

// Rounded to nearest even. A carry out of all ones gives the next power of
// two, and beyond the largest value the infinity (whose significand is that
// power of two, its exponent field 0x7FFF).
constexpr ExtendedBits RoundNormal(const Unrounded& u) {
  // Up when rest is above half, or half and kept odd: when adding just
  // below half (or half, for an odd kept) carries out of rest.
  const std::uint64_t below = HALF - 1 + (u.kept & 1);
  const bool up = u.rest + below < u.rest;
  const std::uint64_t kept = u.kept + up;
  if (kept == 0) [[unlikely]] {
    return {INTEGER_BIT, static_cast<std::uint16_t>(u.sign | (u.biased + 1))};
  }
  return {kept, static_cast<std::uint16_t>(u.sign | u.biased)};
}

// The sum of two normal values, exact, when they are at most 63 places
// apart and a difference keeps a bit in the upper word; else NOT_HANDLED.
constexpr Unrounded NormalSum(ExtendedBits left, ExtendedBits right) {
  const bool swap = Magnitude(left) < Magnitude(right);
  const std::uint64_t big = swap ? right.significand : left.significand;
  const std::uint64_t small = swap ? left.significand : right.significand;
  const std::uint16_t big_sign_exponent = swap ? right.sign_exponent : left.sign_exponent;
  const int biased = big_sign_exponent & EXTENDED_SPECIAL;
  const int distance = swap ? BiasedExponent(right) - BiasedExponent(left)
                            : BiasedExponent(left) - BiasedExponent(right);
  if (distance > 63) [[unlikely]] {
    return NOT_HANDLED;
  }
  // The smaller significand aligned to the larger one, in two words.
  const std::uint64_t high = small >> distance;
  const std::uint64_t low = (small << 1) << (63 - distance);
  const auto sign = static_cast<std::uint16_t>(big_sign_exponent & SIGN);
  if (((left.sign_exponent ^ right.sign_exponent) & SIGN) == 0) {
    const std::uint64_t sum = big + high;
    if (sum >= big) return {sum, low, biased, sign};
    // The carry: one place down (the last bit of low is always zero).
    return {HALF | sum >> 1, sum << 63 | low >> 1, biased + 1, sign};
  }
  // |big| >= |small|, so the difference is not negative; normalised, it
  // loses no bit.
  const std::uint64_t difference = big - high - (low != 0);
  if (difference == 0) [[unlikely]] {
    return NOT_HANDLED;
  }
  const int shift = std::countl_zero(difference);
  const std::uint64_t rest = 0 - low;
  return {difference << shift | (rest >> 1) >> (63 - shift), rest << shift, biased - shift, sign};
}

// The difference of two normal values: the sum with the subtrahend negated.
constexpr Unrounded NormalDifference(ExtendedBits left, ExtendedBits right) {
  return NormalSum(left, Negate(right));
}

// The product of two normal values, exact.
constexpr Unrounded NormalProduct(ExtendedBits left, ExtendedBits right) {
  const Wide product = Wide{left.significand} * right.significand;
  const auto high = static_cast<std::uint64_t>(product >> 64);
  const auto low = static_cast<std::uint64_t>(product);
  // Below 2^127 the product moves up one place.
  const std::uint64_t up = 1 - (high >> 63);
  return {high << up | (low >> 63 & up), low << up,
          BiasedExponent(left) + BiasedExponent(right) - EXTENDED_BIAS + 1 - static_cast<int>(up),
          static_cast<std::uint16_t>((left.sign_exponent ^ right.sign_exponent) & SIGN)};
}

// The quotient of two normal values to 64 bits, and in rest only where the
// remainder lies against half the divisor (all that rounding a normal
// result needs).
constexpr Unrounded NormalQuotient(ExtendedBits left, ExtendedBits right) {
  const std::uint64_t dividend = left.significand;
  const std::uint64_t divisor = right.significand;
  // The dividend placed 63 or (when below the divisor) 64 places up, so that
  // the quotient has exactly 64 bits.
  const std::uint64_t below = dividend < divisor;
  const Wide numerator = Wide{dividend >> (1 - below)} << 64 | ((dividend << 63) & (below - 1));
  const auto quotient = static_cast<std::uint64_t>(numerator / divisor);
  const std::uint64_t remainder = static_cast<std::uint64_t>(numerator) - quotient * divisor;
  // Half for a remainder of half the divisor, just above for more.
  const std::uint64_t other = divisor - remainder;
  const std::uint64_t rest = std::uint64_t{remainder >= other} << 63 | (remainder > other);
  return {quotient, rest,
          BiasedExponent(left) - BiasedExponent(right) + EXTENDED_BIAS - static_cast<int>(below),
          static_cast<std::uint16_t>((left.sign_exponent ^ right.sign_exponent) & SIGN)};
}

// The operations for any operands: the general code, kept out of line even
// where its callers are flattened, so that the inline cases stay small.
[[gnu::noinline]] ExtendedBits AddAny(ExtendedBits left, ExtendedBits right);
[[gnu::noinline]] ExtendedBits SubtractAny(ExtendedBits left, ExtendedBits right);
[[gnu::noinline]] ExtendedBits MultiplyAny(ExtendedBits left, ExtendedBits right);
[[gnu::noinline]] ExtendedBits DivideAny(ExtendedBits left, ExtendedBits right);

using NormalCase = Unrounded(ExtendedBits left, ExtendedBits right);
using Operation = ExtendedBits(ExtendedBits left, ExtendedBits right);

// An operation: its normal case inline when both operands are normal and
// the result is normal before its rounding, else the general code. Inlined
// even where the compiler would call it: the call costs as much as the case.
template <NormalCase NORMAL, Operation ANY>
[[gnu::always_inline]] inline ExtendedBits Operate(ExtendedBits left, ExtendedBits right) {
  if (BothNormal(left, right)) [[likely]] {
    const Unrounded result = NORMAL(left, right);
    if (IsNormalRange(result)) [[likely]] {
      return RoundNormal(result);
    }
  }
  return ANY(left, right);
}

// An IEEE binary format: its fraction bits and its exponent bias.
struct IeeeFormat {
  int fraction_bits;
  int bias;
  int special;  // the biased exponent of the infinities and NaNs
  int sign_bit;
};
inline constexpr IeeeFormat DOUBLE{52, 1023, 0x7FF, 63};
inline constexpr IeeeFormat SINGLE{23, 127, 0xFF, 31};

// significand / 2^shift rounded to nearest even, for a shift from 1 to 63.
constexpr std::uint64_t ShiftRoundingToEven(std::uint64_t significand, int shift) {
  const std::uint64_t kept = significand >> shift;
  const std::uint64_t rest = significand & ((std::uint64_t{1} << shift) - 1);
  return kept + (rest + (kept & 1) > std::uint64_t{1} << (shift - 1));
}

// The magnitude bits of significand * 2^(biased - bias - 63), the
// significand with its top bit set and biased in the format's normal range.
// The leading bit of the rounded significand adds one to the exponent
// field, and so does a carry out of the rounding, up to the infinity.
constexpr std::uint64_t RoundedIeeeNormal(std::uint64_t significand, int biased,
                                          IeeeFormat format) {
  return (static_cast<std::uint64_t>(biased - 1) << format.fraction_bits) +
         ShiftRoundingToEven(significand, 63 - format.fraction_bits);
}

// The IEEE bits of the values the inline code leaves: not normal, or
// outside the format's normal range.
[[gnu::noinline]] std::uint64_t ToIeeeAny(ExtendedBits x, IeeeFormat format);

// The IEEE bits of any value, rounded to nearest even.
constexpr std::uint64_t ToIeee(ExtendedBits x, IeeeFormat format) {
  // The format's normal range lies inside the extended one, so this also
  // tells a normal value, given the integer bit.
  const int biased = BiasedExponent(x) - EXTENDED_BIAS + format.bias;
  if (biased >= 1 && biased < format.special && x.significand >= INTEGER_BIT) [[likely]] {
    const std::uint64_t sign = IsNegative(x) ? std::uint64_t{1} << format.sign_bit : 0;
    return sign | RoundedIeeeNormal(x.significand, biased, format);
  }
  return ToIeeeAny(x, format);
}

// The zeros, denormals, infinities and NaNs of an IEEE format.
[[gnu::noinline]] ExtendedBits FromIeeeNotNormal(std::uint64_t bits, IeeeFormat format);

// Any IEEE value, exactly.
constexpr ExtendedBits FromIeee(std::uint64_t bits, IeeeFormat format) {
  const auto biased = static_cast<int>((bits >> format.fraction_bits) & format.special);
  if (static_cast<unsigned>(biased - 1) < static_cast<unsigned>(format.special - 1)) [[likely]] {
    // The exponent bits shifted up with the fraction: the lowest lands on
    // the integer bit, the others beyond it.
    const auto sign = static_cast<std::uint16_t>((bits >> (format.sign_bit - 15)) & SIGN);
    return {INTEGER_BIT | bits << (63 - format.fraction_bits),
            static_cast<std::uint16_t>(sign | (biased - format.bias + EXTENDED_BIAS))};
  }
  return FromIeeeNotNormal(bits, format);
}

}  // namespace detail

// Exact conversions. FromSignificand: significand * 2^exponent2 for a
// nonzero significand and a value in the normal range.
constexpr ExtendedBits FromSignificand(bool negative, std::uint64_t significand, int exponent2) {
  const int shift = std::countl_zero(significand);
  const int biased = exponent2 + 63 - shift + EXTENDED_BIAS;
  return {significand << shift, static_cast<std::uint16_t>((negative ? detail::SIGN : 0) | biased)};
}
inline ExtendedBits FromSingle(float value) {
  return detail::FromIeee(conio::BitCast<std::uint32_t>(value), detail::SINGLE);
}
inline ExtendedBits FromDouble(double value) {
  return detail::FromIeee(conio::BitCast<std::uint64_t>(value), detail::DOUBLE);
}
constexpr ExtendedBits FromUint64(std::uint64_t value) {
  if (value == 0) return {};
  return FromSignificand(false, value, 0);
}
constexpr ExtendedBits FromInt64(std::int64_t value) {
  if (value == 0) return {};
  const auto magnitude = static_cast<std::uint64_t>(value);
  return FromSignificand(value < 0, value < 0 ? 0 - magnitude : magnitude, 0);
}

// Each result rounded once to the 64-bit significand, gradually below the
// normal range, to an infinity beyond it; an invalid operation gives a NaN.
inline ExtendedBits Add(ExtendedBits left, ExtendedBits right) {
  return detail::Operate<detail::NormalSum, detail::AddAny>(left, right);
}
inline ExtendedBits Subtract(ExtendedBits left, ExtendedBits right) {
  return detail::Operate<detail::NormalDifference, detail::SubtractAny>(left, right);
}
inline ExtendedBits Multiply(ExtendedBits left, ExtendedBits right) {
  return detail::Operate<detail::NormalProduct, detail::MultiplyAny>(left, right);
}
inline ExtendedBits Divide(ExtendedBits left, ExtendedBits right) {
  return detail::Operate<detail::NormalQuotient, detail::DivideAny>(left, right);
}

enum class Order { kLess, kEqual, kGreater, kUnordered };
constexpr Order Compare(ExtendedBits left, ExtendedBits right) {
  // Only a value with the special exponent can be a NaN.
  if (!IsFinite(left) || !IsFinite(right)) [[unlikely]] {
    if (IsNan(left) || IsNan(right)) return Order::kUnordered;
  }
  if (IsNegative(left) != IsNegative(right)) {
    if (IsZero(left) && IsZero(right)) return Order::kEqual;
    return IsNegative(left) ? Order::kLess : Order::kGreater;
  }
  // The same sign: the larger magnitude is the smaller value when negative.
  const detail::Wide a = detail::Magnitude(left);
  const detail::Wide b = detail::Magnitude(right);
  if (a == b) return Order::kEqual;
  return (a < b) != IsNegative(left) ? Order::kLess : Order::kGreater;
}

// Round-to-nearest-even to the IEEE formats, with gradual underflow and an
// infinity beyond the largest finite value.
inline double RoundToDouble(ExtendedBits value) {
  return conio::BitCast<double>(detail::ToIeee(value, detail::DOUBLE));
}
inline float RoundToSingle(ExtendedBits value) {
  return conio::BitCast<float>(static_cast<std::uint32_t>(detail::ToIeee(value, detail::SINGLE)));
}

}  // namespace conio::soft
