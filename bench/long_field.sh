#!/usr/bin/env bash
# The cost of one long field in a data file: a run of digits of 1 KB, 1 MB and 1 GB, made on the
# fly by a generator (never stored on a disk), read as a disk file and, at 1 KB and 1 MB, as a
# device (a pipe). Per case and program: the median wall time of a run, the time per byte of
# the field, and the peak resident set. With a second kavlorn (for example a build of the commit
# before a change), the two run alternately, side by side, and must give the same output.
#
#   bench/long_field.sh [KAVLORN [OTHER_KAVLORN]]
#
# Default: build/bench/kavlorn (cmake --preset bench && cmake --build --preset bench).
# Environment: RUNS (default 11; the 1 GB case runs RUNS_1G times, default 3).
# Target: the first program's peak resident set below 2 MiB (2048 KiB) in every case.

set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
PROGRAMS=("${1:-$ROOT/build/bench/kavlorn}")
[[ -n ${2:-} ]] && PROGRAMS+=("$2")
RUNS=${RUNS:-11}
RUNS_1G=${RUNS_1G:-3}
RSS_TARGET_KIB=2048

for program in "${PROGRAMS[@]}"; do
  if [[ ! -x $program ]]; then
    echo "long_field.sh: $program is not an executable" >&2
    exit 2
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kavlorn-field.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
RUNNER=$WORK/run_on_data
CC=${CC:-cc}
"$CC" -O2 -static -o "$RUNNER" "$ROOT/tests/e2e/run_on_data.c"

# One run of PROGRAM on a field of BYTES digits; MODE file or pipe. Its output goes to
# $WORK/out.<index>, its report line to standard output.
run_once() { # run_once INDEX PROGRAM MODE BYTES
  local flag=()
  [[ $3 == pipe ]] && flag=(-p)
  { printf '0 '; head -c "$4" /dev/zero | tr '\0' 1; printf ' 7\r\n1 0\r\n'; } |
    "$RUNNER" "${flag[@]}" "$2" 2>&1 >"$WORK/out.$1"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

verdict=met
bench_case() { # bench_case LABEL MODE BYTES RUNS
  local label=$1 mode=$2 bytes=$3 runs=$4 r k p line
  : >"$WORK/times.0"
  : >"$WORK/times.1"
  : >"$WORK/rss.0"
  : >"$WORK/rss.1"
  for ((r = 0; r < runs; r++)); do
    for ((k = 0; k < ${#PROGRAMS[@]}; k++)); do
      # Odd rounds in the other order, so noise falls on both alike.
      p=$(((r % 2) ? ${#PROGRAMS[@]} - 1 - k : k))
      line=$(run_once "$p" "${PROGRAMS[p]}" "$mode" "$bytes")
      if [[ $line != *" status=0" ]]; then
        echo "long_field.sh: ${PROGRAMS[p]} on $label: $line" >&2
        exit 1
      fi
      line=${line#maxrss_kib=}
      echo "${line%% *}" >>"$WORK/rss.$p"
      line=${line#* wall_ns=}
      echo "${line%% *}" >>"$WORK/times.$p"
    done
  done
  if ((${#PROGRAMS[@]} == 2)) && ! cmp -s "$WORK/out.0" "$WORK/out.1"; then
    echo "long_field.sh: the two programs gave other output on $label" >&2
    exit 1
  fi
  for ((p = 0; p < ${#PROGRAMS[@]}; p++)); do
    local time rss
    time=$(median <"$WORK/times.$p")
    rss=$(sort -n "$WORK/rss.$p" | tail -1)
    ((p > 0 || rss < RSS_TARGET_KIB)) || verdict=MISSED
    awk -v label="$label" -v p="$p" -v t="$time" -v b="$bytes" -v rss="$rss" -v runs="$runs" \
      'BEGIN { printf "%-12s program %d  median %10.2f ms  %7.3f ns/byte  peak RSS %7d KiB  (%d runs)\n",
               label, p + 1, t / 1e6, t / b, rss, runs }'
  done
}

for ((p = 0; p < ${#PROGRAMS[@]}; p++)); do echo "program $((p + 1)): ${PROGRAMS[p]}"; done
KB=1024
MB=$((1024 * KB))
bench_case "1 KB disk" file $KB "$RUNS"
bench_case "1 KB device" pipe $KB "$RUNS"
bench_case "1 MB disk" file $MB "$RUNS"
bench_case "1 MB device" pipe $MB "$RUNS"
bench_case "1 GB disk" file $((1024 * MB)) "$RUNS_1G"
echo "program 1's peak resident set below $RSS_TARGET_KIB KiB in every case: $verdict"
