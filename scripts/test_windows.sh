#!/usr/bin/env bash
# Cross-builds kavlorn.exe and its tests for Windows on x86-64 with Debian's
# mingw-w64, runs them under Wine in a fresh scratch prefix (build/wine):
# the unit tests, the redirected whole runs, every editing key written into
# the console by a driver of our own, the failed writes; then the console
# scenarios in Wine's console under tmux; makes the ZIP and checks what it
# holds. Installs the cross compiler and Wine when they are missing and
# fails when it cannot. Runs alone on a fresh clone as well as from
# test_all.sh. Wine runs only this project's own programs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
((jobs > 8)) && jobs=8

# shellcheck source=install_missing.sh
source scripts/install_missing.sh
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
need wine wine wine64
need /usr/src/googletest/CMakeLists.txt googletest
need tmux tmux
# script(1) gives the key driver a terminal, so Wine gives it a console.
need script bsdutils
need groff groff-base
install_missing test_windows.sh

# A prefix made afresh on every run, so the first run on a fresh clone is
# the run that is always tested.
export WINEPREFIX=$root/build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
echo "=== a fresh Wine prefix in build/wine"
mkdir -p "$root/build"
rm -rf "$WINEPREFIX"
booted=0
wineboot -i </dev/null >"$root/build/wineboot.log" 2>&1 && booted=1
# The server that made the prefix writes its registry as it ends, and must
# be gone before ours starts.
wineserver -w
if ((!booted)) || [[ ! -f $WINEPREFIX/system.reg ]]; then
  cat "$root/build/wineboot.log" >&2
  echo "test_windows.sh: Wine could not make its prefix in build/wine" >&2
  exit 1
fi
# One server and the prefix's own services for every run of the tests,
# started here: services started by a test would keep its output open, and
# ctest would wait for them. All are ended when the tests are done.
wineserver -p
trap 'wineserver -k || true' EXIT
if ! wineboot </dev/null >"$root/build/wineboot.log" 2>&1; then
  cat "$root/build/wineboot.log" >&2
  echo "test_windows.sh: Wine could not start the prefix's services" >&2
  exit 1
fi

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
cmake --preset windows -DKAVLORN_TESTS=ON -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null
cmake --build build/windows -j "$jobs"
ctest --test-dir build/windows --output-on-failure -j "$jobs"

echo "=== the Windows console (Wine in tmux)"
bash tests/windows/console_test.sh build/windows/kavlorn.exe

echo "=== the ZIP"
rm -f build/windows/kavlorn-*-win64.zip
(cd build/windows && cpack -G ZIP >/dev/null)
zip=$(ls build/windows/kavlorn-*-win64.zip)
unpacked=build/windows/zip-check
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$root/$zip")
zip_fail() { echo "FAIL: $zip: $*" >&2; exit 1; }
top=$(ls "$unpacked")
[[ $(ls "$unpacked/$top" | sort | tr '\n' ' ') == "README.txt kavlorn.exe kavlorn.txt " ]] ||
  zip_fail "holds $(ls "$unpacked/$top" | tr '\n' ' '), not kavlorn.exe, README.txt and kavlorn.txt"
# Text files for Windows end every line with CR LF: no LF without its CR.
for text in README.txt kavlorn.txt; do
  [[ $(tail -c 1 "$unpacked/$top/$text" | od -An -tx1) == " 0a" ]] &&
    ! grep -q -e $'[^\r]$' -e '^$' "$unpacked/$top/$text" || zip_fail "$text has a line not ended by CR LF"
done
grep -q 'kavlorn.txt' "$unpacked/$top/README.txt" || zip_fail "README.txt does not name the manual"
exe=$unpacked/$top/kavlorn.exe
# Stripped, the program is about 300 KB; with its symbols it is near 900 KB.
size=$(stat -c %s "$exe")
((size < 450000)) || zip_fail "kavlorn.exe is $size bytes: not stripped"
x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_' && zip_fail "kavlorn.exe holds debug sections"
# The manual's text with its lines joined (CR LF ends dropped), for phrases that wrap.
manual=$(tr -d '\r' <"$unpacked/$top/kavlorn.txt" | tr -s ' \n' '  ')
grep -q 'whose root is /' <<<"$manual" && zip_fail "the manual describes the POSIX drive"
for topic in 'the current directory of each drive' 'KYBD:' 'CON is the console' 'Ctrl-C, Ctrl-Break'; do
  grep -q -- "$topic" <<<"$manual" || zip_fail "the manual does not say '$topic'"
done
echo "$zip: kavlorn.exe ($size bytes, stripped), README.txt, kavlorn.txt (the Windows manual), CR LF"
echo "windows tests passed"
