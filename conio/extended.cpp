/*
 * Holds the out-of-line half of the extended arithmetic: the process-wide choice between hardware
 * and software, the software side of each operation, and two checked conversions. The inline
 * operators of Extended call the software functions when UseSoftware says so, passing bare bits
 * and getting back a result with that step's own fault. Merging it with the operands' earlier
 * faults is left to the caller.
 */
#include "conio/extended.h"

#include <cmath>

namespace conio {
namespace {

// 2^128 - 2^103 (exact as a double): from here on a value rounds beyond the
// largest Single.
constexpr double SINGLE_OVERFLOW_THRESHOLD = 0x1.fffffep127 + 0x1p103;

}  // namespace

void SelectArithmetic(Arithmetic arithmetic) {
  extended_detail::software_selected = arithmetic == Arithmetic::kSoftware;
}

Arithmetic SelectedArithmetic() {
  // Reports the arithmetic in effect, which is software on a host without the 80-bit format even
  // after kHardware was chosen.
  return extended_detail::UseSoftware() ? Arithmetic::kSoftware : Arithmetic::kHardware;
}

int FaultError(Fault fault) {
  switch (fault) {
    case Fault::kInvalid:
    case Fault::kOverflow:
      return ERR_OVERFLOW;
    case Fault::kDivideByZero:
      return ERR_DIVISION_BY_ZERO;
    case Fault::kNone:
      break;
  }
  return ERR_ILLEGAL_FUNCTION_CALL;
}

template <Extended::Step STEP>
[[gnu::noinline, gnu::flatten]] Extended::SoftwareResult Extended::SoftwareStep(
    soft::ExtendedBits left, soft::ExtendedBits right) {
  soft::ExtendedBits result;
  if constexpr (STEP == Step::kAdd) {
    result = soft::Add(left, right);
  } else if constexpr (STEP == Step::kSubtract) {
    result = soft::Subtract(left, right);
  } else if constexpr (STEP == Step::kMultiply) {
    result = soft::Multiply(left, right);
  } else {  // x/0 is not computed: its fault is all that counts
    // The zero stands in for a quotient; StepFault tests for a zero divisor before it looks at the
    // result.
    result = soft::IsZero(right) ? soft::ExtendedBits{} : soft::Divide(left, right);
  }
  return {result.significand, result.sign_exponent,
          extended_detail::StepFault(left, right, result, STEP == Step::kDivide)};
}

// The template's body is visible only here, while the header's operators use it from other
// translation units, so each Step needs its explicit instantiation or linking fails.
template Extended::SoftwareResult Extended::SoftwareStep<Extended::Step::kAdd>(soft::ExtendedBits,
                                                                               soft::ExtendedBits);
template Extended::SoftwareResult Extended::SoftwareStep<Extended::Step::kSubtract>(
    soft::ExtendedBits, soft::ExtendedBits);
template Extended::SoftwareResult Extended::SoftwareStep<Extended::Step::kMultiply>(
    soft::ExtendedBits, soft::ExtendedBits);
template Extended::SoftwareResult Extended::SoftwareStep<Extended::Step::kDivide>(
    soft::ExtendedBits, soft::ExtendedBits);

[[gnu::noinline, gnu::flatten]] soft::ExtendedBits Extended::SoftwareConversion(float value) {
  return soft::FromSingle(value);
}
[[gnu::noinline, gnu::flatten]] soft::ExtendedBits Extended::SoftwareConversion(double value) {
  return soft::FromDouble(value);
}
[[gnu::noinline, gnu::flatten]] soft::ExtendedBits Extended::SoftwareConversion(
    std::int64_t value) {
  return soft::FromInt64(value);
}
[[gnu::noinline, gnu::flatten]] soft::ExtendedBits Extended::SoftwareConversion(
    std::uint64_t value) {
  return soft::FromUint64(value);
}

[[gnu::noinline, gnu::flatten]] soft::Order Extended::SoftwareOrder(soft::ExtendedBits left,
                                                                    soft::ExtendedBits right) {
  return soft::Compare(left, right);
}

[[gnu::noinline, gnu::flatten]] double Extended::SoftwareDouble(soft::ExtendedBits value) {
  return soft::RoundToDouble(value);
}
// Takes the extended bits, not a double: rounding to double first and then to Single would round
// twice and could give a different result.
[[gnu::noinline, gnu::flatten]] float Extended::SoftwareSingle(soft::ExtendedBits value) {
  return soft::RoundToSingle(value);
}

float StoreSingleFromDouble(double value, CodeAddress at) {
  // The threshold lies midway between the largest Single, 2^128 - 2^104, and 2^128, and the tie
  // goes up, so the threshold itself raises. The negated comparison makes a NaN raise too.
  if (!(std::fabs(value) < SINGLE_OVERFLOW_THRESHOLD)) {
    RaiseRunError(FaultError(Fault::kOverflow), at);
  }
  return static_cast<float>(value);
}

std::int16_t ToIndex(float value, CodeAddress at) {
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range applies after rounding:
  // -32768.5 becomes -32768 and passes, while 32767.5 becomes 32768 and raises.
  const double nearest = std::nearbyint(static_cast<double>(value));
  // Must precede the cast, which is undefined for a value outside int16_t; a NaN fails both
  // comparisons and raises.
  if (!(nearest >= -32768.0 && nearest <= 32767.0)) RaiseRunError(ERR_OVERFLOW, at);
  return static_cast<std::int16_t>(nearest);
}

}  // namespace conio
