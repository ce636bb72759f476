#!/usr/bin/env bash
# Runs the developers' inner loop (the dev workflow) as they run it, builds
# kavlorn with g++ and clang++ and under AddressSanitizer and UBSan, runs
# every test in each build, builds the benchmarks, checks the
# formatting and runs the static checks, installs the program and its package into a scratch root, and
# runs the suites built for Windows under Wine, for aarch64 under qemu, and as WebAssembly under node
# and in headless Chromium. Installs what it needs on a
# Debian machine when it can.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=install_missing.sh
source scripts/install_missing.sh
need cmake cmake
need make make
need g++ g++
need clang++ clang
# The formatting and the static checks are pinned to one version: another
# version formats some lines differently and knows other checks.
need clang-format-14 clang-format-14
need clang-tidy-14 clang-tidy-14
need tmux tmux
# The terminal test types characters beyond ASCII in this UTF-8 locale.
need /usr/lib/locale/C.utf8 libc-bin
# The resize cases in xterm on a virtual display.
need xterm xterm
need Xvfb xvfb
need xdotool xdotool
# The editing keys as st and urxvt send them, pressed in those terminals.
need st stterm
need urxvt rxvt-unicode
need strace strace
need perl perl-base
need /usr/include/gtest/gtest.h libgtest-dev
need /usr/include/benchmark/benchmark.h libbenchmark-dev
need /usr/lib/x86_64-linux-gnu/libc.a libc6-dev
need groff groff-base
need python3 python3
# The fuzzers of the clang build link clang's libFuzzer runtime.
need "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" libclang-rt-dev
need dpkg-deb dpkg
# The package stage holds the package to lintian's checks.
need lintian lintian
install_missing test_all.sh

# The presets fix no job count, so that the build and the tests follow the
# machine through these two variables; a caller's own values are kept.
jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

# The inner loop of CONTRIBUTING.md exactly as a developer runs it, so that a
# warning only its build shows (no LTO, -O2) cannot break it unseen.
echo "=== dev (cmake --workflow --preset dev)"
cmake --workflow --preset dev

for preset in release clang sanitize; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j "$jobs"
  ctest --test-dir "build/$preset" --output-on-failure -j "$jobs"
done

echo "=== benchmarks and tools (built, not run), and the generated tables"
cmake --preset bench >/dev/null
cmake --build build/bench -j "$jobs"
ctest --test-dir build/bench -L tables --output-on-failure

echo "=== formatting"
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format-14 --dry-run --Werror

echo "=== static checks (.clang-tidy) of the program's code"
if ! run-clang-tidy-14 -p build/clang -quiet -j "$jobs" "$PWD/(conio|fit)/.*\.cpp\$" \
  >build/clang/tidy.log 2>&1; then
  cat build/clang/tidy.log
  exit 1
fi

echo "=== installed as a command"
bash scripts/test_package.sh

echo "=== windows"
bash scripts/test_windows.sh

echo "=== aarch64"
bash scripts/test_aarch64.sh

echo "=== web"
bash scripts/test_web.sh

echo "all tests passed"
