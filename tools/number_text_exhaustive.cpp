// Checks the number text of every one of the 2^32 bit patterns of a Single
// against the exact reference, in parallel. Prints the first mismatches and
// a summary; exits nonzero on any mismatch.

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conio/number/number_text.h"
#include "tests/support/exact_number_text.h"

namespace {

constexpr std::uint64_t PATTERNS = std::uint64_t{1} << 32;
// PATTERNS must be a multiple of this, as CheckBlocks tests only a block's start against the end;
// here there are 65536 blocks.
constexpr std::uint64_t BLOCK = std::uint64_t{1} << 16;
constexpr std::uint64_t PRINTED_MAX = 50;

// What the workers have in common: the next pattern to hand out, the mismatch count, and a lock
// that keeps printed lines whole.
struct Shared {
  std::atomic<std::uint64_t> next_block{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex print_mutex;
};

void Report(Shared& shared, std::uint32_t bits, const std::string& got,
            const std::string& expected) {
  // fetch_add gives the count before the addition, so each mismatch gets its own number: the 50th
  // is printed, the 51st only counted, without waiting for the lock.
  const std::uint64_t count = shared.mismatches.fetch_add(1) + 1;
  if (count > PRINTED_MAX) return;
  const std::lock_guard<std::mutex> lock(shared.print_mutex);
  std::printf("0x%08X got \"%s\" expected \"%s\"\n", static_cast<unsigned>(bits), got.c_str(),
              expected.c_str());
}

void CheckBlocks(Shared& shared) {
  for (;;) {
    // Each call claims a block no other thread gets: 0, then 65536, and so on. Threads that finish
    // early simply claim more.
    const std::uint64_t first = shared.next_block.fetch_add(BLOCK);
    if (first >= PATTERNS) return;
    // The counter has 64 bits because the last block ends at 2^32, which 32 bits would wrap to 0.
    for (std::uint64_t pattern = first; pattern < first + BLOCK; ++pattern) {
      const auto bits = static_cast<std::uint32_t>(pattern);
      char out[conio::NUMBER_TEXT_MAX];
      const std::size_t length = conio::WriteNumberText(std::bit_cast<float>(bits), out);
      const std::string expected = kavlorn_test::ExactNumberText(bits);
      // Tested before the text is built, since a string of that length would read past the end of
      // out.
      if (length > conio::NUMBER_TEXT_MAX) {
        Report(shared, bits, "(length " + std::to_string(length) + ")", expected);
      } else if (std::string(out, length) != expected) {
        Report(shared, bits, std::string(out, length), expected);
      }
    }
  }
}

}  // namespace

int main() {
  // hardware_concurrency may return 0 when the number is unknown, and one worker is still needed.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const auto start = std::chrono::steady_clock::now();

  Shared shared;
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i)
    workers.emplace_back(CheckBlocks, std::ref(shared));
  // The workers use shared, which lives on this stack, and the total is final only after all have
  // ended.
  for (std::thread& worker : workers)
    worker.join();

  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const std::uint64_t mismatches = shared.mismatches.load();
  std::printf("checked %llu bit patterns on %u threads: %llu mismatches",
              static_cast<unsigned long long>(PATTERNS), threads,
              static_cast<unsigned long long>(mismatches));
  if (mismatches > PRINTED_MAX) {
    std::printf(" (first %llu printed)", static_cast<unsigned long long>(PRINTED_MAX));
  }
  std::printf(", %.1f s\n", elapsed.count());
  return mismatches == 0 ? 0 : 1;
}
