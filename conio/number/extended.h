#pragma once
// The 64-bit-significand arithmetic of one expression. Intermediates keep a
// 64-bit significand with round-to-nearest-even; a store rounds once to
// Single. A value also carries the first fault met while it was formed, so
// the fault is raised where the expression is stored, in evaluation order.
//
// Two arithmetics give the same bits: the host's 80-bit long double where it
// has one (HardwareExtended), and the integer arithmetic of soft_extended
// everywhere (SoftwareExtended). They are one class template over the form
// of a value, so an expression is written once, as a template, and compiled
// for each. The choice is one process-wide setting made at start-up;
// InSelectedArithmetic runs a whole computation in the chosen one, so that
// inside it every step is the bare operation of its arithmetic.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "conio/base/bit_cast.h"
#include "conio/base/run_error.h"
#include "conio/number/soft_extended.h"

namespace conio {

enum class Fault : std::uint8_t {
  kNone,
  kInvalid,       // 0/0, inf-inf, 0*inf, inf/inf, a NaN operand
  kDivideByZero,  // a finite nonzero value over zero
  kOverflow,      // a result beyond the format it is rounded to
};

// Returns the run-time error a fault raises: invalid and overflow are
// "Overflow", a division of a nonzero value by zero is "Division by zero".
RunErrorNumber FaultError(Fault fault);

// Whether the host's long double is the 80-bit extended format, laid out as
// its first ten bytes.
inline constexpr bool HARDWARE_EXTENDED_EXISTS =
    std::numeric_limits<long double>::digits == 64 &&
    std::numeric_limits<long double>::max_exponent == 16384 &&
    std::endian::native == std::endian::little;

enum class Arithmetic { kHardware, kSoftware };

// Chooses the arithmetic of every later computation. Where the hardware
// format does not exist, the software arithmetic is used whatever is chosen.
void SelectArithmetic(Arithmetic arithmetic);
Arithmetic SelectedArithmetic();

namespace extended_detail {

inline bool software_selected = !HARDWARE_EXTENDED_EXISTS;

// The 80-bit long double holds the format's bits (significand, then sign and
// exponent, as in soft::ExtendedBits) in its first ten bytes. The size is
// kept within a long double of any format, though only this one is used.
inline constexpr std::size_t HARDWARE_BYTES = sizeof(long double) < 10 ? sizeof(long double) : 10;

}  // namespace extended_detail

// The host's 80-bit unit: a value is a long double.
struct HardwareForm {
  using Raw = long double;
  // The bytes of an 80-bit long double that fills sixteen.
  struct Image {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::array<std::uint16_t, 3> padding;
  };
  static Raw FromSingle(float value) { return value; }
  static Raw FromDouble(double value) { return value; }
  static Raw FromInt64(std::int64_t value) { return static_cast<Raw>(value); }
  static Raw FromUint64(std::uint64_t value) { return static_cast<Raw>(value); }
  // Also while the program is compiled, so that constant tables are long
  // doubles ready to load.
  static constexpr Raw FromBits(soft::ExtendedBits bits) {
    if constexpr (sizeof(Image) == sizeof(Raw)) {
      return BitCast<Raw>(Image{bits.significand, bits.sign_exponent, {}});
    } else {
      Raw raw = 0;
      std::memcpy(&raw, &bits, extended_detail::HARDWARE_BYTES);
      return raw;
    }
  }
  static soft::ExtendedBits Bits(Raw raw) {
    soft::ExtendedBits bits;
    std::memcpy(static_cast<void*>(&bits), &raw, extended_detail::HARDWARE_BYTES);
    return bits;
  }
  static Raw Add(Raw left, Raw right) { return left + right; }
  static Raw Subtract(Raw left, Raw right) { return left - right; }
  static Raw Multiply(Raw left, Raw right) { return left * right; }
  static Raw Divide(Raw left, Raw right) { return left / right; }
  static Raw Negate(Raw value) { return -value; }
  static bool Equal(Raw left, Raw right) { return left == right; }
  static bool Less(Raw left, Raw right) { return left < right; }
  static bool AtMost(Raw left, Raw right) { return left <= right; }
  static bool IsNan(Raw value) { return std::isnan(value); }
  static bool IsFinite(Raw value) { return std::isfinite(value); }
  static bool IsZero(Raw value) { return value == 0; }
  static double ToDouble(Raw value) { return static_cast<double>(value); }
  static float ToSingle(Raw value) { return static_cast<float>(value); }
};

// The integer arithmetic: a value is the format's bits.
struct SoftwareForm {
  using Raw = soft::ExtendedBits;
  static Raw FromSingle(float value) { return soft::FromSingle(value); }
  static Raw FromDouble(double value) { return soft::FromDouble(value); }
  static Raw FromInt64(std::int64_t value) { return soft::FromInt64(value); }
  static Raw FromUint64(std::uint64_t value) { return soft::FromUint64(value); }
  static constexpr Raw FromBits(soft::ExtendedBits bits) { return bits; }
  static soft::ExtendedBits Bits(Raw raw) { return raw; }
  static Raw Add(Raw left, Raw right) { return soft::Add(left, right); }
  static Raw Subtract(Raw left, Raw right) { return soft::Subtract(left, right); }
  static Raw Multiply(Raw left, Raw right) { return soft::Multiply(left, right); }
  static Raw Divide(Raw left, Raw right) { return soft::Divide(left, right); }
  static Raw Negate(Raw value) { return soft::Negate(value); }
  static bool Equal(Raw left, Raw right) {
    return soft::Compare(left, right) == soft::Order::kEqual;
  }
  static bool Less(Raw left, Raw right) { return soft::Compare(left, right) == soft::Order::kLess; }
  static bool AtMost(Raw left, Raw right) {
    const soft::Order order = soft::Compare(left, right);
    return order == soft::Order::kLess || order == soft::Order::kEqual;
  }
  static bool IsNan(Raw value) { return soft::IsNan(value); }
  static bool IsFinite(Raw value) { return soft::IsFinite(value); }
  static bool IsZero(Raw value) { return soft::IsZero(value); }
  static double ToDouble(Raw value) { return soft::RoundToDouble(value); }
  static float ToSingle(Raw value) { return soft::RoundToSingle(value); }
};

template <typename Form>
class ExtendedIn {
 public:
  constexpr ExtendedIn() = default;

