#include "conio/extended.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace conio {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::endian::native == std::endian::little,
              "this arithmetic needs the 80-bit long double of x86-64");

using Raw = long double;

bool IsNan(Raw value) {
  return std::isnan(value);
}
bool IsFinite(Raw value) {
  return std::isfinite(value);
}

// The fault of one step from its operands and result, as the arithmetic
// unit would signal it. An invalid operation ranks before a division by
// zero, so 0/0 is invalid.
Fault StepFault(Raw left, Raw right, Raw result, bool is_division) {
  if (IsNan(left) || IsNan(right)) return Fault::kInvalid;
  if (is_division && right == 0) {
    if (left == 0) return Fault::kInvalid;
    return IsFinite(left) ? Fault::kDivideByZero : Fault::kNone;
  }
  if (IsNan(result)) return Fault::kInvalid;
  if (!IsFinite(result) && IsFinite(left) && IsFinite(right)) return Fault::kOverflow;
  return Fault::kNone;
}

// 2^128 - 2^103 (exact as a double): from here on a value rounds beyond the
// largest Single.
constexpr double SINGLE_OVERFLOW_THRESHOLD = 0x1.fffffep127 + 0x1p103;

}  // namespace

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

Extended Extended::FromSingle(float value) {
  Extended e;
  e.value_ = value;
  return e;
}

Extended Extended::FromDouble(double value) {
  Extended e;
  e.value_ = value;
  return e;
}

Extended Extended::FromInt64(std::int64_t value) {
  Extended e;
  e.value_ = static_cast<Raw>(value);
  return e;
}

Extended Extended::FromUint64(std::uint64_t value) {
  Extended e;
  e.value_ = static_cast<Raw>(value);
  return e;
}

Extended Extended::FromSignificand(std::uint64_t significand, int exponent2) {
  // Laid out directly, as ldexp would take far longer: the significand with
  // its top bit explicit, then the exponent biased by 16383 (sign clear).
  const int shift = std::countl_zero(significand);
  const auto biased = static_cast<std::uint16_t>(exponent2 - shift + 63 + 16383);
  significand <<= shift;
  unsigned char bytes[sizeof(Raw)] = {};
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + sizeof significand, &biased, sizeof biased);
  Extended e;
  std::memcpy(&e.value_, bytes, sizeof bytes);
  return e;
}

Extended Extended::Combine(Extended left, Extended right, long double result, Fault own) {
  Extended e;
  e.value_ = result;
  if (left.fault_ != Fault::kNone) {
    e.fault_ = left.fault_;
  } else if (right.fault_ != Fault::kNone) {
    e.fault_ = right.fault_;
  } else {
    e.fault_ = own;
  }
  return e;
}

Extended operator+(Extended left, Extended right) {
  const Raw result = left.value_ + right.value_;
  return Extended::Combine(left, right, result,
                           StepFault(left.value_, right.value_, result, false));
}

Extended operator-(Extended left, Extended right) {
  const Raw result = left.value_ - right.value_;
  return Extended::Combine(left, right, result,
                           StepFault(left.value_, right.value_, result, false));
}

Extended operator*(Extended left, Extended right) {
  const Raw result = left.value_ * right.value_;
  return Extended::Combine(left, right, result,
                           StepFault(left.value_, right.value_, result, false));
}

Extended operator/(Extended left, Extended right) {
  const Raw result = right.value_ == 0 ? Raw{0} : left.value_ / right.value_;
  return Extended::Combine(left, right, result, StepFault(left.value_, right.value_, result, true));
}

Extended Extended::operator-() const {
  Extended e = *this;
  e.value_ = -value_;
  return e;
}

bool operator==(Extended left, Extended right) {
  return left.value_ == right.value_;
}
bool operator<(Extended left, Extended right) {
  return left.value_ < right.value_;
}
bool operator<=(Extended left, Extended right) {
  return left.value_ <= right.value_;
}

bool Extended::IsZero() const {
  return value_ == 0;
}
bool Extended::IsNegative() const {
  return std::signbit(value_);
}
bool Extended::IsNan() const {
  return std::isnan(value_);
}

double Extended::RoundedToDouble() const {
  return static_cast<double>(value_);
}
float Extended::RoundedToSingle() const {
  return static_cast<float>(value_);
}

float StoreSingle(Extended value, CodeAddress at) {
  if (value.fault() != Fault::kNone) RaiseRunError(FaultError(value.fault()), at);
  if (value.IsNan()) RaiseRunError(FaultError(Fault::kInvalid), at);
  const Extended magnitude = value.IsNegative() ? -value : value;
  if (Extended::FromDouble(SINGLE_OVERFLOW_THRESHOLD) <= magnitude) {
    RaiseRunError(FaultError(Fault::kOverflow), at);
  }
  return value.RoundedToSingle();
}

float StoreSingleFromDouble(double value, CodeAddress at) {
  if (!(std::fabs(value) < SINGLE_OVERFLOW_THRESHOLD)) {
    RaiseRunError(FaultError(Fault::kOverflow), at);
  }
  return static_cast<float>(value);
}

std::int16_t ToIndex(float value, CodeAddress at) {
  const double nearest = std::nearbyint(static_cast<double>(value));
  if (!(nearest >= -32768.0 && nearest <= 32767.0)) RaiseRunError(ERR_OVERFLOW, at);
  return static_cast<std::int16_t>(nearest);
}

}  // namespace conio
