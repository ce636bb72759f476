// Number text against the library's seven-digit formatters, on the same
// random finite Singles spread over the whole range. The per_value counter
// is the time for one value.

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "conio/number/number_text.h"

namespace {

constexpr std::size_t VALUES = 4096;

// The list is built on the first call and then kept, so the three benchmarks format the same
// values. Each of them calls this before its timing loop, which keeps the drawing of the numbers
// out of the measured time.
const std::vector<float>& Values() {
  static const std::vector<float> values = [] {
    std::mt19937 random(4096);
    std::vector<float> result;
    while (result.size() < VALUES) {
      // Taking 32 random bits as a float spreads the values over the exponents rather than evenly
      // over an interval. Patterns with all exponent bits set, 1 in 256, are infinities or NaNs
      // and are dropped, so more than VALUES draws may be needed.
      const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      if (std::isfinite(value)) result.push_back(value);
    }
    return result;
  }();
  return values;
}

void CountValues(benchmark::State& state) {
  // One iteration formats the whole list, so 10 iterations count as 40960 items.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * VALUES));
  // Seconds per value, shown with an SI prefix (23.4n is 23.4 ns).
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(VALUES),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteNumberText(benchmark::State& state) {
  const std::vector<float>& values = Values();
  char out[conio::NUMBER_TEXT_MAX];
  for (auto _ : state) {
    for (const float value : values) {
      benchmark::DoNotOptimize(conio::WriteNumberText(value, out));
      benchmark::ClobberMemory();
    }
  }
  CountValues(state);
}
BENCHMARK(BM_WriteNumberText);

void BM_Snprintf(benchmark::State& state) {
  const std::vector<float>& values = Values();
  char out[32];
  for (auto _ : state) {
    for (const float value : values) {
      // One digit before the point and six after it make seven; the longest text, such as
      // -3.402823E+38, has 13 characters and a NUL.
      benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%.6E", static_cast<double>(value)));
      benchmark::ClobberMemory();
    }
  }
  CountValues(state);
}
BENCHMARK(BM_Snprintf);

void BM_ToChars(benchmark::State& state) {
  const std::vector<float>& values = Values();
  char out[32];
  for (auto _ : state) {
    for (const float value : values) {
      benchmark::DoNotOptimize(
          std::to_chars(out, out + sizeof out, value, std::chars_format::scientific, 6).ptr);
      benchmark::ClobberMemory();
    }
  }
  CountValues(state);
}
BENCHMARK(BM_ToChars);

}  // namespace
