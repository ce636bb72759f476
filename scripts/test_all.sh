#!/usr/bin/env bash
# Builds kavlorn with g++ and clang++ and under AddressSanitizer and UBSan,
# runs every test in each build, builds the benchmarks, checks the
# formatting, installs the program and its package into a scratch root, and
# runs the suite built for aarch64 under qemu. Installs what it needs on a
# Debian machine when it can.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=()
need() {  # need COMMAND-OR-FILE PACKAGE
  if [[ $1 == /* ]]; then [[ -e $1 ]] || packages+=("$2"); else command -v "$1" >/dev/null || packages+=("$2"); fi
}
need cmake cmake
need g++ g++
need clang++ clang
need clang-format clang-format
need tmux tmux
need strace strace
need perl perl-base
need /usr/include/gtest/gtest.h libgtest-dev
need /usr/include/benchmark/benchmark.h libbenchmark-dev
need /usr/lib/x86_64-linux-gnu/libc.a libc6-dev
need groff groff-base
# The fuzzers of the clang build link clang's libFuzzer runtime.
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
  packages+=(libclang-rt-dev)
need dpkg-deb dpkg
if ((${#packages[@]})); then
  echo "installing: ${packages[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${packages[@]}"
fi

jobs=$(nproc)
for preset in release clang sanitize; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j "$jobs"
  ctest --test-dir "build/$preset" --output-on-failure -j "$jobs"
done

echo "=== benchmarks and tools (built, not run)"
cmake --preset bench >/dev/null
cmake --build build/bench -j "$jobs"

echo "=== formatting"
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror

echo "=== installed as a command"
bash scripts/test_package.sh

echo "=== aarch64"
bash scripts/test_aarch64.sh

echo "all tests passed"
