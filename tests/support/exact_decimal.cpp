/*
 * Computes exactly rounded binary values and truncated decimal ones with big integers. Natural
 * supplies the arithmetic, and RoundQuotient is the centre: the conversions bring their input to a
 * numerator, a denominator and a power of two, and it rounds that to a BinaryFormat. Callers test
 * for overflow on the rounded value, or before the last rounding in ScaledToDouble, and only then
 * make a floating-point number of it. DecimalPrefix goes straight to the integer division, and the
 * tables of powers are filled on first use.
 */
#include "tests/support/exact_decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdlib>
#include <vector>

namespace kavlorn_test {
namespace {

// A natural number of any size in 32-bit limbs, lowest first, with no zero
// limb at the top.
class Natural {
 public:
  // Zero ends up with no limbs at all, which IsZero, BitLength and the comparison rely on.
  explicit Natural(std::uint64_t value = 0)
      : limbs_{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)} {
    Trim();
  }

  // 10^exponent for 0 <= exponent < 800, each made once.
  static const Natural& TenPower(int exponent) {
    static const std::vector<Natural> powers = [] {
      std::vector<Natural> table{Natural(1)};
      while (table.size() < 800)
        table.push_back(Natural(table.back()).MultiplySmall(10));
      return table;
    }();
    return powers.at(static_cast<std::size_t>(exponent));
  }

  Natural& MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      carry += std::uint64_t{limb} * factor;
      limb = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
    return *this;
  }

  friend Natural operator*(const Natural& left, const Natural& right) {
    Natural product;
    product.limbs_.assign(left.limbs_.size() + right.limbs_.size(), 0);
    for (std::size_t i = 0; i < left.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < right.limbs_.size(); ++j) {
        // A limb product plus two 32-bit terms is at most (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 -
        // 1, so the sum cannot overflow.
        carry += std::uint64_t{left.limbs_[i]} * right.limbs_[j] + product.limbs_[i + j];
        product.limbs_[i + j] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
      }
      product.limbs_[i + right.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    product.Trim();
    return product;
  }

  Natural Shifted(int bits) const {
    if (limbs_.empty()) return *this;
    Natural result;
    result.limbs_.assign(static_cast<std::size_t>(bits / 32), 0);
    const int within = bits % 32;
    std::uint32_t carry = 0;
    for (const std::uint32_t limb : limbs_) {
      // A 32-bit limb shifted by 32 would be undefined, so a shift by whole limbs takes its own
      // branch.
      result.limbs_.push_back(within == 0 ? limb : (limb << within) | carry);
      carry = within == 0 ? 0 : limb >> (32 - within);
    }
    result.limbs_.push_back(carry);
    result.Trim();
    return result;
  }

  Natural& Halve() {
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
      limbs_[i] = (limbs_[i] >> 1) | (high << 31);
    }
    Trim();
    return *this;
  }

  // Requires smaller <= *this.
  Natural& operator-=(const Natural& smaller) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t difference = std::int64_t{limbs_[i]} - borrow;
      if (i < smaller.limbs_.size()) difference -= smaller.limbs_[i];
      borrow = difference < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    if (borrow != 0) std::abort();
    Trim();
    return *this;
  }

  friend std::strong_ordering operator<=>(const Natural& left, const Natural& right) {
    if (left.limbs_.size() != right.limbs_.size()) {
      return left.limbs_.size() <=> right.limbs_.size();
    }
    return std::lexicographical_compare_three_way(left.limbs_.rbegin(), left.limbs_.rend(),
                                                  right.limbs_.rbegin(), right.limbs_.rend());
  }

  bool IsZero() const { return limbs_.empty(); }
  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * limbs_.size()) - std::countl_zero(limbs_.back());
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0)
      limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;
};

// numerator / denominator as a quotient below 2^64 and the remainder, which
// is left in numerator. Requires numerator < denominator * 2^64.
std::uint64_t DivideToUint64(Natural& numerator, const Natural& denominator) {
  std::uint64_t quotient = 0;
  // Binary long division: 7 / 2 takes off 4 at bit 1 and 2 at bit 0, giving 3 with remainder 1.
  // Halving is exact down to bit 0, because the first shift put 63 zero bits below the
  // denominator.
  Natural part = denominator.Shifted(63);
  for (int bit = 63; bit >= 0; --bit, part.Halve()) {
    if (part <= numerator) {
      numerator -= part;
      quotient |= std::uint64_t{1} << bit;
    }
  }
  return quotient;
}

