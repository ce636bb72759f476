#pragma once
// The 64-bit-significand arithmetic of one expression. Intermediates keep a
// 64-bit significand with round-to-nearest-even; a store rounds once to
// Single. A value also carries the first fault met while it was formed, so
// the fault is raised where the expression is stored, in evaluation order.
//
// Two arithmetics give the same bits: the host's 80-bit long double where it
// has one, and the integer arithmetic of soft_extended everywhere. The choice
// is one process-wide setting made at start-up, before any arithmetic. Every
// operation is inline and tests it, a branch that always goes the same way;
// its hardware side is the bare long double operation, its software side one
// call. A value keeps a long double for the hardware and the bits for the
// software side, so that neither side ever reads the other's form (which
// would cost a round trip through memory on every step).

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "conio/run_error.h"
#include "conio/soft_extended.h"

namespace conio {

enum class Fault : std::uint8_t {
  kNone,
  kInvalid,       // 0/0, inf-inf, 0*inf, inf/inf, a NaN operand
  kDivideByZero,  // a finite nonzero value over zero
  kOverflow,      // a result beyond the format it is rounded to
};

// The run-time error a fault raises: invalid and overflow are "Overflow",
// a division of a nonzero value by zero is "Division by zero".
int FaultError(Fault fault);

// Whether the host's long double is the 80-bit extended format, laid out as
// its first ten bytes.
inline constexpr bool HARDWARE_EXTENDED_EXISTS =
    std::numeric_limits<long double>::digits == 64 &&
    std::numeric_limits<long double>::max_exponent == 16384 &&
    std::endian::native == std::endian::little;

enum class Arithmetic { kHardware, kSoftware };

// Chooses the arithmetic of every later operation; values formed before do
// not carry over. Where the hardware format does not exist, the software
// arithmetic is used whatever is chosen.
void SelectArithmetic(Arithmetic arithmetic);
Arithmetic SelectedArithmetic();

namespace extended_detail {

inline bool software_selected = !HARDWARE_EXTENDED_EXISTS;

// The 80-bit long double holds the format's bits (significand, then sign and
// exponent, as in soft::ExtendedBits) in its first ten bytes. The size is
// kept within a long double of any format, though only this one is used.
inline constexpr std::size_t HARDWARE_BYTES = sizeof(long double) < 10 ? sizeof(long double) : 10;

inline bool UseSoftware() {
  return !HARDWARE_EXTENDED_EXISTS || software_selected;
}

// The classes of a value that decide a fault, in either form.
inline bool IsNanValue(soft::ExtendedBits x) {
  return soft::IsNan(x);
}
inline bool IsNanValue(long double x) {
  return std::isnan(x);
}
inline bool IsFiniteValue(soft::ExtendedBits x) {
  return soft::IsFinite(x);
}
inline bool IsFiniteValue(long double x) {
  return std::isfinite(x);
}
inline bool IsZeroValue(soft::ExtendedBits x) {
  return soft::IsZero(x);
}
inline bool IsZeroValue(long double x) {
  return x == 0;
}

// The fault of one step from its operands and result, as the arithmetic
// unit would signal it. An invalid operation ranks before a division by
// zero, so 0/0 is invalid.
template <typename Value>
Fault StepFault(Value left, Value right, Value result, bool is_division) {
  if (IsNanValue(left) || IsNanValue(right)) return Fault::kInvalid;
  if (is_division && IsZeroValue(right)) {
    if (IsZeroValue(left)) return Fault::kInvalid;
    return IsFiniteValue(left) ? Fault::kDivideByZero : Fault::kNone;
  }
  if (IsNanValue(result)) return Fault::kInvalid;
  if (!IsFiniteValue(result) && IsFiniteValue(left) && IsFiniteValue(right)) {
    return Fault::kOverflow;
  }
  return Fault::kNone;
}

inline soft::Order HardwareOrder(long double left, long double right) {
  if (left < right) return soft::Order::kLess;
  if (left == right) return soft::Order::kEqual;
  return left > right ? soft::Order::kGreater : soft::Order::kUnordered;
}

}  // namespace extended_detail

class Extended {
 public:
  constexpr Extended() = default;

