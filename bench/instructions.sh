#!/usr/bin/env bash
# Instructions (callgrind) of kavlorn's runs, which the machine's load does not move:
#
#   bench/instructions.sh [KAVLORN...]
#
# For each program (default build/bench/kavlorn): a normal run (a file of two points), the two
# errors a user meets most (a name that is not found, and a file of one point, which ends in
# "Overflow"), each against the normal run; the read loop's instructions a point (the
# benchmark's 1000 points less its first 100, over 900); and a blank's, from the same file with
# 99 more blanks between each line's two numbers, or 100 more before its first. Several
# programs are measured side by side, so a build can be compared with another. Targets: an
# error run at most 1.1 times the normal run, at most 500 instructions a point and 6 a blank.
# Needs valgrind.

set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
if (($# == 0)); then set -- "$ROOT/build/bench/kavlorn"; fi
command -v valgrind >/dev/null || { echo "instructions.sh: needs valgrind" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kavlorn-instructions.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
bash "$HERE/make_points.sh" "$WORK/p1000.dat"
head -n 100 "$WORK/p1000.dat" >"$WORK/p100.dat"
printf '1 3\r\n2 5\r\n' >"$WORK/p2.dat"
printf '1 3\r\n' >"$WORK/p1.dat"
blanks=$(printf '%100s' '')
awk -v b="$blanks" '{ sub(/ /, b); print }' "$WORK/p1000.dat" >"$WORK/between.dat"
awk -v b="$blanks" '{ print b $0 }' "$WORK/p1000.dat" >"$WORK/before.dat"

count() { # count PROGRAM DATA-NAME: the instructions of one run reading that name
  (cd "$WORK" && printf '\r\n%s\r\n' "$2" |
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
}

verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print v <= t ? "met" : "MISSED" }'; }

for program in "$@"; do
  program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
  normal=$(count "$program" p2.dat)
  not_found=$(count "$program" nosuch.dat)
  overflow=$(count "$program" p1.dat)
  p100=$(count "$program" p100.dat)
  p1000=$(count "$program" p1000.dat)
  between=$(count "$program" between.dat)
  before=$(count "$program" before.dat)
  echo "$program"
  for run in "File not found:$not_found" "Overflow:$overflow"; do
    ratio=$(awk -v e="${run#*:}" -v n="$normal" 'BEGIN { printf "%.3f", e / n }')
    printf '  %-30s %9d instructions, %s x the normal run (%d); target <= 1.1: %s\n' \
      "${run%%:*}" "${run#*:}" "$ratio" "$normal" "$(verdict "$ratio" 1.1)"
  done
  point=$(awk -v a="$p1000" -v b="$p100" 'BEGIN { printf "%.1f", (a - b) / 900 }')
  printf '  %-30s %9s instructions; target <= 500: %s\n' "a point" "$point" "$(verdict "$point" 500)"
  for run in "between fields:$between:99000" "before a line:$before:100000"; do
    IFS=: read -r what total added <<<"$run"
    blank=$(awk -v t="$total" -v b="$p1000" -v n="$added" 'BEGIN { printf "%.2f", (t - b) / n }')
    printf '  a blank %-22s %5s instructions; target <= 6: %s\n' "$what" "$blank" "$(verdict "$blank" 6)"
  done
done