// A binary format: bits of significand, and the value of the lowest bit of
// its smallest denormal as a power of two.
struct BinaryFormat {
  int precision;
  int lowest_exponent2;
  int max_exponent2;  // values of 2^max_exponent2 and more are beyond it
};

constexpr BinaryFormat SIXTY_FOUR_BITS{64, -100000, 100000};
constexpr BinaryFormat DOUBLE{53, -1074, 1024};
constexpr BinaryFormat SINGLE{24, -149, 128};

BinaryFormat FormatOf(Format format) {
  return format == Format::kSingle ? SINGLE : DOUBLE;
}

// (numerator / denominator) * 2^exponent2 rounded to the format's precision,
// ties to even, with its lowest bit worth at least 2^lowest_exponent2.
BinaryNumber RoundQuotient(const Natural& numerator, const Natural& denominator, int exponent2,
                           BinaryFormat format) {
  if (numerator.IsZero()) return {0, 0};
  // The value over 2^lowest lies in [2^(precision - 1), 2^(precision + 1)).
  int lowest = numerator.BitLength() - denominator.BitLength() + exponent2 - format.precision;
  // The estimate can be one too low. For 10 in 24 bits it is 4 - 1 - 24 = -21, but 10 * 2^21 needs
  // 25 bits, so the loop moves on to -20. Raising the start to lowest_exponent2 leaves denormals
  // with fewer bits.
  for (lowest = std::max(lowest, format.lowest_exponent2);; ++lowest) {
    const int shift = exponent2 - lowest;
    Natural scaled = shift >= 0 ? numerator.Shifted(shift) : numerator;
    const Natural divisor = shift >= 0 ? denominator : denominator.Shifted(-shift);
    if (divisor.Shifted(format.precision) <= scaled) continue;
    std::uint64_t quotient = DivideToUint64(scaled, divisor);
    // Twice the remainder against the divisor tells on which side of one half the rest lies. 1 / 3
    // in 24 bits leaves 11184810 remainder 2, and 4 > 3 rounds it to 11184811 * 2^-25.
    const auto half = scaled.Shifted(1) <=> divisor;
    if (half > 0 || (half == 0 && (quotient & 1) != 0)) {
      // An all-ones quotient would round up to 2^precision, one bit too long, so it becomes the
      // top bit with the exponent one higher. top + (top - 1) gets 2^precision - 1 without a shift
      // by 64.
      const std::uint64_t top = std::uint64_t{1} << (format.precision - 1);
      if (quotient == top + (top - 1)) return {top, lowest + 1};
      ++quotient;
    }
    return {quotient, lowest};
  }
}

BinaryNumber RoundBinary(BinaryNumber value, BinaryFormat format) {
  const Natural significand(value.significand);
  return RoundQuotient(significand, Natural(1), value.exponent2, format);
}

// The largest Single is 24 bits at exponent 104, and 24 + 104 = 128 still passes; rounded up it is
// 2^23 at exponent 105, and 129 is beyond.
bool BeyondFormat(BinaryNumber value, BinaryFormat format) {
  return value.significand != 0 &&
         static_cast<int>(std::bit_width(value.significand)) + value.exponent2 >
             format.max_exponent2;
}

double ToDouble(BinaryNumber value) {
  return std::ldexp(static_cast<double>(value.significand), value.exponent2);
}

BinaryNumber Multiply(BinaryNumber left, BinaryNumber right) {
  const Natural product = Natural(left.significand) * Natural(right.significand);
  return RoundQuotient(product, Natural(1), left.exponent2 + right.exponent2, SIXTY_FOUR_BITS);
}

// value >= 2^1024 - 2^970 = (2^54 - 1) * 2^970.
bool ReachesDoubleOverflow(BinaryNumber value) {
  // This limit is halfway between the largest double and 2^1024, where ties to even go up.
  // Whichever side has the larger exponent is shifted left, so no bit is lost.
  const Natural limit((std::uint64_t{1} << 54) - 1);
  const Natural significand(value.significand);
  if (value.exponent2 >= 970) return limit <= significand.Shifted(value.exponent2 - 970);
  return limit.Shifted(970 - value.exponent2) <= significand;
}

}  // namespace

