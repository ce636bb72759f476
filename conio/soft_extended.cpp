#include "conio/soft_extended.h"

#include <bit>
#include <utility>

namespace conio::soft {
namespace {

// A product or an aligned sum of two significands, exactly or with the bits
// below its last one folded into a sticky bit 0.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint16_t SIGN = 0x8000;
constexpr std::uint64_t QUIET_BIT = std::uint64_t{1} << 62;
constexpr std::uint64_t HALF = std::uint64_t{1} << 63;  // half of the unit of the kept bits

// A finite nonzero value: significand * 2^(exponent - 63), the significand
// with its top bit set, the exponent unbounded (denormals normalised).
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

// A normal value: the exponent field from 1 to 0x7FFE, the integer bit set.
bool IsNormal(ExtendedBits x) {
  const auto biased = static_cast<std::uint16_t>(x.sign_exponent & EXTENDED_SPECIAL);
  return static_cast<std::uint16_t>(biased - 1) < EXTENDED_SPECIAL - 1 &&
         x.significand >= INTEGER_BIT;
}

Unpacked UnpackNormal(ExtendedBits x) {
  return {IsNegative(x), (x.sign_exponent & EXTENDED_SPECIAL) - EXTENDED_BIAS, x.significand};
}

Unpacked Unpack(ExtendedBits x) {
  const int biased = x.sign_exponent & EXTENDED_SPECIAL;
  const int shift = std::countl_zero(x.significand);
  return {IsNegative(x), (biased == 0 ? 1 : biased) - EXTENDED_BIAS - shift,
          x.significand << shift};
}

std::uint16_t SignOf(bool negative) {
  return negative ? SIGN : 0;
}
ExtendedBits Zero(bool negative) {
  return {0, SignOf(negative)};
}
ExtendedBits Infinity(bool negative) {
  return {INTEGER_BIT, static_cast<std::uint16_t>(SignOf(negative) | EXTENDED_SPECIAL)};
}
// The NaN of an invalid operation, as the x87 unit makes it.
ExtendedBits DefaultNan() {
  return {INTEGER_BIT | QUIET_BIT, SIGN | EXTENDED_SPECIAL};
}
// A NaN operand comes out quiet.
ExtendedBits PropagateNan(ExtendedBits left, ExtendedBits right) {
  const ExtendedBits nan = IsNan(left) ? left : right;
  return {nan.significand | QUIET_BIT, nan.sign_exponent};
}
bool IsInfinity(ExtendedBits x) {
  return !IsFinite(x) && !IsNan(x);
}

// w >> shift with every bit shifted out folded into bit 0.
Wide ShiftRightJam(Wide w, int shift) {
  if (shift == 0) return w;
  if (shift >= 128) return w != 0;
  const Wide lost = w & ((Wide{1} << shift) - 1);
  return (w >> shift) | (lost != 0);
}

int CountLeadingZeros(Wide w) {
  const auto high = static_cast<std::uint64_t>(w >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(w));
}

// w * 2^(exponent - 127), w with its top bit set, rounded to the format:
// the upper 64 bits kept, or fewer below the normal range.
ExtendedBits RoundExtended(bool negative, int exponent, Wide w) {
  int biased = exponent + EXTENDED_BIAS;
  if (biased <= 0) {
    w = ShiftRightJam(w, 1 - biased);
    biased = 0;
  }
  auto kept = static_cast<std::uint64_t>(w >> 64);
  const auto rest = static_cast<std::uint64_t>(w);
  if (rest > HALF || (rest == HALF && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = INTEGER_BIT;
      ++biased;
    }
  }
  if (biased == 0 && kept >= INTEGER_BIT) biased = 1;  // a denormal rounded up to normal
  if (biased >= EXTENDED_SPECIAL) return Infinity(negative);
  return {kept, static_cast<std::uint16_t>(SignOf(negative) | biased)};
}

// An IEEE binary format: its fraction bits and its exponent bias.
struct IeeeFormat {
  int fraction_bits;
  int bias;
  int special;  // the biased exponent of the infinities and NaNs
  int sign_bit;
};
constexpr IeeeFormat DOUBLE{52, 1023, 0x7FF, 63};
constexpr IeeeFormat SINGLE{23, 127, 0xFF, 31};

ExtendedBits FromIeee(std::uint64_t bits, IeeeFormat format) {
  const bool negative = (bits >> format.sign_bit) != 0;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << format.fraction_bits) - 1);
  const auto biased = static_cast<int>((bits >> format.fraction_bits) & format.special);
  const int to_top = 63 - format.fraction_bits;
  if (biased == format.special) {
    if (fraction == 0) return Infinity(negative);
    return {INTEGER_BIT | QUIET_BIT | (fraction << to_top),
            static_cast<std::uint16_t>(SignOf(negative) | EXTENDED_SPECIAL)};
  }
  if (biased != 0) {
    return {INTEGER_BIT | (fraction << to_top),
            static_cast<std::uint16_t>(SignOf(negative) | (biased - format.bias + EXTENDED_BIAS))};
  }
  if (fraction == 0) return Zero(negative);
  return FromSignificand(negative, fraction, 1 - format.bias - format.fraction_bits);
}

