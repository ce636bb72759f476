// The software extended arithmetic against the x87 unit on many random
// cases of every operation (the unit test runs a few hundred thousand).
// One thread: the arithmetic is a process-wide choice.
//
//   extended_differential [CASES_PER_OPERATION [SEED]]
//
// Prints the first mismatches and a count per operation; exits nonzero on
// any mismatch.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "conio/number/extended.h"
#include "tests/support/extended_differential.h"

namespace {

constexpr long long PRINTED_MAX = 20;

}  // namespace

int main(int argc, char** argv) {
  if (!conio::HARDWARE_EXTENDED_EXISTS) {
    std::printf("no hardware extended format on this host: nothing to compare\n");
    return 2;
  }
  const long long cases = argc > 1 ? std::atoll(argv[1]) : 5000000;
  const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  std::mt19937_64 random(seed);
  const auto start = std::chrono::steady_clock::now();
  long long total_mismatches = 0;
  for (const auto operation : kavlorn_test::EXTENDED_OPERATIONS) {
    long long mismatches = 0;
    for (long long i = 0; i < cases; ++i) {
      const std::string mismatch = kavlorn_test::DifferentialCase(operation, random);
      if (mismatch.empty()) continue;
      if (++total_mismatches <= PRINTED_MAX) std::printf("MISMATCH %s\n", mismatch.c_str());
      ++mismatches;
    }
    std::printf("%-10.*s %lld cases, %lld mismatches\n",
                static_cast<int>(kavlorn_test::OperationName(operation).size()),
                kavlorn_test::OperationName(operation).data(), cases, mismatches);
    std::fflush(stdout);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld cases in all, %lld mismatches, %.1f s\n",
              cases * static_cast<long long>(kavlorn_test::EXTENDED_OPERATIONS.size()),
              total_mismatches, seconds);
  return total_mismatches == 0 ? 0 : 1;
}
