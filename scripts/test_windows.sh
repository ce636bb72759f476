#!/usr/bin/env bash
# Cross-builds kavlorn.exe and its unit tests for Windows on x86-64 with
# Debian's mingw-w64, runs them and the redirected whole runs under Wine in
# a scratch prefix (build/wine), then the console scenarios in Wine's
# console under tmux, and makes the ZIP. Installs the cross compiler and
# Wine when they are missing and fails when it cannot. Wine runs only this
# project's own programs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
((jobs > 8)) && jobs=8

packages=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || packages+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || packages+=(wine wine64)
[[ -f /usr/src/googletest/CMakeLists.txt ]] || packages+=(googletest)
command -v tmux >/dev/null || packages+=(tmux)
command -v groff >/dev/null || packages+=(groff-base)
if ((${#packages[@]})); then
  echo "installing: ${packages[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  if ! { $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${packages[@]}"; }; then
    echo "test_windows.sh: could not install ${packages[*]}: the Windows tests did not run" >&2
    exit 1
  fi
fi

export WINEPREFIX=$root/build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "=== a Wine prefix in build/wine"
  wineboot -i >/dev/null 2>&1 || true
  # The server that made the prefix must be gone before ours starts.
  wineserver -w
fi
# One server and the prefix's own services for every run of the tests,
# started here: services started by a test would keep its output open, and
# ctest would wait for them. All are ended when the tests are done.
wineserver -p
trap 'wineserver -k || true' EXIT
wineboot </dev/null >/dev/null 2>&1 || true

# GoogleTest from Debian's source package, built for Windows.
gtest=$root/build/windows-googletest
if [[ ! -f $gtest/lib/cmake/GTest/GTestConfig.cmake ]]; then
  echo "=== googletest for Windows"
  cmake -S /usr/src/googletest -B "$root/build/windows-googletest-build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest" >/dev/null
  cmake --build "$root/build/windows-googletest-build" -j "$jobs"
  cmake --install "$root/build/windows-googletest-build" >/dev/null
fi

echo "=== windows (Wine)"
cmake --preset windows >/dev/null
cmake --build build/windows -j "$jobs"
ctest --test-dir build/windows --output-on-failure -j "$jobs"

echo "=== the Windows console (Wine in tmux)"
bash tests/windows/console_test.sh build/windows/kavlorn.exe

echo "=== the ZIP"
(cd build/windows && cpack -G ZIP >/dev/null)
zip=$(ls build/windows/kavlorn-*-win64.zip)
listing=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
for part in kavlorn.exe README.md kavlorn.txt; do
  grep -q "/$part\$" <<<"$listing" || { echo "FAIL: $zip holds no $part" >&2; exit 1; }
done
echo "$zip: kavlorn.exe, README.md, kavlorn.txt"
echo "windows tests passed"