// A finite nonzero magnitude's IEEE bits, rounded to nearest even.
std::uint64_t RoundedToIeee(const Unpacked& u, IeeeFormat format) {
  const std::uint64_t special = static_cast<std::uint64_t>(format.special) << format.fraction_bits;
  int biased = u.exponent + format.bias;
  if (biased >= format.special) return special;
  int shift = 63 - format.fraction_bits;
  if (biased <= 0) {
    shift += 1 - biased;
    biased = 1;  // with the leading bit left out below: the exponent field 0
  }
  std::uint64_t kept = 0;
  if (shift < 64) {
    kept = u.significand >> shift;
    const std::uint64_t rest = u.significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  } else if (shift == 64 && u.significand > HALF) {
    kept = 1;  // more than half the smallest denormal
  }
  // The leading bit of kept adds one to the exponent field, and so does a
  // carry out of the rounding.
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(biased - 1) << format.fraction_bits) + kept;
  return bits >= special ? special : bits;
}

// The same for the values that are not normal: NaNs, infinities, zeros and
// denormals.
std::uint64_t NotNormalToIeee(ExtendedBits x, IeeeFormat format) {
  const std::uint64_t special = static_cast<std::uint64_t>(format.special) << format.fraction_bits;
  if (IsNan(x)) {
    const std::uint64_t fraction = (x.significand | QUIET_BIT) >> (63 - format.fraction_bits);
    return special | (fraction & ((std::uint64_t{1} << format.fraction_bits) - 1));
  }
  if (!IsFinite(x)) return special;
  if (IsZero(x)) return 0;
  return RoundedToIeee(Unpack(x), format);
}

std::uint64_t ToIeee(ExtendedBits x, IeeeFormat format) {
  const std::uint64_t sign = IsNegative(x) ? std::uint64_t{1} << format.sign_bit : 0;
  return sign | (IsNormal(x) ? RoundedToIeee(UnpackNormal(x), format) : NotNormalToIeee(x, format));
}

// |left| >= |right| for finite nonzero values.
bool MagnitudeAtLeast(const Unpacked& left, const Unpacked& right) {
  if (left.exponent != right.exponent) return left.exponent > right.exponent;
  return left.significand >= right.significand;
}

// The sum of two finite nonzero values.
ExtendedBits AddFinite(Unpacked big, Unpacked small) {
  if (!MagnitudeAtLeast(big, small)) std::swap(big, small);
  // Bit 127 stays free for the carry of a sum.
  const Wide a = static_cast<Wide>(big.significand) << 63;
  const Wide aligned = static_cast<Wide>(small.significand) << 63;
  // Within 63 places only the zeros below aligned are shifted out.
  const int distance = big.exponent - small.exponent;
  const Wide b = distance <= 63 ? aligned >> distance : ShiftRightJam(aligned, distance);
  if (big.negative == small.negative) {
    const Wide sum = a + b;
    if ((sum >> 127) != 0) return RoundExtended(big.negative, big.exponent + 1, sum);
    return RoundExtended(big.negative, big.exponent, sum << 1);
  }
  const Wide difference = a - b;
  if (difference == 0) return Zero(false);
  const int shift = CountLeadingZeros(difference);
  return RoundExtended(big.negative, big.exponent + 1 - shift, difference << shift);
}

// The product of two finite nonzero values.
ExtendedBits MultiplyFinite(const Unpacked& a, const Unpacked& b) {
  const bool negative = a.negative != b.negative;
  const Wide product = static_cast<Wide>(a.significand) * b.significand;
  const int exponent = a.exponent + b.exponent;
  if ((product >> 127) != 0) return RoundExtended(negative, exponent + 1, product);
  return RoundExtended(negative, exponent, product << 1);
}

}  // namespace

ExtendedBits FromSignificand(bool negative, std::uint64_t significand, int exponent2) {
  const int shift = std::countl_zero(significand);
  const int biased = exponent2 + 63 - shift + EXTENDED_BIAS;
  return {significand << shift, static_cast<std::uint16_t>(SignOf(negative) | biased)};
}

