// The extended arithmetic in software against the hardware: each operation
// on the operands a fit meets (Singles and their sums and products), and a
// whole fit of 1000 points. Each benchmark runs for both value types (the
// fit: with each arithmetic selected); the per_op counter is the time of one
// operation.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "conio/number/extended.h"
#include "fit/fit_line.h"

namespace {

using conio::HardwareExtended;
using conio::SoftwareExtended;

constexpr std::size_t OPERANDS = 1024;

std::vector<float> Singles() {
  std::mt19937 random(87);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  std::vector<float> singles(OPERANDS);
  for (float& single : singles)
    single = value(random);
  return singles;
}

// Products of two Singles: the operands of the sums in a fit.
template <typename Extended>
std::vector<Extended> Products() {
  const std::vector<float> singles = Singles();
  std::vector<Extended> products;
  for (std::size_t i = 0; i < OPERANDS; ++i) {
    products.push_back(Extended::FromSingle(singles[i]) *
                       Extended::FromSingle(singles[(i + 1) % OPERANDS]));
  }
  return products;
}

void CountOperations(benchmark::State& state) {
  state.counters["per_op"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Extended, typename Operation>
void RunOperation(benchmark::State& state, Operation operation) {
  const std::vector<Extended> products = Products<Extended>();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(operation(products[i], products[(i + 7) % OPERANDS]));
    i = (i + 1) % OPERANDS;
  }
  CountOperations(state);
}

template <typename Extended>
void BM_Add(benchmark::State& state) {
  RunOperation<Extended>(state, [](Extended a, Extended b) { return a + b; });
}
template <typename Extended>
void BM_Subtract(benchmark::State& state) {
  RunOperation<Extended>(state, [](Extended a, Extended b) { return a - b; });
}
template <typename Extended>
void BM_Multiply(benchmark::State& state) {
  RunOperation<Extended>(state, [](Extended a, Extended b) { return a * b; });
}
template <typename Extended>
void BM_Divide(benchmark::State& state) {
  RunOperation<Extended>(state, [](Extended a, Extended b) { return a / b; });
}
template <typename Extended>
void BM_Compare(benchmark::State& state) {
  RunOperation<Extended>(state, [](Extended a, Extended b) { return a <= b; });
}
template <typename Extended>
void BM_StoreSingle(benchmark::State& state) {
  RunOperation<Extended>(state, [](Extended a, Extended) { return conio::StoreSingle(a, {0}); });
}
// One fit step: x(i) * y(i) + sxy, stored.
template <typename Extended>
void BM_FromSingleTimesSinglePlus(benchmark::State& state) {
  const std::vector<float> singles = Singles();
  std::size_t i = 0;
  float sum = 0;
  for (auto _ : state) {
    sum = conio::StoreSingle(
        Extended::FromSingle(singles[i]) * Extended::FromSingle(singles[(i + 3) % OPERANDS]) +
            Extended::FromSingle(sum),
        {0});
    benchmark::DoNotOptimize(sum);
    i = (i + 1) % OPERANDS;
    if (i == 0) sum = 0;
  }
  CountOperations(state);
}

// The whole fit of 1000 points near y = 3 + 2.5x; the argument is the
// arithmetic selected: 0 hardware, 1 software.
void BM_FitLine1000(benchmark::State& state) {
  conio::SelectArithmetic(state.range(0) == 0 ? conio::Arithmetic::kHardware
                                              : conio::Arithmetic::kSoftware);
  fit::Points x{}, y{};
  std::mt19937 random(1000);
  std::uniform_real_distribution<float> wobble(-2.0f, 2.0f);
  for (int i = 1; i <= 1000; ++i) {
    x[static_cast<std::size_t>(i)] = static_cast<float>(i - 500) * 0.37f;
    y[static_cast<std::size_t>(i)] = 3 + 2.5f * x[static_cast<std::size_t>(i)] + wobble(random);
  }
  const float n = 1000;
  for (auto _ : state) {
    float a = 0, b = 0;
    fit::FitLine(x, y, n, a, b);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
  conio::SelectArithmetic(conio::Arithmetic::kHardware);
}

}  // namespace

#define BOTH_ARITHMETICS(name)                                         \
  BENCHMARK_TEMPLATE(name, HardwareExtended)->Name(#name "/hardware"); \
  BENCHMARK_TEMPLATE(name, SoftwareExtended)->Name(#name "/software")

BOTH_ARITHMETICS(BM_Add);
BOTH_ARITHMETICS(BM_Subtract);
BOTH_ARITHMETICS(BM_Multiply);
BOTH_ARITHMETICS(BM_Divide);
BOTH_ARITHMETICS(BM_Compare);
BOTH_ARITHMETICS(BM_StoreSingle);
BOTH_ARITHMETICS(BM_FromSingleTimesSinglePlus);
BENCHMARK(BM_FitLine1000)->Arg(0)->Arg(1);
