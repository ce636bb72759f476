/*
 * Makes random operands and runs one operation on them in both the software and the hardware
 * arithmetic, returning an empty string when the results agree and a description of the difference
 * otherwise. DifferentialCase draws the operands and picks the operation; CheckExtended compares
 * extended results with their faults, CheckIeee compares doubles and floats, and CheckBinary
 * covers arithmetic and comparison of two operands. Operands travel as plain bits and become
 * values of an arithmetic's own type only inside the callable that InBothArithmetics runs.
 */
#include "tests/support/extended_differential.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>

namespace kavlorn_test {
namespace {

using conio::soft::ExtendedBits;
using Random = std::mt19937_64;

constexpr int BIAS = conio::soft::EXTENDED_BIAS;
constexpr std::uint64_t TOP = conio::soft::INTEGER_BIT;

int Uniform(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// Significands that make ties, exact results and long carries likely: all
// bits random, a few bits set, or the low bits cleared.
std::uint64_t RandomSignificand(Random& random) {
  const std::uint64_t bits = random();
  switch (Uniform(random, 0, 3)) {
    case 0:
      return bits | TOP;
    case 1:
      return TOP | (std::uint64_t{1} << Uniform(random, 0, 62)) |
             (std::uint64_t{1} << Uniform(random, 0, 62));
    case 2:
      // A shift of at most 63 keeps the top bit set.
      return ~std::uint64_t{0} << Uniform(random, 0, 63);
    default:
      return (bits | TOP) & (~std::uint64_t{0} << Uniform(random, 0, 63));
  }
}

// A biased exponent from one of the ranges where the formats change: the
// whole range, the denormals of the format, both ends, and the ranges of
// the double and the Single with their denormals.
int RandomExponent(Random& random) {
  switch (Uniform(random, 0, 5)) {
    case 0:
      // 0x7FFE is the largest finite exponent; 0x7FFF marks infinities and NaNs.
      return Uniform(random, 0, 0x7FFE);
    case 1:
      return Uniform(random, 0, 70);
    case 2:
      return Uniform(random, 0x7FFE - 70, 0x7FFE);
    case 3:
      return BIAS + Uniform(random, -1100, 1030);
    case 4:
      return BIAS + Uniform(random, -160, 130);
    default:
      return BIAS + Uniform(random, -70, 70);
  }
}

ExtendedBits WithExponent(Random& random, std::uint64_t significand, int biased) {
  const std::uint16_t sign = (random() & 1) != 0 ? 0x8000 : 0;
  // Partner can pass an exponent below zero, which lands here too. The random shift gives
  // denormals of different lengths and sometimes zero.
  if (biased <= 0) {
    // A denormal: the integer bit clear.
    return {(significand & ~TOP) >> Uniform(random, 0, 63), sign};
  }
  // Partner's offset can go past the top, so the cap keeps the value finite.
  return {significand | TOP, static_cast<std::uint16_t>(sign | std::min(biased, 0x7FFE))};
}

ExtendedBits RandomSpecial(Random& random) {
  const std::uint16_t sign = (random() & 1) != 0 ? 0x8000 : 0;
  switch (Uniform(random, 0, 2)) {
    case 0:
      return {0, sign};
    case 1:
      return {TOP, static_cast<std::uint16_t>(sign | 0x7FFF)};
    default:
      // Bits 63 and 62 both set make a quiet NaN, with the remaining 62 bits random.
      return {TOP | (std::uint64_t{1} << 62) | (random() >> 2),
              static_cast<std::uint16_t>(sign | 0x7FFF)};
  }
}

ExtendedBits RandomOperand(Random& random) {
  if (Uniform(random, 0, 63) == 0) return RandomSpecial(random);
  return WithExponent(random, RandomSignificand(random), RandomExponent(random));
}

// A second operand near the first in exponent, and often in significand
// too, so that sums align closely and differences cancel.
ExtendedBits Partner(Random& random, ExtendedBits first) {
  if (Uniform(random, 0, 2) == 0) return RandomOperand(random);
  const int biased = first.sign_exponent & 0x7FFF;
  // Infinities and NaNs have no neighbouring exponent to vary.
  if (biased == 0x7FFF) return RandomOperand(random);
  // Shifting the random mask right by n leaves the top n bits of the first significand unchanged,
  // so with equal exponents and signs a subtraction cancels at least those bits.
  const std::uint64_t significand = Uniform(random, 0, 1) == 0
                                        ? first.significand ^ (random() >> Uniform(random, 1, 63))
                                        : RandomSignificand(random);
  // Offsets up to 66 go past the 64-bit significand, so one operand may also lie wholly below the
  // other's last bit.
  return WithExponent(random, significand, biased + Uniform(random, -66, 66));
}

bool SameBits(ExtendedBits a, ExtendedBits b) {
  // Any two NaNs count as equal, whatever their sign and payload, while +0 and -0 differ.
  if (conio::soft::IsNan(a) && conio::soft::IsNan(b)) return true;
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

std::string Describe(ExtendedBits x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(x.sign_exponent),
                static_cast<unsigned long long>(x.significand));
  return text;
}

// A value's bits are read in the arithmetic that formed it.
struct Formed {
  ExtendedBits bits;
  conio::Fault fault;
};

// compute(std::type_identity<E>{}) gives an extended value of type E.
template <typename Compute>
std::string CheckExtended(const Compute& compute, const std::string& what) {
  // Bits and fault are taken inside the callable and leave it as a plain Formed, which has one
  // type for both arithmetics and can be compared.
  const auto [soft, hard] = InBothArithmetics([&](auto type) {
    const auto value = compute(type);
    return Formed{value.bits(), value.fault()};
  });
  // The faults must match even when both results are NaN.
  if (SameBits(soft.bits, hard.bits) && soft.fault == hard.fault) return {};
  return what + ": software " + Describe(soft.bits) + " fault " +
         std::to_string(static_cast<int>(soft.fault)) + ", hardware " + Describe(hard.bits) +
         " fault " + std::to_string(static_cast<int>(hard.fault));
}

// compute(std::type_identity<E>{}) gives a double or a float.
template <typename Compute>
std::string CheckIeee(const Compute& compute, const std::string& what) {
  const auto [soft, hard] = InBothArithmetics(compute);
  // Widening a float to double is exact, so one comparison serves both types; comparing bits also
  // tells -0 from +0.
  if ((std::isnan(soft) && std::isnan(hard)) ||
      std::bit_cast<std::uint64_t>(double{soft}) == std::bit_cast<std::uint64_t>(double{hard})) {
    return {};
  }
  char text[80];
  std::snprintf(text, sizeof text, ": software %a, hardware %a", double{soft}, double{hard});
  return what + text;
}

// The operands are formed in each arithmetic, as every value must be.
std::string CheckBinary(ExtendedOperation operation, ExtendedBits a, ExtendedBits b) {
  const std::string what =
      Describe(a) + " " + std::string(OperationName(operation)) + " " + Describe(b);
  const auto operands = [a, b]<typename E>(std::type_identity<E>) {
    return std::pair(E::FromBits(a), E::FromBits(b));
  };
  const auto check = [&](auto step) {
    return CheckExtended(
        [&](auto type) {
          const auto [x, y] = operands(type);
          return step(x, y);
        },
        what);
  };
  switch (operation) {
    case ExtendedOperation::kAdd:
      return check(std::plus<>());
    case ExtendedOperation::kSubtract:
      return check(std::minus<>());
    case ExtendedOperation::kMultiply:
      return check(std::multiplies<>());
    case ExtendedOperation::kDivide:
      return check(std::divides<>());
    default: {
      const auto [soft, hard] = InBothArithmetics([&](auto type) {
        const auto [x, y] = operands(type);
        // Four relations are packed into one number: equal operands give 1 + 4 = 5, a smaller x
        // gives 2 + 4 = 6 and a larger one 8.
        return (x == y) | (x < y) << 1 | (x <= y) << 2 | (y < x) << 3;
      });
      return soft == hard ? std::string() : what;
    }
  }
}

}  // namespace

std::string_view OperationName(ExtendedOperation operation) {
  // The enumerator's value is the index, so this order has to follow that of the enum.
  constexpr std::string_view NAMES[] = {"+",          "-",        "*",        "/",
                                        "compare",    "toDouble", "toSingle", "fromSingle",
                                        "fromDouble", "fromInt64"};
  return NAMES[static_cast<int>(operation)];
}

std::string DifferentialCase(ExtendedOperation operation, Random& random) {
  const ExtendedBits a = RandomOperand(random);
  const auto x = [a]<typename E>(std::type_identity<E>) { return E::FromBits(a); };
  switch (operation) {
    case ExtendedOperation::kToDouble:
      return CheckIeee([&](auto type) { return x(type).RoundedToDouble(); },
                       "toDouble " + Describe(a));
    case ExtendedOperation::kToSingle:
      return CheckIeee([&](auto type) { return x(type).RoundedToSingle(); },
                       "toSingle " + Describe(a));
    case ExtendedOperation::kFromSingle: {
      const auto bits = static_cast<std::uint32_t>(random());
      return CheckExtended(
          [&]<typename E>(std::type_identity<E>) {
            return E::FromSingle(std::bit_cast<float>(bits));
          },
          "fromSingle " + std::to_string(bits));
    }
    case ExtendedOperation::kFromDouble: {
      const std::uint64_t bits = random() >> Uniform(random, 0, 1);
      return CheckExtended(
          [&]<typename E>(std::type_identity<E>) {
            return E::FromDouble(std::bit_cast<double>(bits));
          },
          "fromDouble " + std::to_string(bits));
    }
    case ExtendedOperation::kFromInt64: {
      // The shift spreads the values over short and long magnitudes, where plain draws would
      // nearly all be huge.
      const std::uint64_t bits = random() >> Uniform(random, 0, 63);
      // Negating in unsigned arithmetic avoids signed overflow for 2^63.
      const auto value = static_cast<std::int64_t>(Uniform(random, 0, 1) == 0 ? bits : 0 - bits);
      // Each check gives an empty string on agreement, so the joined text is empty only if both
      // agree.
      return CheckExtended([&]<typename E>(std::type_identity<E>) { return E::FromInt64(value); },
                           "fromInt64 " + std::to_string(value)) +
             CheckExtended([&]<typename E>(std::type_identity<E>) { return E::FromUint64(bits); },
                           "fromUint64 " + std::to_string(bits));
    }
    default:
      return CheckBinary(operation, a, Partner(random, a));
  }
}

}  // namespace kavlorn_test
