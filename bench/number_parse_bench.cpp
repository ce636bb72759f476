// The number field conversion against strtof and std::from_chars<float>, on
// the same one million strings of each family: typical data (four decimals,
// such as 123.4567) and random finite Singles over the whole range written
// with nine significant digits. The per_string counter is the time for one
// string.

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "conio/number/number_parse.h"

namespace {

constexpr std::size_t STRINGS = 1000000;

// The strings one after the other, each ended by a NUL for strtof.
struct Strings {
  std::string bytes;
  std::vector<std::string_view> views;
};

template <typename Write>
Strings MakeStrings(Write write) {
  std::mt19937 random(1000000);
  Strings strings;
  std::vector<std::size_t> starts;
  char text[64];
  while (starts.size() < STRINGS) {
    const int length = write(random, text, sizeof text);
    if (length <= 0) continue;
    starts.push_back(strings.bytes.size());
    strings.bytes.append(text, static_cast<std::size_t>(length)).push_back('\0');
  }
  for (const std::size_t start : starts)
    strings.views.emplace_back(strings.bytes.data() + start);
  return strings;
}

const Strings& Typical() {
  static const Strings strings =
      MakeStrings([](std::mt19937& random, char* text, std::size_t size) {
        const double value = std::uniform_real_distribution<double>(-10000.0, 10000.0)(random);
        return std::snprintf(text, size, "%.4f", value);
      });
  return strings;
}

const Strings& FullRange() {
  static const Strings strings =
      MakeStrings([](std::mt19937& random, char* text, std::size_t size) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(value)) return 0;
        return std::snprintf(text, size, "%.9g", static_cast<double>(value));
      });
  return strings;
}

const Strings& Family(const benchmark::State& state) {
  return state.range(0) == 0 ? Typical() : FullRange();
}

void CountStrings(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "typical" : "full range");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * STRINGS));
  // Seconds per string, shown with an SI prefix (23.4n is 23.4 ns).
  state.counters["per_string"] = benchmark::Counter(
      static_cast<double>(STRINGS),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ConvertNumberField(benchmark::State& state) {
  const Strings& strings = Family(state);
  for (auto _ : state) {
    for (const std::string_view text : strings.views) {
      benchmark::DoNotOptimize(
          conio::ConvertNumberField(text, 0, conio::NumberKind::kSingle, {0}).value);
    }
  }
  CountStrings(state);
}
BENCHMARK(BM_ConvertNumberField)->Arg(0)->Arg(1);

void BM_Strtof(benchmark::State& state) {
  const Strings& strings = Family(state);
  for (auto _ : state) {
    for (const std::string_view text : strings.views)
      benchmark::DoNotOptimize(std::strtof(text.data(), nullptr));
  }
  CountStrings(state);
}
BENCHMARK(BM_Strtof)->Arg(0)->Arg(1);

void BM_FromChars(benchmark::State& state) {
  const Strings& strings = Family(state);
  for (auto _ : state) {
    for (const std::string_view text : strings.views) {
      float value = 0;
      std::from_chars(text.data(), text.data() + text.size(), value);
      benchmark::DoNotOptimize(value);
    }
  }
  CountStrings(state);
}
BENCHMARK(BM_FromChars)->Arg(0)->Arg(1);

}  // namespace
