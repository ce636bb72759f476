#!/usr/bin/env bash
# kavlorn with standard input and output redirected, one system call failed at a time by strace's
# tampering (the call is skipped and the error or the count given is returned), compared with
# what the user must get: the bytes of standard output, standard error and the exit status.
# Then the same faults from the kernel itself: a full device, a closed pipe, a file size limit,
# a standard input left non-blocking by its parent.
#
#   stream_faults.sh KAVLORN_BINARY
#
# Exit status: 0 all rows passed, 1 a row failed, 77 skipped (no strace, or no tracing here).
set -u
kavlorn=$(realpath "${1:?usage: stream_faults.sh KAVLORN_BINARY}")
here=$(dirname "$0")
# shellcheck source=fault_lib.sh
source "$here/fault_lib.sh"

if ! command -v strace >/dev/null || ! strace_injects; then
  echo "SKIP: strace is missing or cannot trace here"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# A run that loops is stopped, and one that writes without end fills no disk: every file here
# stays under 4 MiB.
ulimit -f 4096
limited() { timeout -k 1 10 "$@"; }

# The runs. blocks.dat spans three 512-byte blocks: the first ends inside a y, the second inside
# an x, so its block reads happen at the first end-of-file test, in the read of a y, in the read
# of an x and at the last end-of-file test.
printf '\r\nline.dat\r\n' >file.in
printf '0 1\r\n1 3\r\n2 5\r\n3 7\r\n' >line.dat
printf 'n\r\n1\r\n3\r\n\r\n2\r\n5\r\nn\r\n' >keyboard.in
printf '\r\nblocks.dat\r\n' >blocks.in
{
  for ((i = 0; i < 101; i++)); do printf '1 3\r\n'; done
  printf '    2 5\r\n'
  for ((i = 0; i < 101; i++)); do printf '1 3\r\n'; done
  printf '    15 7\r\n'
} >blocks.dat
if [[ $(head -c 512 blocks.dat | tail -c 3) != "2 5" || $(head -c 1024 blocks.dat | tail -c 1) != 1 ]]
then
  echo "FAIL: blocks.dat does not split where its rows expect"
  exit 1
fi

# Each run once without faults: its bytes and the table of its calls.
for run in file keyboard blocks; do
  limited strace -f -o "$run.trace" -e trace=read,write,openat,close,ioctl,poll \
    "$kavlorn" <"$run.in" >"$run.clean" 2>"$run.clean_err" ||
    {
      echo "FAIL: the clean $run run failed"
      exit 1
    }
  call_table "$run.trace" >"$run.calls"
done

# One row per (run, call, selector, fault); it stands for every call that the selector picks
# in the clean run. In a fault, LEN-1 is one byte less than the call's clean result. (The ioctl
# calls of these runs are the terminal tests, which say "no terminal" after EINTR as after the
# ENOTTY they would give; the terminal runs are where their retry shows.)
#
#   same           the clean run's output; status 0, nothing on standard error
#   skipped        a short write: strace skips the write and claims the count given, so that many
#                  bytes at the call's place never arrive, and the rest of the clean output
#                  follows them, once and in order
#   lost [TEXT]    the write's bytes are lost and the dialogue goes on; with TEXT, standard error
#                  says "kavlorn: standard output: TEXT" and the status is 1, else it stays silent
#                  with status 0
#   report AT TEXT the clean output up to the point count, then the report of the run-time error
#                  TEXT at address 1E6B:AT; status 0
rows() {
  cat <<'EOF'
file      read    any     error=EINTR     same
file      write   any     error=EINTR     same
file      openat  any     error=EINTR     same
file      close   any     error=EINTR     same
file      ioctl   any     error=EINTR     same
keyboard  read    any     error=EINTR     same
keyboard  write   any     error=EINTR     same
keyboard  ioctl   any     error=EINTR     same
file      read    fd0     error=EAGAIN    same
keyboard  read    fd0     error=EAGAIN    same
file      write   any     retval=1        skipped
file      write   any     retval=LEN-1    skipped
keyboard  write   any     retval=1        skipped
keyboard  write   any     retval=LEN-1    skipped
keyboard  write   any     retval=0        lost No space left on device
file      write   any     error=ENOSPC    lost No space left on device
keyboard  write   any     error=ENOSPC    lost No space left on device
keyboard  write   any     error=EIO       lost Input/output error
keyboard  write   any     error=EFBIG     lost File too large
file      write   any     error=EDQUOT    lost Disk quota exceeded
file      write   any     error=EPIPE     lost
keyboard  write   any     error=EPIPE     lost
blocks    read    data#1  error=EIO       report 01C0 Device I/O error
blocks    read    data#2  error=EIO       report 0206 Device I/O error
blocks    read    data#3  error=EIO       report 01F1 Device I/O error
blocks    read    data#4  error=EIO       report 01C0 Device I/O error
file      close   data    error=EIO       report 0239 Device I/O error
file      openat  data    error=EMFILE    report 01A6 File not found
file      openat  data    error=ENFILE    report 01A6 File not found
file      openat  data    error=ENOMEM    report 01A6 File not found
file      openat  data    error=EACCES    report 01A6 Path/File access error
EOF
}

