// The extended arithmetic in software against the hardware: each operation
// on the operands a fit meets (Singles and their sums and products), and a
// whole fit of 1000 points. The argument is the arithmetic: 0 hardware,
// 1 software; the per_op counter is the time of one operation.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "conio/extended.h"
#include "fit/fit_line.h"

namespace {

using conio::Extended;

constexpr std::size_t OPERANDS = 1024;

void Select(const benchmark::State& state) {
  conio::SelectArithmetic(state.range(0) == 0 ? conio::Arithmetic::kHardware
                                              : conio::Arithmetic::kSoftware);
  if (state.range(0) == 1 && conio::SelectedArithmetic() != conio::Arithmetic::kSoftware) {
    std::abort();
  }
}

std::vector<float> Singles() {
  std::mt19937 random(87);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  std::vector<float> singles(OPERANDS);
  for (float& single : singles)
    single = value(random);
  return singles;
}

// Products of two Singles: the operands of the sums in a fit.
std::vector<Extended> Products() {
  const std::vector<float> singles = Singles();
  std::vector<Extended> products;
  for (std::size_t i = 0; i < OPERANDS; ++i) {
    products.push_back(Extended::FromSingle(singles[i]) *
                       Extended::FromSingle(singles[(i + 1) % OPERANDS]));
  }
  return products;
}

template <typename Operation>
void RunOperation(benchmark::State& state, Operation operation) {
  Select(state);
  const std::vector<Extended> products = Products();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(operation(products[i], products[(i + 7) % OPERANDS]));
    i = (i + 1) % OPERANDS;
  }
  state.counters["per_op"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  conio::SelectArithmetic(conio::Arithmetic::kHardware);
}

void BM_Add(benchmark::State& state) {
  RunOperation(state, [](Extended a, Extended b) { return a + b; });
}
void BM_Subtract(benchmark::State& state) {
  RunOperation(state, [](Extended a, Extended b) { return a - b; });
}
void BM_Multiply(benchmark::State& state) {
  RunOperation(state, [](Extended a, Extended b) { return a * b; });
}
void BM_Divide(benchmark::State& state) {
  RunOperation(state, [](Extended a, Extended b) { return a / b; });
}
void BM_Compare(benchmark::State& state) {
  RunOperation(state, [](Extended a, Extended b) { return a <= b; });
}
void BM_StoreSingle(benchmark::State& state) {
  RunOperation(state, [](Extended a, Extended) { return conio::StoreSingle(a, {0}); });
}
void BM_FromSingleTimesSinglePlus(benchmark::State& state) {
  // One fit step: x(i) * y(i) + sxy, stored.
  Select(state);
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
  state.counters["per_op"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  conio::SelectArithmetic(conio::Arithmetic::kHardware);
}

// The whole fit of 1000 points near y = 3 + 2.5x.
void BM_FitLine1000(benchmark::State& state) {
  Select(state);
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

BENCHMARK(BM_Add)->Arg(0)->Arg(1);
BENCHMARK(BM_Subtract)->Arg(0)->Arg(1);
BENCHMARK(BM_Multiply)->Arg(0)->Arg(1);
BENCHMARK(BM_Divide)->Arg(0)->Arg(1);
BENCHMARK(BM_Compare)->Arg(0)->Arg(1);
BENCHMARK(BM_StoreSingle)->Arg(0)->Arg(1);
BENCHMARK(BM_FromSingleTimesSinglePlus)->Arg(0)->Arg(1);
BENCHMARK(BM_FitLine1000)->Arg(0)->Arg(1);
