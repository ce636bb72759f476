#!/usr/bin/env bash
# Whole-process cost of kavlorn on a 1000-pair data file, against a static program that does
# nothing (the floor: process creation, exec and exit, which no program can avoid).
#
#   bench/whole_process.sh [KAVLORN [DO_NOTHING]]
#
# Defaults: build/bench/kavlorn and build/bench/bench/do_nothing (cmake --preset bench &&
# cmake --build --preset bench). Environment: RUNS (default 300 runs of each program); WITH_NO87=1
# also times kavlorn with the environment entry NO87 (the arithmetic in software), side by side
# with the others, against kavlorn without it: target at most 1.1 times. When
# build/bench/bench/host_floor exists (or HOST_FLOOR names it), it is timed too: the same system
# calls as kavlorn's run with no work between them, the part of the time that the conventions
# alone cost. FASTFIT names the source of a minimal C program that reads the same file with the
# same reads and gives the same bytes (default ../shared/perf/fastfit.c beside the checkout, a
# measuring device kept outside the repository): when it is there it is built and timed too,
# target kavlorn at most 1.05 times it; when it is not, that comparison is skipped.
#
# kavlorn reads its answers from a file (Enter for "read from a file", then the data file's
# name, each ended by CR LF) and writes to /dev/null. bench/spawn_timer.c, compiled here, runs
# the programs side by side, in a fresh random order each round, so machine noise falls on all
# of them alike, and reports the median wall time of each and the peak resident set. Targets:
# kavlorn's median at most 1.2 times the floor's, and its peak resident set at most 1.5 MiB
# (1536 KiB).

set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
KAVLORN=${1:-$ROOT/build/bench/kavlorn}
DO_NOTHING=${2:-$ROOT/build/bench/bench/do_nothing}
HOST_FLOOR=${HOST_FLOOR:-$ROOT/build/bench/bench/host_floor}
FASTFIT_SOURCE=${FASTFIT:-$ROOT/../shared/perf/fastfit.c}
RUNS=${RUNS:-300}
TIME_RATIO_TARGET=1.2
FASTFIT_RATIO_TARGET=1.05
NO87_RATIO_TARGET=1.1
RSS_TARGET_KIB=1536

for program in "$KAVLORN" "$DO_NOTHING"; do
  if [[ ! -x $program ]]; then
    echo "whole_process.sh: $program is not an executable; build with" >&2
    echo "  cmake --preset bench && cmake --build --preset bench" >&2
    exit 2
  fi
done
KAVLORN=$(cd "$(dirname "$KAVLORN")" && pwd)/$(basename "$KAVLORN")
DO_NOTHING=$(cd "$(dirname "$DO_NOTHING")" && pwd)/$(basename "$DO_NOTHING")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kavlorn-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# Every program is timed as a copy made here: a file as the linker wrote it starts tens of
# microseconds slower than a copy of it (RESULTS.md), and fastfit is written now while the
# others were built before.
mkdir "$WORK/timed"
timed_copy() { # timed_copy PROGRAM NAME: prints the copy's path
  cp "$1" "$WORK/timed/$2" && echo "$WORK/timed/$2"
}
echo "kavlorn:    $KAVLORN"
echo "do_nothing: $DO_NOTHING"
KAVLORN=$(timed_copy "$KAVLORN" kavlorn)
DO_NOTHING=$(timed_copy "$DO_NOTHING" do_nothing)

DATA=$WORK/points.dat
bash "$HERE/make_points.sh" "$DATA"

# The name is typed as a user would, relative to the directory kavlorn runs in: a temporary
# directory's own name need not be a valid data-file name.
ANSWERS=$WORK/answers.txt
printf '\r\npoints.dat\r\n' >"$ANSWERS"
cd "$WORK"

# The run must be the one we mean to time: all 1000 points read and a fit reported.
OUTPUT=$("$KAVLORN" <"$ANSWERS" | tr -d '\r')
if ! grep -qx 'Number of points read =  1000 ' <<<"$OUTPUT" || ! grep -q '^slope = ' <<<"$OUTPUT"; then
  echo "whole_process.sh: kavlorn did not read the 1000 points:" >&2
  echo "$OUTPUT" >&2
  exit 1
fi

TIMER=$WORK/spawn_timer
CC=${CC:-cc}
"$CC" -O2 -static -o "$TIMER" "$HERE/spawn_timer.c" 2>/dev/null ||
  "$CC" -O2 -o "$TIMER" "$HERE/spawn_timer.c"

SOFTWARE=()
if [[ ${WITH_NO87:-} == 1 ]]; then
  SOFTWARE=("NO87=x@$KAVLORN")
  if [[ $(env -i NO87=x "$KAVLORN" <"$ANSWERS" | tr -d '\r') != "x"$'\n'"$OUTPUT" ]]; then
    echo "whole_process.sh: kavlorn with NO87 gave other output" >&2
    exit 1
  fi