  static ExtendedIn FromSingle(float value) { return ExtendedIn(Form::FromSingle(value)); }
  static ExtendedIn FromDouble(double value) { return ExtendedIn(Form::FromDouble(value)); }
  static ExtendedIn FromInt64(std::int64_t value) { return ExtendedIn(Form::FromInt64(value)); }
  static ExtendedIn FromUint64(std::uint64_t value) { return ExtendedIn(Form::FromUint64(value)); }
  // significand * 2^exponent2, exactly; the significand is not zero and the
  // value lies in the normal range of the format.
  static ExtendedIn FromSignificand(std::uint64_t significand, int exponent2) {
    return FromBits(soft::FromSignificand(false, significand, exponent2));
  }
  // The format's bits, the same in both arithmetics.
  static constexpr ExtendedIn FromBits(soft::ExtendedBits bits) {
    return ExtendedIn(Form::FromBits(bits));
  }
  soft::ExtendedBits bits() const { return Form::Bits(raw_); }

  friend ExtendedIn operator+(ExtendedIn left, ExtendedIn right) {
    return left.Step(right, Form::Add(left.raw_, right.raw_));
  }
  friend ExtendedIn operator-(ExtendedIn left, ExtendedIn right) {
    return left.Step(right, Form::Subtract(left.raw_, right.raw_));
  }
  friend ExtendedIn operator*(ExtendedIn left, ExtendedIn right) {
    return left.Step(right, Form::Multiply(left.raw_, right.raw_));
  }
  // x/0 is not computed: its fault is all that counts.
  friend ExtendedIn operator/(ExtendedIn left, ExtendedIn right) {
    const bool by_zero = Form::IsZero(right.raw_);
    ExtendedIn e(by_zero ? Raw{} : Form::Divide(left.raw_, right.raw_));
    const Fault before = left.fault() != Fault::kNone ? left.fault() : right.fault();
    e.fault_ = before != Fault::kNone ? before : DivisionFault(left.raw_, right.raw_, e.raw_);
    return e;
  }
  ExtendedIn operator-() const {
    ExtendedIn e = *this;
    e.raw_ = Form::Negate(raw_);
    return e;
  }

  // Ordered comparisons of the values; a NaN compares unordered.
  friend bool operator==(ExtendedIn left, ExtendedIn right) {
    return Form::Equal(left.raw_, right.raw_);
  }
  friend bool operator<(ExtendedIn left, ExtendedIn right) {
    return Form::Less(left.raw_, right.raw_);
  }
  friend bool operator<=(ExtendedIn left, ExtendedIn right) {
    return Form::AtMost(left.raw_, right.raw_);
  }

  // The first fault met while the value was formed.
  Fault fault() const {
    if (fault_ != Fault::kNone) return fault_;
    return Form::IsFinite(raw_) ? Fault::kNone : UnfiniteFault(raw_);
  }

  // Round-to-nearest-even conversions with no fault check: infinities and
  // denormals come out as IEEE gives them. The checked store is below.
  double RoundedToDouble() const { return Form::ToDouble(raw_); }
  float RoundedToSingle() const { return Form::ToSingle(raw_); }

 private:
  using Raw = typename Form::Raw;
  constexpr explicit ExtendedIn(Raw raw) : raw_(raw) {}

