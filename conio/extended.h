#pragma once
// The 64-bit-significand arithmetic of one expression. Intermediates keep a
// 64-bit significand with round-to-nearest-even; a store rounds once to
// Single. A value also carries the first fault met while it was formed, so
// the fault is raised where the expression is stored, in evaluation order.

#include <cstdint>

#include "conio/run_error.h"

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

class Extended {
 public:
  constexpr Extended() = default;

  static Extended FromSingle(float value);
  static Extended FromDouble(double value);
  static Extended FromInt64(std::int64_t value);
  static Extended FromUint64(std::uint64_t value);
  // significand * 2^exponent2, exactly; the significand is not zero and the
  // value lies in the normal range of the format.
  static Extended FromSignificand(std::uint64_t significand, int exponent2);

  friend Extended operator+(Extended left, Extended right);
  friend Extended operator-(Extended left, Extended right);
  friend Extended operator*(Extended left, Extended right);
  friend Extended operator/(Extended left, Extended right);
  Extended operator-() const;

  // Ordered comparisons of the values; a faulted value compares unordered.
  friend bool operator==(Extended left, Extended right);
  friend bool operator<(Extended left, Extended right);
  friend bool operator<=(Extended left, Extended right);

  Fault fault() const { return fault_; }
  bool IsZero() const;
  bool IsNegative() const;
  bool IsNan() const;

  // Round-to-nearest-even conversions with no fault check: infinities and
  // denormals come out as IEEE gives them. The checked stores are below.
  double RoundedToDouble() const;
  float RoundedToSingle() const;

 private:
  long double value_ = 0.0L;
  Fault fault_ = Fault::kNone;

  static Extended Combine(Extended left, Extended right, long double result, Fault own);
};

// The store of an expression into a Single variable: raises the expression's
// first fault, or "Overflow" when the value rounds beyond the largest Single
// (magnitude 2^128 - 2^103 or more). Underflow is gradual and silent.
float StoreSingle(Extended value, CodeAddress at);

// The same store for a value that is already a double.
float StoreSingleFromDouble(double value, CodeAddress at);

// A Single used as an array index: nearest integer, ties to even; outside
// -32768..32767 it is an invalid operation and raises "Overflow".
std::int16_t ToIndex(float value, CodeAddress at);

}  // namespace conio