# without FILE FROM COUNT: FILE less COUNT bytes from byte FROM (counted from 0).
without() {
  head -c "$2" "$1"
  tail -c +$(($2 + $3 + 1)) "$1"
}

# expect_output RUN EXPECT RESULT OFFSET SKIPPED: writes want.out, want.err and want.status.
expect_output() {
  local run=$1 expect=$2 result=$3 offset=$4 skipped=$5 kind text
  read -r kind text <<<"$expect"
  : >want.err
  echo 0 >want.status
  case $kind in
    same) cp "../$run.clean" want.out ;;
    skipped) without "../$run.clean" "$offset" "$skipped" >want.out ;;
    lost)
      without "../$run.clean" "$offset" "$result" >want.out
      if [[ -n $text ]]; then
        echo "kavlorn: standard output: $text" >want.err
        echo 1 >want.status
      fi
      ;;
    report)
      local at=${text%% *} message=${text#* } clean
      clean=$(<"../$run.clean")
      printf '%s\r\n%s in module KAVLORN  at address 1E6B:%s\r\n' \
        "${clean%%Number of points read*}" "$message" "$at" >want.out
      ;;
    *) echo "unknown expectation '$kind'" >want.err ;;
  esac
}

# run_row ID RUN CALL ORDINAL FAULT EXPECT RESULT OFFSET: one faulted run in directory ID, which
# ends up holding the line that reports it.
run_row() {
  local id=$1 run=$2 call=$3 ordinal=$4 fault=$5 expect=$6 result=$7 offset=$8
  fault=${fault//LEN-1/$((result - 1))}
  local name="$run $call#$ordinal $fault: $expect"
  mkdir "$id" || return
  # The program runs where its data files are.
  limited strace -f -o "$id/trace" -e trace="$call" -e inject="$call:$fault:when=$ordinal" \
    "$kavlorn" <"$run.in" >"$id/got.out" 2>"$id/got.err"
  echo $? >"$id/got.status"
  cd "$id" || return
  local skipped=0
  [[ $fault == retval=* ]] && skipped=${fault#retval=}
  expect_output "$run" "$expect" "$result" "$offset" "$skipped"
  local verdict="ok  "
  if ! grep -q 'INJECTED' trace; then
    verdict="FAIL" name+=" (no call was faulted)"
  elif ! cmp -s want.status got.status; then
    verdict="FAIL" name+=" (exit status $(<got.status), not $(<want.status))"
  elif ! cmp -s want.out got.out; then
    verdict="FAIL" name+=" (standard output differs)"$'\n'"$(diff <(od -c want.out) <(od -c got.out) | head -8)"
  elif ! cmp -s want.err got.err; then
    verdict="FAIL" name+=" (standard error: $(head -c 200 got.err))"
  fi
  echo "$verdict $name" >verdict
}

jobs_max=$(($(nproc) > 8 ? 8 : $(nproc)))
failures=0
rows_total=0
while read -r run call which fault expect; do
  picked=$(pick_calls "$run.calls" "$call" "$which")
  if [[ -z $picked ]]; then
    echo "FAIL $run $call $which: the clean run makes no such call"
    failures=$((failures + 1))
    continue
  fi
  while read -r _ ordinal result offset _; do
    rows_total=$((rows_total + 1))
    ((rows_total > jobs_max)) && wait -n
    run_row "row$rows_total" "$run" "$call" "$ordinal" "$fault" "$expect" "$result" "$offset" &
  done <<<"$picked"
done < <(rows)
wait

verdicts=()
for ((i = 1; i <= rows_total; i++)); do verdicts+=("row$i/verdict"); done
read_verdicts "${verdicts[@]}"
echo "$rows_total faulted runs"

# The kernel's own faults. check_real NAME STATUS ERR: the last run's status and standard error.
check_real() {
  local name=$1 want_status=$2 want_err=$3 status=$4
  if [[ $status != "$want_status" ]]; then
    echo "FAIL $name: exit status $status, not $want_status"
  elif [[ $(<real.err) != "$want_err" ]]; then
    echo "FAIL $name: standard error is '$(<real.err)'"
  else
    echo "ok   $name"
    return 0
  fi
  failures=$((failures + 1))
  return 1
}

# The 1000-point keyboard session, each value typed after 120 blanks, writes 287 KB: far more
# than a pipe or a pty holds or a 1 KiB limit allows.
pad=$(printf '%120s' '')
{
  printf 'n\r\n'
  for ((i = 1; i <= 1000; i++)); do printf '%s%d\r\n%s%d\r\n\r\n' "$pad" "$i" "$pad" "$((2 * i))"; done
} >long.in
limited "$kavlorn" <long.in >long.clean

limited "$kavlorn" <file.in >/dev/full 2>real.err
check_real full_device 1 "kavlorn: standard output: No space left on device" $?

# A pipe whose reader has gone before the first write: every write fails with EPIPE.
limited perl -e 'pipe(my $r, my $w) or die; close $r; open(STDOUT, ">&", $w) or die; exec @ARGV' \
  "$kavlorn" <long.in 2>real.err
check_real closed_pipe 0 "" $?

# A file size limit of 1 KiB under the default signal settings a shell gives (SIGXFSZ would end
# the program): the write that crosses it is cut short by the kernel, the rest of it then fails
# with EFBIG; the file holds the first 1 KiB exactly.
(
  ulimit -f 1
  exec timeout -k 1 10 perl -e '$SIG{XFSZ} = "DEFAULT"; exec @ARGV or die' \
    "$kavlorn" <long.in >limited.out 2>real.err
)
if check_real file_size_limit 1 "kavlorn: standard output: File too large" $? &&
  ! head -c 1024 long.clean | cmp -s - limited.out; then
  echo "FAIL file_size_limit: the file is not the first 1 KiB of the output"
  failures=$((failures + 1))
fi

# A parent left standard input non-blocking and its writer is slow: the program waits for the
# bytes instead of failing or spinning (its CPU time stays far below the writer's delay).
TIMEFORMAT='%U %S'
cpu=$({ time { sleep 0.5 && cat keyboard.in; } |
  limited perl -MFcntl -e \
    'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK) or die; exec @ARGV' \
    "$kavlorn" >nonblocking.out 2>real.err; } 2>&1)
status=$?
cpu_ms=$(awk '{ printf "%d", ($1 + $2) * 1000 }' <<<"$cpu")
if check_real nonblocking_input 0 "" $status; then
  if ! cmp -s keyboard.clean nonblocking.out; then
    echo "FAIL nonblocking_input: output differs from the clean run"
    failures=$((failures + 1))
  elif ((cpu_ms > 200)); then
    echo "FAIL nonblocking_input: ${cpu_ms} ms of CPU time while waiting 500 ms for input"
    failures=$((failures + 1))
  fi
fi

# A data source that keeps the program waiting: everything written before the wait is in the
# output while it waits, and a signal then loses none of it. check_waiting NAME HOW: kavlorn is
# to open the FIFO NAME.dat, which HOW leaves without a writer ("open") or with one that writes
# nothing ("read"); the output must grow to the file run's up to the data, with this name.
check_waiting() {
  local name=$1 how=$2 want pid deadline writer=""
  mkfifo "$name.dat"
  want=$(<file.clean)
  want=${want%%Number of points read*}
  printf '%s' "${want//line.dat/$name.dat}" >"$name.want"
  [[ $how == read ]] && exec {writer}<>"$name.dat"
  printf '\r\n%s.dat\r\n' "$name" >"$name.in"
  : >"$name.out"
  "$kavlorn" <"$name.in" >"$name.out" 2>/dev/null &
  pid=$!
  deadline=$((SECONDS + 5))
  until cmp -s "$name.want" "$name.out" || ((SECONDS > deadline)); do sleep 0.05; done
  if ! cmp -s "$name.want" "$name.out"; then
    echo "FAIL $name: while the program waits to $how its data, the output lacks some of:"
    diff <(od -c "$name.want") <(od -c "$name.out") | head -6
    failures=$((failures + 1))
  elif ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL $name: the program ended instead of waiting"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [[ -n $writer ]] && exec {writer}>&-
}
check_waiting wopen open
check_waiting wread read

# Standard output shared non-blocking with the parent (perl sets O_NONBLOCK on the open file),
# with a reader that takes nothing for a second: every byte arrives once and in order, with
# status 0 and nothing on standard error, and the wait costs no CPU: at most half a second more
# than the clean run, where a spin through the stall would cost a whole one. First a pipe, then
# a terminal (a pty that script reads and hands on to a pipe that stalls).
set_nonblocking_stdout='use Fcntl; fcntl(STDOUT, F_SETFL, fcntl(STDOUT, F_GETFL, 0) | O_NONBLOCK)
  or die; exec @ARGV or die'
# check_stalled NAME CLEAN CLEAN_CPU GOT STATUS CPU: the stalled run's bytes and CPU time (as
# bash's time gives it) against the clean ones.
check_stalled() {
  local name=$1 clean=$2 got=$4 status=$5 cpu_ms
  cpu_ms=$(awk -v clean="$3" '{ split(clean, c, " "); printf "%d", ($1 + $2 - c[1] - c[2]) * 1000 }' <<<"$6")
  if ! cmp -s "$clean" "$got"; then
    echo "FAIL $name: $(wc -c <"$got") bytes arrived, not the $(wc -c <"$clean") of the clean run"
    failures=$((failures + 1))
  elif ((cpu_ms > 500)); then
    echo "FAIL $name: ${cpu_ms} ms more CPU time than the clean run with the reader a second late"
    failures=$((failures + 1))
  else
    check_real "$name" 0 "" "$status"
  fi
}
clean_cpu=$({ time limited "$kavlorn" <long.in >/dev/null; } 2>&1)
cpu=$({ time limited perl -e "$set_nonblocking_stdout" "$kavlorn" <long.in 2>real.err |
  { sleep 1 && cat >stalled_pipe.out; }; } 2>&1)
check_stalled nonblocking_pipe long.clean "$clean_cpu" stalled_pipe.out "${PIPESTATUS[0]}" "$cpu"

# In the pty, standard input stays redirected, so the display is drawn without a cursor query
# and two runs draw the same bytes.
in_pty="stty cols 80 rows 25; exec perl -e '$set_nonblocking_stdout' '$kavlorn' <long.in"
clean_cpu=$({ time limited script -qec "$in_pty" /dev/null </dev/null >pty.clean; } 2>&1)
cpu=$({ time limited script -qec "$in_pty" /dev/null </dev/null 2>real.err |
  { sleep 1 && cat >stalled_pty.out; }; } 2>&1)
check_stalled nonblocking_pty pty.clean "$clean_cpu" stalled_pty.out "${PIPESTATUS[0]}" "$cpu"

exit $((failures > 0))