BinaryNumber NearestTenPower64(int k) {
  static std::array<std::optional<BinaryNumber>, 2 * 400 + 1> cache;
  std::optional<BinaryNumber>& entry = cache.at(static_cast<std::size_t>(k + 400));
  if (!entry) {
    const Natural& power = Natural::TenPower(std::abs(k));
    entry = k >= 0 ? RoundQuotient(power, Natural(1), 0, SIXTY_FOUR_BITS)
                   : RoundQuotient(Natural(1), power, 0, SIXTY_FOUR_BITS);
    const int shift = std::countl_zero(entry->significand);
    entry->significand <<= shift;
    entry->exponent2 -= shift;
  }
  return *entry;
}

std::optional<double> ScaledToDouble(std::uint64_t mantissa, int exponent10) {
  if (mantissa == 0) return 0.0;
  // The limits don't change the result: 10^314 overflows even for mantissa 1, and 2^64 * 10^-346
  // is far below half the smallest denormal.
  const int limited = std::clamp(exponent10, -346, 314);
  const int magnitude = std::abs(limited);
  const int sign = limited < 0 ? -1 : 1;
  BinaryNumber value{mantissa, 0};
  // For 346 the powers are 2, 24 and 320. Each product is rounded, so another order could change
  // the last bit.
  for (const int power : {magnitude % 8, magnitude / 8 % 8 * 8, magnitude / 64 * 64}) {
    if (power != 0) value = Multiply(value, NearestTenPower64(sign * power));
  }
  if (ReachesDoubleOverflow(value)) return std::nullopt;
  return ToDouble(RoundBinary(value, DOUBLE));
}

std::optional<float> DoubleToSingle(double value) {
  int exponent2 = 0;
  // Zero gives fraction 0 and passes through as significand 0; its sign is put back at the end, so
  // -0.0 stays negative.
  const double fraction = std::frexp(std::fabs(value), &exponent2);
  // Every finite double is a 53-bit integer times a power of two.
  const BinaryNumber exact{static_cast<std::uint64_t>(std::ldexp(fraction, 53)), exponent2 - 53};
  const BinaryNumber rounded = RoundBinary(exact, SINGLE);
  if (BeyondFormat(rounded, SINGLE)) return std::nullopt;
  const auto magnitude = static_cast<float>(ToDouble(rounded));
  return std::signbit(value) ? -magnitude : magnitude;
}

std::optional<double> NearestInFormat(std::uint64_t mantissa, int exponent10, Format format,
                                      int nudge, int nudge_bits) {
  const BinaryFormat binary = FormatOf(format);
  const Natural& power = Natural::TenPower(std::abs(exponent10));
  // A negative nudge wraps in unsigned arithmetic and still gives the right sum: -1 with 3 bits
  // makes 8 - 1 = 7, and the exponent -3 turns it into 7/8.
  Natural numerator = Natural(mantissa) * Natural((std::uint64_t{1} << nudge_bits) + nudge);
  Natural denominator(1);
  if (exponent10 >= 0) {
    numerator = numerator * power;
  } else {
    denominator = power;
  }
  const BinaryNumber rounded = RoundQuotient(numerator, denominator, -nudge_bits, binary);
  if (BeyondFormat(rounded, binary)) return std::nullopt;
  return ToDouble(rounded);
}

DecimalNumber DecimalPrefix(BinaryNumber value, int digits) {
  const Natural significand(value.significand);
  std::uint64_t low = 1;  // 10^(digits - 1)
  for (int i = 1; i < digits; ++i)
    low *= 10;
  // floor(value * 10^scale) has `digits` digits; start from an estimate by
  // floor(log2(value) * 1233 / 4096), near log10(value).
  const int log2 = static_cast<int>(std::bit_width(value.significand)) - 1 + value.exponent2;
  // The estimate is corrected until the prefix has the right length. For 10 = 5 * 2^1 and 3
  // digits, log2 is 3 and scale starts at 2; 1000 is a digit too long, so scale drops to 1 and the
  // result is 100 * 10^-1.
  for (int scale = digits - 1 - ((log2 * 1233) >> 12);;) {
    Natural numerator = significand.Shifted(std::max(value.exponent2, 0));
    Natural denominator = Natural(1).Shifted(std::max(-value.exponent2, 0));
    if (scale >= 0) {
      numerator = numerator * Natural::TenPower(scale);
    } else {
      denominator = denominator * Natural::TenPower(-scale);
    }
    const std::uint64_t prefix = DivideToUint64(numerator, denominator);
    if (prefix < low) {
      ++scale;
    } else if (prefix / 10 >= low) {
      --scale;
    } else {
      return {prefix, -scale};
    }
  }
}

}  // namespace kavlorn_test
