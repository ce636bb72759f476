#!/usr/bin/env bash
# Builds the test suite for Linux on aarch64, whose long double is not the
# 80-bit format (so the software arithmetic is the only one), and runs every
# test under qemu-aarch64 with the same expected bytes as on x86-64.
# Installs Debian's cross compiler and qemu-user when they are missing and
# fails when it cannot. Benchmarks, tools and fuzzers are not built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/aarch64
toolchain=$root/cmake/aarch64-linux-gnu.cmake
jobs=$(nproc)

# shellcheck source=install_missing.sh
source scripts/install_missing.sh
need aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
need qemu-aarch64 qemu-user
need /usr/src/googletest/CMakeLists.txt googletest
install_missing test_aarch64.sh

# -O2: at -O3, GCC 12 for aarch64 reports false -Wrestrict and
# -Wmismatched-new-delete warnings inside the standard library in the tests.
# No LTO (KAVLORN_STATIC off), which only slows the build; the toolchain
# links everything statically anyway.
settings=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG")

# GoogleTest from Debian's source package: the system library is built for
# the build machine only.
gtest=$build/googletest-install
if [[ ! -f $gtest/lib/cmake/GTest/GTestConfig.cmake ]]; then
  echo "=== googletest for aarch64"
  cmake -S /usr/src/googletest -B "$build/googletest" "${settings[@]}" -DBUILD_GMOCK=OFF \
    -DCMAKE_INSTALL_PREFIX="$gtest" >/dev/null
  cmake --build "$build/googletest" -j "$jobs"
  cmake --install "$build/googletest" >/dev/null
fi

echo "=== aarch64 (qemu-aarch64)"
# Warnings are fatal here too, as in every preset the tests use: a warning
# only this compiler gives must not pass unseen.
cmake -S . -B "$build/kavlorn" "${settings[@]}" -DKAVLORN_STATIC=OFF -DKAVLORN_BENCH=OFF \
  -DKAVLORN_TOOLS=OFF -DKAVLORN_WERROR=ON -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null
cmake --build "$build/kavlorn" -j "$jobs"

# ctest starts the test executables through the emulator the toolchain
# names, and the scripted tests are given launchers that do the same.
KAVLORN_EMULATED=qemu-aarch64 ctest --test-dir "$build/kavlorn" --output-on-failure -j "$jobs"
echo "aarch64 tests passed"
