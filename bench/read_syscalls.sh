#!/usr/bin/env bash
# The read system calls of a whole kavlorn run over a 1000-pair data file, counted with strace,
# and then the run's time against the static program that does nothing (whole_process.sh).
#
#   bench/read_syscalls.sh [KAVLORN [DO_NOTHING]]
#
# Defaults: build/bench/kavlorn and build/bench/bench/do_nothing (cmake --preset bench &&
# cmake --build --preset bench). Needs strace (apt-get install strace). Environment: RUNS for
# the timing (default 300). Target: the data file is read one 512-byte block per read, and at
# most one more read finds its end; standard input, the typed answers, is read a byte at a time.

set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
KAVLORN=${1:-$ROOT/build/bench/kavlorn}
DO_NOTHING=${2:-$ROOT/build/bench/bench/do_nothing}
BLOCK=512

if ! command -v strace >/dev/null; then
  echo "read_syscalls.sh: strace is not installed (apt-get install strace)" >&2
  exit 2
fi
if [[ ! -x $KAVLORN ]]; then
  echo "read_syscalls.sh: $KAVLORN is not an executable; build with" >&2
  echo "  cmake --preset bench && cmake --build --preset bench" >&2
  exit 2
fi
KAVLORN=$(cd "$(dirname "$KAVLORN")" && pwd)/$(basename "$KAVLORN")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kavlorn-reads.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
bash "$HERE/make_points.sh" "$WORK/points.dat"
printf '\r\npoints.dat\r\n' >"$WORK/answers.txt"
BYTES=$(wc -c <"$WORK/points.dat")
BLOCKS=$(((BYTES + BLOCK - 1) / BLOCK))

# Every read and open, to tell the data file's reads from standard input's.
(cd "$WORK" && strace -qq -e trace=openat,read -o "$WORK/trace" "$KAVLORN" \
  <"$WORK/answers.txt" >"$WORK/output")
if ! tr -d '\r' <"$WORK/output" | grep -qx 'Number of points read =  1000 '; then
  echo "read_syscalls.sh: kavlorn did not read the 1000 points:" >&2
  cat "$WORK/output" >&2
  exit 1
fi
DATA_FD=$(sed -n 's|^openat(.*/points\.dat", .*) = \([0-9]*\)$|\1|p' "$WORK/trace")
count() { grep -c "$1" "$WORK/trace" || true; }
DATA_READS=$(count "^read($DATA_FD, ")
FULL_BLOCK_READS=$(count "^read($DATA_FD, .*, $BLOCK) = ")
STDIN_READS=$(count '^read(0, ')
ALL_READS=$(count '^read(')

# The same run summarised by strace -c: every system call, reads among them.
(cd "$WORK" && strace -qq -c -o "$WORK/summary" "$KAVLORN" <"$WORK/answers.txt" >/dev/null)

echo "kavlorn:   $KAVLORN"
echo "data:      1000 pairs, $BYTES bytes = $BLOCKS blocks of $BLOCK"
echo "reads of the data file:   $DATA_READS ($FULL_BLOCK_READS of them asking for $BLOCK bytes)"
echo "reads of standard input:  $STDIN_READS (the answers, $(wc -c <"$WORK/answers.txt") bytes)"
echo "reads in all:             $ALL_READS"
echo "strace -c, the whole run:"
sed 's/^/  /' "$WORK/summary"
if ((DATA_READS <= BLOCKS + 1 && FULL_BLOCK_READS == DATA_READS)); then
  verdict=met
else
  verdict=MISSED
fi
echo "one read per $BLOCK-byte block (at most $((BLOCKS + 1))): $verdict"
echo
bash "$HERE/whole_process.sh" "$KAVLORN" "$DO_NOTHING"
