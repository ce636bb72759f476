/*
 * Holds the switch between hardware and software arithmetic, turns a noted fault into its run-time
 * error, and stores doubles as Singles with a range check.
 */
#include "conio/number/extended.h"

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
  // A request for hardware still leaves the flag false on a host without the format, so that case
  // is tested first.
  const bool software = !HARDWARE_EXTENDED_EXISTS || extended_detail::software_selected;
  return software ? Arithmetic::kSoftware : Arithmetic::kHardware;
}

RunErrorNumber FaultError(Fault fault) {
  switch (fault) {
    case Fault::kInvalid:
    case Fault::kOverflow:
      return RunErrorNumber::kOverflow;
    case Fault::kDivideByZero:
      return RunErrorNumber::kDivisionByZero;
    case Fault::kNone:
      break;
  }
  return RunErrorNumber::kIllegalFunctionCall;
}

float StoreSingleFromDouble(double value, CodeAddress at) {
  // Negated so that a NaN, which fails every comparison, raises the error too.
  if (!(std::fabs(value) < SINGLE_OVERFLOW_THRESHOLD)) {
    RaiseRunError(FaultError(Fault::kOverflow), at);
  }
  return static_cast<float>(value);
}

}  // namespace conio
