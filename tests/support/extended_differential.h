#pragma once
// Random cases of every extended operation, each done in the hardware and
// in the software arithmetic and compared bit for bit (NaNs only as NaNs),
// faults included. Shared by the unit test and the long-running tool; only
// meaningful where the hardware format exists.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "conio/number/extended.h"

namespace kavlorn_test {

enum class ExtendedOperation {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kCompare,
  kToDouble,
  kToSingle,
  kFromSingle,
  kFromDouble,
  kFromInt64,
};

inline constexpr std::array<ExtendedOperation, 10> EXTENDED_OPERATIONS = {
    ExtendedOperation::kAdd,       ExtendedOperation::kSubtract,   ExtendedOperation::kMultiply,
    ExtendedOperation::kDivide,    ExtendedOperation::kCompare,    ExtendedOperation::kToDouble,
    ExtendedOperation::kToSingle,  ExtendedOperation::kFromSingle, ExtendedOperation::kFromDouble,
    ExtendedOperation::kFromInt64,
};

// compute(std::type_identity<E>{}) in the software, then in the hardware
// arithmetic.
template <typename Compute>
auto InBothArithmetics(const Compute& compute) {
  auto soft = compute(std::type_identity<conio::SoftwareExtended>{});
  return std::pair(soft, compute(std::type_identity<conio::HardwareExtended>{}));
}

// compute() with the software arithmetic selected, then with the hardware
// one, which stays selected after it: for whole paths that choose their
// arithmetic themselves.
template <typename Result, typename Compute>
std::pair<Result, Result> UnderBothSelections(const Compute& compute) {
  conio::SelectArithmetic(conio::Arithmetic::kSoftware);
  const Result soft = compute();
  conio::SelectArithmetic(conio::Arithmetic::kHardware);
  return {soft, compute()};
}

std::string_view OperationName(ExtendedOperation operation);

// One random case: empty when both arithmetics agree, else a description.
std::string DifferentialCase(ExtendedOperation operation, std::mt19937_64& random);

}  // namespace kavlorn_test