  static Extended FromSingle(float value) { return Converted(value); }
  static Extended FromDouble(double value) { return Converted(value); }
  static Extended FromInt64(std::int64_t value) { return Converted(value); }
  static Extended FromUint64(std::uint64_t value) { return Converted(value); }
  // significand * 2^exponent2, exactly; the significand is not zero and the
  // value lies in the normal range of the format.
  static Extended FromSignificand(std::uint64_t significand, int exponent2) {
    return FromBits(soft::FromSignificand(false, significand, exponent2));
  }
  // The format's bits, the same in both arithmetics (a value formed in one
  // arithmetic holds them for that one only).
  static Extended FromBits(soft::ExtendedBits bits) {
    Extended e;
    if (extended_detail::UseSoftware()) {
      e.SetSoft(bits);
    } else {
      std::memcpy(&e.hard_, &bits, extended_detail::HARDWARE_BYTES);
    }
    return e;
  }
  soft::ExtendedBits bits() const {
    if (extended_detail::UseSoftware()) return Soft();
    soft::ExtendedBits bits;
    std::memcpy(static_cast<void*>(&bits), &hard_, extended_detail::HARDWARE_BYTES);
    return bits;
  }

  friend Extended operator+(Extended left, Extended right) {
    if (extended_detail::UseSoftware()) return left.InSoftware<Step::kAdd>(right);
    return left.HardwareStep(right, left.hard_ + right.hard_, false);
  }
  friend Extended operator-(Extended left, Extended right) {
    if (extended_detail::UseSoftware()) return left.InSoftware<Step::kSubtract>(right);
    return left.HardwareStep(right, left.hard_ - right.hard_, false);
  }
  friend Extended operator*(Extended left, Extended right) {
    if (extended_detail::UseSoftware()) return left.InSoftware<Step::kMultiply>(right);
    return left.HardwareStep(right, left.hard_ * right.hard_, false);
  }
  // x/0 is not computed: its fault is all that counts.
  friend Extended operator/(Extended left, Extended right) {
    if (extended_detail::UseSoftware()) return left.InSoftware<Step::kDivide>(right);
    return left.HardwareStep(right, right.hard_ == 0 ? 0 : left.hard_ / right.hard_, true);
  }
  Extended operator-() const {
    Extended e = *this;
    e.SetSoft(soft::Negate(Soft()));
    e.hard_ = -hard_;
    return e;
  }

  // Ordered comparisons of the values; a NaN compares unordered.
  friend bool operator==(Extended left, Extended right) {
    return Order(left, right) == soft::Order::kEqual;
  }
  friend bool operator<(Extended left, Extended right) {
    return Order(left, right) == soft::Order::kLess;
  }
  friend bool operator<=(Extended left, Extended right) {
    const soft::Order order = Order(left, right);
    return order == soft::Order::kLess || order == soft::Order::kEqual;
  }

  Fault fault() const { return fault_; }
  bool IsZero() const { return extended_detail::UseSoftware() ? soft::IsZero(Soft()) : hard_ == 0; }
  bool IsNegative() const {
    return extended_detail::UseSoftware() ? soft::IsNegative(Soft()) : std::signbit(hard_);
  }
  bool IsNan() const {
    return extended_detail::UseSoftware() ? soft::IsNan(Soft()) : std::isnan(hard_);
  }

  // Round-to-nearest-even conversions with no fault check: infinities and
  // denormals come out as IEEE gives them. The checked stores are below.
  double RoundedToDouble() const {
    return extended_detail::UseSoftware() ? SoftwareDouble(Soft()) : static_cast<double>(hard_);
  }
  float RoundedToSingle() const {
    return extended_detail::UseSoftware() ? SoftwareSingle(Soft()) : static_cast<float>(hard_);
  }