ExtendedBits FromSingle(float value) {
  return FromIeee(std::bit_cast<std::uint32_t>(value), SINGLE);
}

ExtendedBits FromDouble(double value) {
  return FromIeee(std::bit_cast<std::uint64_t>(value), DOUBLE);
}

ExtendedBits FromInt64(std::int64_t value) {
  if (value == 0) return {};
  const auto magnitude = static_cast<std::uint64_t>(value);
  return FromSignificand(value < 0, value < 0 ? 0 - magnitude : magnitude, 0);
}

ExtendedBits FromUint64(std::uint64_t value) {
  if (value == 0) return {};
  return FromSignificand(false, value, 0);
}

ExtendedBits Add(ExtendedBits left, ExtendedBits right) {
  if (IsNormal(left) && IsNormal(right)) return AddFinite(UnpackNormal(left), UnpackNormal(right));
  if (IsNan(left) || IsNan(right)) return PropagateNan(left, right);
  if (IsInfinity(left)) {
    if (IsInfinity(right) && IsNegative(left) != IsNegative(right)) return DefaultNan();
    return left;
  }
  if (IsInfinity(right)) return right;
  if (IsZero(left)) {
    if (IsZero(right)) return Zero(IsNegative(left) && IsNegative(right));
    return right;
  }
  if (IsZero(right)) return left;
  return AddFinite(Unpack(left), Unpack(right));
}

ExtendedBits Subtract(ExtendedBits left, ExtendedBits right) {
  if (IsNan(right)) return PropagateNan(left, right);
  return Add(left, Negate(right));
}

ExtendedBits Multiply(ExtendedBits left, ExtendedBits right) {
  if (IsNormal(left) && IsNormal(right)) {
    return MultiplyFinite(UnpackNormal(left), UnpackNormal(right));
  }
  if (IsNan(left) || IsNan(right)) return PropagateNan(left, right);
  const bool negative = IsNegative(left) != IsNegative(right);
  if (!IsFinite(left) || !IsFinite(right)) {
    if (IsZero(left) || IsZero(right)) return DefaultNan();
    return Infinity(negative);
  }
  if (IsZero(left) || IsZero(right)) return Zero(negative);
  return MultiplyFinite(Unpack(left), Unpack(right));
}

ExtendedBits Divide(ExtendedBits left, ExtendedBits right) {
  if (IsNan(left) || IsNan(right)) return PropagateNan(left, right);
  const bool negative = IsNegative(left) != IsNegative(right);
  if (!IsFinite(left)) return IsFinite(right) ? Infinity(negative) : DefaultNan();
  if (!IsFinite(right)) return Zero(negative);
  if (IsZero(right)) return IsZero(left) ? DefaultNan() : Infinity(negative);
  if (IsZero(left)) return Zero(negative);
  const Unpacked a = Unpack(left);
  const Unpacked b = Unpack(right);
  // The numerator placed so that the quotient has exactly 64 bits, then 64
  // more bits and a sticky bit for the rounding.
  const bool at_least = a.significand >= b.significand;
  const Wide numerator = static_cast<Wide>(a.significand) << (at_least ? 63 : 64);
  const Wide quotient = numerator / b.significand;
  const Wide next = (numerator % b.significand) << 64;
  const Wide w = (quotient << 64) | (next / b.significand) | (next % b.significand != 0);
  return RoundExtended(negative, a.exponent - b.exponent - (at_least ? 0 : 1), w);
}

Order Compare(ExtendedBits left, ExtendedBits right) {
  if (IsNan(left) || IsNan(right)) return Order::kUnordered;
  const auto magnitude = [](ExtendedBits x) {
    return (static_cast<Wide>(x.sign_exponent & EXTENDED_SPECIAL) << 64) | x.significand;
  };
  const Wide a = magnitude(left);
  const Wide b = magnitude(right);
  if (a == 0 && b == 0) return Order::kEqual;
  if (IsNegative(left) != IsNegative(right)) {
    return IsNegative(left) ? Order::kLess : Order::kGreater;
  }
  if (a == b) return Order::kEqual;
  return (a < b) != IsNegative(left) ? Order::kLess : Order::kGreater;
}

double RoundToDouble(ExtendedBits value) {
  return std::bit_cast<double>(ToIeee(value, DOUBLE));
}

float RoundToSingle(ExtendedBits value) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(ToIeee(value, SINGLE)));
}

}  // namespace conio::soft