fi

# The minimal program, built as its source says, and only if it gives kavlorn's bytes.
FASTFIT=()
if [[ -f $FASTFIT_SOURCE ]]; then
  "$CC" -O2 -static -ffp-contract=off -o "$WORK/fastfit" "$FASTFIT_SOURCE"
  if ! cmp -s <("$KAVLORN" <"$ANSWERS") <("$WORK/fastfit" <"$ANSWERS"); then
    echo "whole_process.sh: fastfit gave other output than kavlorn" >&2
    exit 1
  fi
  FASTFIT=("$(timed_copy "$WORK/fastfit" fastfit)")
else
  echo "fastfit:    $FASTFIT_SOURCE is not there; skipped"
fi

echo "data:       1000 pairs, $(wc -c <"$DATA") bytes; $RUNS runs of each, in random order"
FLOOR=()
if [[ -x $HOST_FLOOR ]]; then
  FLOOR=("$(timed_copy "$HOST_FLOOR" host_floor)")
fi
RESULTS=$("$TIMER" "$RUNS" "$ANSWERS" "$KAVLORN" "${SOFTWARE[@]}" "${FASTFIT[@]}" "${FLOOR[@]}" \
  "$DO_NOTHING")

field() { # field PROGRAM NAME
  awk -v program="$1" -v name="$2" '$1 == program {
    for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == name) print kv[2] }
  }' <<<"$RESULTS"
}

report() { # report LABEL PROGRAM
  printf '%-10s median %8.1f us  (p10 %8.1f, p90 %8.1f, min %8.1f)  peak RSS %5d KiB\n' "$1" \
    "$(awk -v t="$(field "$2" median_ns)" 'BEGIN { print t / 1000 }')" \
    "$(awk -v t="$(field "$2" p10_ns)" 'BEGIN { print t / 1000 }')" \
    "$(awk -v t="$(field "$2" p90_ns)" 'BEGIN { print t / 1000 }')" \
    "$(awk -v t="$(field "$2" min_ns)" 'BEGIN { print t / 1000 }')" \
    "$(field "$2" maxrss_kib)"
}

report kavlorn "$KAVLORN"
((${#SOFTWARE[@]})) && report "NO87" "${SOFTWARE[0]}"
((${#FASTFIT[@]})) && report fastfit "${FASTFIT[0]}"
((${#FLOOR[@]})) && report host_floor "${FLOOR[0]}"
report do_nothing "$DO_NOTHING"

awk -v k="$(field "$KAVLORN" median_ns)" -v d="$(field "$DO_NOTHING" median_ns)" \
  -v km="$(field "$KAVLORN" min_ns)" -v dm="$(field "$DO_NOTHING" min_ns)" \
  -v target="$TIME_RATIO_TARGET" 'BEGIN {
  ratio = k / d
  printf "time ratio kavlorn/do_nothing: %.3f (medians; %.3f from the minima); target <= %s: %s\n",
         ratio, km / dm, target, ratio <= target ? "met" : "MISSED"
}'
if ((${#FASTFIT[@]})); then
  awk -v k="$(field "$KAVLORN" median_ns)" -v f="$(field "${FASTFIT[0]}" median_ns)" \
    -v km="$(field "$KAVLORN" min_ns)" -v fm="$(field "${FASTFIT[0]}" min_ns)" \
    -v target="$FASTFIT_RATIO_TARGET" 'BEGIN {
    ratio = k / f
    printf "time ratio kavlorn/fastfit: %.3f (medians; %.3f from the minima); target <= %s: %s\n",
           ratio, km / fm, target, ratio <= target ? "met" : "MISSED"
  }'
fi
if ((${#FLOOR[@]})); then
  awk -v f="$(field "${FLOOR[0]}" median_ns)" -v d="$(field "$DO_NOTHING" median_ns)" 'BEGIN {
    printf "time ratio host_floor/do_nothing: %.3f (the system calls alone)\n", f / d
  }'
fi
RSS=$(field "$KAVLORN" maxrss_kib)
if ((RSS <= RSS_TARGET_KIB)); then verdict=met; else verdict=MISSED; fi
echo "kavlorn peak RSS: $RSS KiB; target <= $RSS_TARGET_KIB KiB: $verdict"
if ((${#SOFTWARE[@]})); then
  awk -v s="$(field "${SOFTWARE[0]}" median_ns)" -v h="$(field "$KAVLORN" median_ns)" \
    -v sm="$(field "${SOFTWARE[0]}" min_ns)" -v hm="$(field "$KAVLORN" min_ns)" \
    -v target="$NO87_RATIO_TARGET" 'BEGIN {
    ratio = s / h
    printf "time ratio NO87/kavlorn: %.3f (medians; %.3f from the minima); target <= %s: %s\n",
           ratio, sm / hm, target, ratio <= target ? "met" : "MISSED"
  }'
fi