  // A sum, difference or product notes no fault of its own: one that faults
  // gives a value that is not finite, and every later sum, difference or
  // product of it stays so, to show at the store. Only a division can hide
  // it (x/inf is 0), so a division asks its operands for their faults. The
  // first fault noted by a division is kept, unless an earlier operand was
  // no longer finite by then.
  ExtendedIn Step(ExtendedIn right, Raw result) const {
    ExtendedIn e(result);
    if (fault_ != Fault::kNone || right.fault_ != Fault::kNone) [[unlikely]] {
      e.fault_ = fault() != Fault::kNone ? fault() : right.fault_;
    }
    return e;
  }
  // The fault that left a value not finite: an invalid operation gives a
  // NaN, an overflow an infinity. (The operands of the program, Singles that
  // every store keeps finite and the conversion's constants, are finite, so
  // a value that is not finite is always the trace of a fault.)
  static Fault UnfiniteFault(Raw value) {
    return Form::IsNan(value) ? Fault::kInvalid : Fault::kOverflow;
  }
  // A division's own fault for operands without one. An invalid operation
  // ranks before a division by zero, so 0/0 is invalid.
  static Fault DivisionFault(Raw left, Raw right, Raw result) {
    if (Form::IsZero(right)) {
      return Form::IsZero(left) ? Fault::kInvalid : Fault::kDivideByZero;
    }
    return Form::IsFinite(result) ? Fault::kNone : UnfiniteFault(result);
  }

  template <typename F>
  friend float StoreSingle(ExtendedIn<F> value, CodeAddress at);

  Raw raw_{};
  Fault fault_ = Fault::kNone;  // the first fault a division noted
};

template <typename Form>
float StoreSingle(ExtendedIn<Form> value, CodeAddress at);

using HardwareExtended = ExtendedIn<HardwareForm>;
using SoftwareExtended = ExtendedIn<SoftwareForm>;

// Runs body(std::type_identity<E>{}) with E the selected arithmetic's value
// type and gives its result. Where the hardware format does not exist only
// the software arithmetic is compiled in.
template <typename Body>
decltype(auto) InSelectedArithmetic(Body&& body) {
  if constexpr (HARDWARE_EXTENDED_EXISTS) {
    if (!extended_detail::software_selected) return body(std::type_identity<HardwareExtended>{});
  }
  return body(std::type_identity<SoftwareExtended>{});
}

// Checks a rounded Single as it is stored: one that is not finite (beyond
// the Single range, or a NaN) raises "Overflow".
inline float FiniteSingle(float single, CodeAddress at) {
  if (!std::isfinite(single)) [[unlikely]] {
    RaiseRunError(FaultError(Fault::kOverflow), at);
  }
  return single;
}

// Stores an expression into a Single variable. It raises the first fault
// a division noted, or "Overflow" when the value is not finite (a fault of
// another step) or rounds beyond the largest Single (magnitude
// 2^128 - 2^103 or more: exactly those values round to an infinity).
// Underflow is gradual and silent.
template <typename Form>
float StoreSingle(ExtendedIn<Form> value, CodeAddress at) {
  if (value.fault_ != Fault::kNone) [[unlikely]] {
    RaiseRunError(FaultError(value.fault_), at);
  }
  return FiniteSingle(value.RoundedToSingle(), at);
}

// Expressions of two Singles that need no extended arithmetic, in either
// one. Their conversions are exact, so they compare as the Singles do. Their
// extended sum, rounded once to the 64-bit significand, rounds to the same
// Single as the exact sum: a first rounding to more than twice the bits
// plus two cannot move the second (48 + 2 <= 64), for denormal results too.
// So the Single addition gives the stored sum directly, and an infinity
// exactly where the extended sum lies beyond the Single range ("Overflow").
inline bool SinglesAtMost(float left, float right) {
  return left <= right;
}
inline float StoreSingleSum(float left, float right, CodeAddress at) {
  static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24);
  return FiniteSingle(left + right, at);
}

// Stores a value that is already a double in the same way.
float StoreSingleFromDouble(double value, CodeAddress at);

// Rounds a Single used as an array index to the nearest integer, ties to
// even; outside -32768..32767 it is an invalid operation and raises
// "Overflow".
inline std::int16_t ToIndex(float value, CodeAddress at) {
  // -32768.5 rounds to -32768 (even); 32767.5 rounds to 32768. A NaN fails.
  if (!(value >= -32768.5f && value < 32767.5f)) [[unlikely]] {
    RaiseRunError(RunErrorNumber::kOverflow, at);
  }
  // Adding and taking away 1.5 * 2^52 leaves a double of this size rounded
  // to an integer, ties to even.
  constexpr double ROUNDER = 0x1.8p52;
  const double nearest = (static_cast<double>(value) + ROUNDER) - ROUNDER;
  return static_cast<std::int16_t>(nearest);
}

}  // namespace conio