 private:
  // The value in the hardware arithmetic, and its bits in the software one
  // (as scalars, which the compiler keeps in registers).
  long double hard_ = 0;
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
  Fault fault_ = Fault::kNone;

  soft::ExtendedBits Soft() const { return {significand_, sign_exponent_}; }
  void SetSoft(soft::ExtendedBits bits) {
    significand_ = bits.significand;
    sign_exponent_ = bits.sign_exponent;
  }

  // The software side of each operation is out of line (in extended.cpp),
  // so that the inline hardware side stays as small as the bare long double
  // operation and is inlined wherever it is used.
  enum class Step : std::uint8_t { kAdd, kSubtract, kMultiply, kDivide };
  // They take and give the bits by value, and a step gives its own fault
  // in what would be padding, so that all of it travels in registers.
  struct SoftwareResult {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    Fault fault;
  };
  template <Step STEP>
  static SoftwareResult SoftwareStep(soft::ExtendedBits left, soft::ExtendedBits right);
  static soft::ExtendedBits SoftwareConversion(float value);
  static soft::ExtendedBits SoftwareConversion(double value);
  static soft::ExtendedBits SoftwareConversion(std::int64_t value);
  static soft::ExtendedBits SoftwareConversion(std::uint64_t value);
  static soft::Order SoftwareOrder(soft::ExtendedBits left, soft::ExtendedBits right);
  static double SoftwareDouble(soft::ExtendedBits value);
  static float SoftwareSingle(soft::ExtendedBits value);

  template <Step STEP>
  Extended InSoftware(Extended right) const {
    const SoftwareResult result = SoftwareStep<STEP>(Soft(), right.Soft());
    Extended e;
    e.significand_ = result.significand;
    e.sign_exponent_ = result.sign_exponent;
    e.fault_ = FirstFault(right, result.fault);
    return e;
  }

  template <typename Value>
  static Extended Converted(Value value) {
    Extended e;
    if (extended_detail::UseSoftware()) {
      e.SetSoft(SoftwareConversion(value));
    } else {
      e.hard_ = static_cast<long double>(value);
    }
    return e;
  }

  // One step's result with the first fault of its operands, else its own.
  Extended HardwareStep(Extended right, long double result, bool is_division) const {
    Extended e;
    e.hard_ = result;
    e.fault_ =
        FirstFault(right, extended_detail::StepFault(hard_, right.hard_, result, is_division));
    return e;
  }
  Fault FirstFault(Extended right, Fault own) const {
    if (fault_ != Fault::kNone) return fault_;
    return right.fault_ != Fault::kNone ? right.fault_ : own;
  }

  static soft::Order Order(Extended left, Extended right) {
    if (extended_detail::UseSoftware()) return SoftwareOrder(left.Soft(), right.Soft());
    return extended_detail::HardwareOrder(left.hard_, right.hard_);
  }
};

// The store of an expression into a Single variable: raises the expression's
// first fault, or "Overflow" when the value rounds beyond the largest Single
// (magnitude 2^128 - 2^103 or more: exactly those values round to an
// infinity). Underflow is gradual and silent. Inline, like the operations,
// so that the value need not leave the registers.
inline float StoreSingle(Extended value, CodeAddress at) {
  if (value.fault() != Fault::kNone) RaiseRunError(FaultError(value.fault()), at);
  if (value.IsNan()) RaiseRunError(FaultError(Fault::kInvalid), at);
  const float single = value.RoundedToSingle();
  if (std::isinf(single)) RaiseRunError(FaultError(Fault::kOverflow), at);
  return single;
}

// The same store for a value that is already a double.
float StoreSingleFromDouble(double value, CodeAddress at);

// A Single used as an array index: nearest integer, ties to even; outside
// -32768..32767 it is an invalid operation and raises "Overflow".
std::int16_t ToIndex(float value, CodeAddress at);

}  // namespace conio
