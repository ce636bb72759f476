#!/usr/bin/env bash
# The runtime's layers use each other downward only, and only the hosts
# (POSIX, Windows, the web page) include the system's headers. Each folder lists the folders its files may
# include from; a file of the program's own logic may use every layer but the
# host's implementation, which only main.cpp picks.
#
#   layers_test.sh SOURCE_DIR
set -u
cd "${1:?usage: layers_test.sh SOURCE_DIR}" || exit 1

declare -A allowed=(
  [conio/base]="base"
  [conio/number]="base number"
  [conio/host]="base host"
  [conio/data]="base number host data"
  [conio/console]="base number host console"
  [conio/program]="base number host data console program"
  [conio/terminal]="base host terminal"
  [conio/posix]="base host terminal posix"
  [conio/windows]="base host terminal windows"
  [conio/web]="base host terminal web"
  [fit]="base number host data console program"
)
SYSTEM_HEADERS='<(unistd|fcntl|poll|termios|signal|dirent|windows|io|emscripten|sys/[a-z_]+|emscripten/[a-z_]+)\.h>'

failures=0
complain() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for folder in "${!allowed[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [[ -e $file ]] || continue
    while read -r used; do
      [[ " ${allowed[$folder]} " == *" $used "* ]] && continue
      [[ $file == fit/main.cpp && $used == posix ]] && continue
      [[ $file == fit/main_windows.cpp && $used == windows ]] && continue
      [[ $file == fit/main_web.cpp && $used == web ]] && continue
      complain "$file includes from conio/$used"
    done < <(sed -n 's|^#include "conio/\([a-z]*\)/.*|\1|p' "$file")
    if [[ $folder != conio/posix && $folder != conio/windows && $folder != conio/web ]] &&
      grep -Eq "^#include $SYSTEM_HEADERS" "$file"; then
      complain "$file includes a system header; only conio/posix, conio/windows and conio/web talk to the system"
    fi
  done
done
for file in conio/*.h conio/*.cpp; do
  [[ -e $file ]] && complain "$file stands outside the layers' folders"
done

((failures == 0)) || exit 1
echo "the layers use each other downward only"
