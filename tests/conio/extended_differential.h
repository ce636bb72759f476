#pragma once
// Random cases of every extended operation, each done in the hardware and
// in the software arithmetic and compared bit for bit (NaNs only as NaNs),
// faults included. Shared by the unit test and the long-running tool; only
// meaningful where the hardware format exists.

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "conio/extended.h"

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

// The result of compute in the software, then in the hardware arithmetic;
// the hardware arithmetic is selected after it.
template <typename Result>
std::pair<Result, Result> InBothArithmetics(const std::function<Result()>& compute) {
  conio::SelectArithmetic(conio::Arithmetic::kSoftware);
  const Result soft = compute();
  conio::SelectArithmetic(conio::Arithmetic::kHardware);
  return {soft, compute()};
}

std::string_view OperationName(ExtendedOperation operation);

// One random case: empty when both arithmetics agree, else a description.
// Leaves the hardware arithmetic selected.
std::string DifferentialCase(ExtendedOperation operation, std::mt19937_64& random);

}  // namespace kavlorn_test
