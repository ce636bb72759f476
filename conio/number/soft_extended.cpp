#include "conio/number/soft_extended.h"

#include <bit>
#include <utility>

namespace conio::soft::detail {
namespace {

constexpr std::uint64_t QUIET_BIT = std::uint64_t{1} << 62;

// A finite nonzero value: significand * 2^(exponent - 63), the significand
// with its top bit set, the exponent unbounded (denormals normalised).
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked UnpackNormal(ExtendedBits x) {
  return {IsNegative(x), BiasedExponent(x) - EXTENDED_BIAS, x.significand};
}

Unpacked Unpack(ExtendedBits x) {
  const int biased = BiasedExponent(x);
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

// A finite nonzero magnitude's IEEE bits, rounded to nearest even.
std::uint64_t RoundedToIeee(const Unpacked& u, IeeeFormat format) {
  const std::uint64_t special = static_cast<std::uint64_t>(format.special) << format.fraction_bits;
  const int biased = u.exponent + format.bias;
  if (biased >= format.special) return special;
  if (biased >= 1) return RoundedIeeeNormal(u.significand, biased, format);
  // A denormal, the exponent field 0: a carry into the leading bit gives the
  // smallest normal.
  const int shift = 63 - format.fraction_bits + 1 - biased;
  if (shift < 64) return ShiftRoundingToEven(u.significand, shift);
  return shift == 64 && u.significand > HALF ? 1 : 0;  // more than half the smallest denormal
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

ExtendedBits FromIeeeNotNormal(std::uint64_t bits, IeeeFormat format) {
  const bool negative = (bits >> format.sign_bit) != 0;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << format.fraction_bits) - 1);
  const auto biased = static_cast<int>((bits >> format.fraction_bits) & format.special);
  if (biased == format.special) {
    if (fraction == 0) return Infinity(negative);
    return {INTEGER_BIT | QUIET_BIT | (fraction << (63 - format.fraction_bits)),
            static_cast<std::uint16_t>(SignOf(negative) | EXTENDED_SPECIAL)};
  }
  if (fraction == 0) return Zero(negative);
  return FromSignificand(negative, fraction, 1 - format.bias - format.fraction_bits);
}

std::uint64_t ToIeeeAny(ExtendedBits x, IeeeFormat format) {
  const std::uint64_t sign = IsNegative(x) ? std::uint64_t{1} << format.sign_bit : 0;
  return sign | (IsNormal(x) ? RoundedToIeee(UnpackNormal(x), format) : NotNormalToIeee(x, format));
}

ExtendedBits AddAny(ExtendedBits left, ExtendedBits right) {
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

// A NaN subtrahend comes out quiet but not negated.
ExtendedBits SubtractAny(ExtendedBits left, ExtendedBits right) {
  if (IsNan(right)) return PropagateNan(left, right);
  return AddAny(left, Negate(right));
}

ExtendedBits MultiplyAny(ExtendedBits left, ExtendedBits right) {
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

ExtendedBits DivideAny(ExtendedBits left, ExtendedBits right) {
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

}  // namespace conio::soft::detail
