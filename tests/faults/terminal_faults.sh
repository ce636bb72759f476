#!/usr/bin/env bash
# kavlorn in a real terminal (tmux panes on a server of our own) with one system call failed at
# a time by strace's tampering, compared with the clean run in the same kind of pane: the screen
# cell by cell, the cursor, the exit status, and the terminal's mode before and after. Then the
# terminal goes away (the pane's pty master closed, SIGHUP ignored as nohup leaves it) while a
# prompt waits and while the end waits for a key.
#
#   terminal_faults.sh KAVLORN_BINARY
#
# Each pane runs a fixed bash: stty -g >CASE.before; [fill rows]; [clear]; COMMAND; the status,
# the CPU time of COMMAND and "DONE:<status>"; stty -g >CASE.after. The bash outlives a Ctrl-C
# that ends COMMAND, whose own SIGINT is left as it was; COMMAND writes at most 1 MiB to a file.
# Every wait polls against a deadline of KAVLORN_TERM_WAIT_SECONDS (8 by default) and shows the
# pane when it runs out.
# Exit status: 0 all passed, 1 a row failed, 77 skipped (no tmux, no strace, or no tracing here).
set -u
KAVLORN=$(realpath "${1:?usage: terminal_faults.sh KAVLORN_BINARY}")
WAIT_SECONDS=${KAVLORN_TERM_WAIT_SECONDS:-8}
# shellcheck source=fault_lib.sh
source "$(dirname "$0")/fault_lib.sh"
# shellcheck source=../support/input_wait.sh
source "$(dirname "$0")/../support/input_wait.sh"
# shellcheck source=../support/tmux_sandbox.sh
source "$(dirname "$0")/../support/tmux_sandbox.sh"

if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed"
  exit 77
fi
if ! command -v strace >/dev/null || ! strace_injects; then
  echo "SKIP: strace is missing or cannot trace here"
  exit 77
fi

start_tmux_sandbox kavlorn-faults
# Every pane's command, and the kavlorn under it, goes with the server: a kavlorn that ignores
# SIGHUP would outlive its pane. Only a process that still runs our kavlorn is ended.
end_pane_processes() {
  local file pid
  for file in "$WORK"/*.pid; do
    [[ -s $file ]] || continue
    pid=$(<"$file")
    for pid in $(children_of "$pid") "$pid"; do
      tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF "$KAVLORN" && kill -KILL "$pid"
    done
  done
}
: >"$WORK/empty.dat"

# ---------------------------------------------------------------------------------------------
# Panes, screens and processes

CASE=""
ROW=""  # what the case checks, for its verdict
SCREEN=()
capture() { mapfile -t SCREEN < <(tm capture-pane -p -N -t "$CASE" 2>/dev/null); }
pane_cursor() {
  local flag y x
  read -r flag y x < <(tm display-message -p -t "$CASE" '#{cursor_flag} #{cursor_y} #{cursor_x}')
  echo "cursor $flag $((y + 1)) $((x + 1))"
}
# The screen as one text, rows joined at the pane's width, so a wrapped line reads whole.
screen_text() {
  local width row text=""
  width=$(tm display-message -p -t "$CASE" '#{pane_width}')
  for row in "${SCREEN[@]}"; do text+=$(printf '%-*s' "$width" "$row"); done
  echo "$text"
}

# Every check of a row ends in its verdict file; a failure ends the row.
fail() {
  {
    echo "FAIL [$CASE $ROW]: $*"
    capture
    local r
    for r in "${!SCREEN[@]}"; do printf '%2d |%s|\n' "$r" "${SCREEN[$r]}"; done
    pane_cursor
  } >"$WORK/$CASE.verdict"
  exit 1
}

wait_until() {
  local what=$1 deadline=$(($(now_ms) + WAIT_SECONDS * 1000))
  shift
  until capture && "$@"; do
    (($(now_ms) > deadline)) && fail "timed out waiting for $what"
    sleep 0.05
  done
}

some_row_matches() {
  local row
  for row in "${SCREEN[@]}"; do [[ $row =~ $1 ]] && return 0; done
  return 1
}
text_matches() { [[ $(screen_text) =~ $1 ]]; }
# Some row matches $1 and the row after it $2.
rows_match() {
  local r
  for ((r = 0; r + 1 < ${#SCREEN[@]}; r++)); do
    [[ ${SCREEN[r]} =~ $1 && ${SCREEN[r + 1]} =~ $2 ]] && return 0
  done
  return 1
}
ended() { [[ -s $WORK/$CASE.after ]]; }

# The children of process $1, where the kernel lists them, else found by their parent.
children_of() {
  cat "/proc/$1/task/$1/children" 2>/dev/null ||
    awk -v parent="$1" '{ sub(/.*\) /, ""); if ($2 == parent) print FILENAME }' \
      /proc/[0-9]*/stat 2>/dev/null | sed 's|/proc/\([0-9]*\)/stat|\1|'
}

# The kavlorn process: the pane's command itself, or the child of the strace that runs it.
kavlorn_pid() {
  local pid children
  pid=$(<"$WORK/$CASE.pid")
  if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == strace ]]; then
    children=$(children_of "$pid")
    pid=${children%%[[:space:]]*}
  fi
  echo "$pid"
}

# The kinds of pane: COLUMNS ROWS FILL CLEAR OUTPUT. fresh: 40 columns by 20 rows, cleared, so
# the program starts on row 1 and a fault that loses the size or the cursor shows. bottom: 80 by
# 25 with the cursor on the bottom row, where the fallbacks of a lost size (80 by 25) and of a
# lost cursor (the bottom row) are the truth, so a run that takes them shows the clean run's
# screen. split: as fresh, with standard output redirected to a file, so the display goes to
# /dev/tty and the dialogue to the file, and the end waits for no key. full: 80 by 25, cleared,
# with standard output on /dev/full. short: 40 by 10, cleared, so the name's row ends the text
# window.
setup_of() {
  case $1 in
    fresh) echo "40 20 0 1 terminal" ;;
    bottom) echo "80 25 24 0 terminal" ;;
    split) echo "40 20 0 1 file" ;;
    full) echo "80 25 0 1 /dev/full" ;;
    short) echo "40 10 0 1 terminal" ;;
  esac
}

# shellcheck disable=SC2016 # expanded by the pane's shell
RUNNER='stty -g >"$0.before"
i=1
while [ "$i" -le "$FILL" ]; do echo "fill $i"; i=$((i + 1)); done
[ "$CLEAR" = 1 ] && printf "\033[H\033[2J"
[ -n "$NOHUP" ] && trap "" HUP
ulimit -f 1024
trap : INT
sh -c '\''echo $$ >"$0.pid"; [ "$OUT" = file ] && exec "$@" >"$0.out"
[ "$OUT" = /dev/full ] && exec "$@" >/dev/full; exec "$@"'\'' "$0" "$@"
status=$?
times >"$0.times"
echo "$status" >"$0.status"
echo "DONE:$status"
stty -g >"$0.after"
exec sleep 120'

# start_case CASE SETUP NOHUP COMMAND...
start_case() {
  CASE=$1
  local setup=$2 nohup=$3 columns rows fill clear output
  shift 3
  read -r columns rows fill clear output < <(setup_of "$setup")
  tm new-session -d -s "$CASE" -x "$columns" -y "$rows" -c "$WORK" \
    env -i PATH="$PATH" HOME="$WORK" TERM=screen LC_ALL=C FILL="$fill" CLEAR="$clear" \
    NOHUP="$nohup" OUT="$output" bash --norc --noprofile -c "$RUNNER" "$WORK/$CASE" "$@" ||
    fail "tmux could not start the session"
  wait_until "kavlorn to start" test -s "$WORK/$CASE.pid"
}

# The answers: Ctrl-T, which shows the function-key line on the bottom row until the end blanks
# it; Enter for a file; the name of an empty one (its fit fails with "Overflow"), typed as
# "mpty.dat", Home, Ins, "e"; and a key typed ahead of the closing prompt, which the end must
# drop. The key line and the moves show on the screen whether the program knows the terminal's
# size and where it started, and the escape sequences need their bytes read as one key.
ANSWERS=$'\x14\rmpty.dat\e[1~\e[2~e\rz'
FIRST_PROMPT='^Read data from a file \(Y/n\)\? *$'
CLOSING_PROMPT='^Hit any key to return to system *$'

# Typed once the program asks: at the first prompt, or where the prompts go to a file, when it
# reads the terminal.
answer() {
  if [[ $(setup_of "$1") == *terminal ]]; then
    wait_until "the first prompt" some_row_matches "$FIRST_PROMPT"
  else
    wait_reading_terminal kavlorn_pid
  fi
  tm send-keys -t "$CASE" -l "$ANSWERS"
}

# The closing prompt, the key wait that the early key did not end, one key, the end.
end_with_key() {
  wait_until "the closing prompt" some_row_matches "$CLOSING_PROMPT"
  wait_reading_terminal kavlorn_pid
  tm send-keys -t "$CASE" -l x
}

# The whole dialogue of SETUP: the answers, and the key at the end when the end waits for one
# (standard output is the terminal).
play() {
  answer "$1"
  [[ $(setup_of "$1") == *terminal ]] && end_with_key
}

expect_status() {
  wait_until "the end of the run" ended
  [[ $(<"$WORK/$CASE.status") == "$1" ]] || fail "exit status $(<"$WORK/$CASE.status"), not $1"
}

expect_mode_kept() {
  [[ $(<"$WORK/$CASE.before") == "$(<"$WORK/$CASE.after")" ]] ||
    fail "terminal mode not restored: $(<"$WORK/$CASE.before") -> $(<"$WORK/$CASE.after")"
}

# The CPU time of the pane's command (kavlorn and its tracer), CPU_MS, stays under LIMIT_MS.
CPU_MS=""
expect_cpu_below() {
  CPU_MS=$(awk 'NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000
  }' "$WORK/$CASE.times")
  ((CPU_MS < $1)) || fail "$CPU_MS ms of CPU time"
}

screen_is() {
  local want=$1
  { printf '%s\n' "${SCREEN[@]}"; pane_cursor; } | cmp -s - "$want"
}

# The clean run's screen and cursor, and its redirected output where it had one.
expect_clean_run_of() {
  local setup=$1
  wait_until "the screen of the clean run:"$'\n'"$(<"$WORK/$setup.screen")" \
    screen_is "$WORK/$setup.screen"
  [[ ! -e $WORK/$setup.out ]] || cmp -s "$WORK/$setup.out" "$WORK/$CASE.out" ||
    fail "standard output differs from the clean run's"
}

# ---------------------------------------------------------------------------------------------
# The clean runs: the screen every row of their setup is compared with, and their calls.

clean_run() {
  local setup=$1
  start_case "clean_$setup" "$setup" "" strace -f -o "$WORK/$setup.trace" \
    -e trace=read,write,poll,openat,close,ioctl "$KAVLORN"
  play "$setup"
  expect_status 0
  expect_mode_kept
  wait_until "DONE:0" some_row_matches '^DONE:0 *$'
  { printf '%s\n' "${SCREEN[@]}"; pane_cursor; } >"$WORK/$setup.screen"
  [[ -e $WORK/$CASE.out ]] && cp "$WORK/$CASE.out" "$WORK/$setup.out"
  call_table "$WORK/$setup.trace" >"$WORK/$setup.calls"
  echo "ok   clean run in the $setup pane" >"$WORK/$CASE.verdict"
}

# ---------------------------------------------------------------------------------------------
# The rows. SETUP CALL SELECTOR FAULT EXPECT: the fault at every call of CALL that the selector
# picks in the clean run's trace (fault_lib.sh names the tags); a selector ending in + fails
# every call from there on, as a terminal that has gone does.
#
#   same         the clean run's screen, cursor and redirected output; where the end waits for
#                a key, the early key is dropped and one key ends it
#   same_nokey   the clean run's screen, ended without a key (the key wait read nothing)
#   input_ends   no key is read: "Input past end of file" at the first prompt, the closing
#                prompt, status 0, without a key and without spinning
#   signal_ends  the terminal is never switched: Ctrl-C at the first prompt ends the program by
#                its signal (status 130)
#   ends         the run goes on to its end with status 0 (where the screen is not the point)
# Every row: the terminal's mode afterwards is the one before.
rows() {
  cat <<'EOF'
fresh   read    any             error=EINTR                 same
fresh   write   any             error=EINTR                 same
fresh   poll    any             error=EINTR                 same
fresh   openat  any             error=EINTR                 same
fresh   close   any             error=EINTR                 same
fresh   ioctl   any             error=EINTR                 same
split   openat  any             error=EINTR                 same
split   write   any             error=EINTR                 same
split   ioctl   any             error=EINTR                 same
bottom  read    key#1+          error=EIO                   input_ends
bottom  read    end_key+        error=EIO                   same_nokey
bottom  ioctl   winsize         error=EINVAL                same
bottom  ioctl   winsize         retval=0                    same
bottom  write   query           retval=4                    same
bottom  poll    answer_wait     retval=0                    same
bottom  read    answer          poke_exit=@arg2=1b5b3f313b3263  same
bottom  read    answer          poke_exit=@arg2=1b5b39393b3152  same
bottom  ioctl   raw_check       error=EIO                   same
bottom  ioctl   isatty0         error=EIO                   signal_ends
bottom  ioctl   isatty1         error=EIO                   ends
bottom  ioctl   mode_save       error=EIO                   signal_ends
bottom  ioctl   raw_switch      error=EIO                   signal_ends
EOF
}

# fault_row CASE SETUP CALL ORDINAL[+] FAULT EXPECT
fault_row() {
  local case=$1 setup=$2 call=$3 when=$4 fault=$5 expect=$6
  ROW="$setup $call#$when $fault: $expect"
  start_case "$case" "$setup" "" strace -f -o "$WORK/$case.trace" -e trace="$call" \
    -e inject="$call:$fault:when=$when" "$KAVLORN"
  case $expect in
    same)
      play "$setup"
      expect_status 0
      expect_clean_run_of "$setup"
      ;;
    same_nokey)
      answer "$setup"
      expect_status 0
      expect_clean_run_of "$setup"
      ;;
    input_ends)
      expect_status 0
      wait_until "the report and the closing prompt" text_matches \
        "Read data from a file \(Y/n\)\? +Input past end of file in module KAVLORN  at address 1E6B:0052 +Hit any key to return to system +DONE:0"
      expect_cpu_below 500
      ;;
    signal_ends)
      wait_until "the first prompt" some_row_matches "$FIRST_PROMPT"
      tm send-keys -t "$CASE" C-c
      expect_status 130
      ;;
    ends)
      answer "$setup"
      expect_status 0
      ;;
    *) fail "unknown expectation $expect" ;;
  esac
  expect_mode_kept
  grep -q INJECTED "$WORK/$case.trace" || fail "no call was faulted"
  echo "ok   $ROW${CPU_MS:+ ($CPU_MS ms of CPU)}" >"$WORK/$CASE.verdict"
}

# The terminal hangs up (tmux closes the pane's pty master) while kavlorn waits in a read, with
# SIGHUP ignored: kavlorn takes it as the end of input and ends within a second, without
# spinning, and no process of it is left.
hangup_row() {
  local case=$1 where=$2 pid deadline hung_up
  ROW="hangup $where"
  start_case "$case" bottom 1 "$KAVLORN"
  if [[ $where == at_end_wait ]]; then
    answer bottom
    wait_until "the closing prompt" some_row_matches "$CLOSING_PROMPT"
  else
    wait_until "the first prompt" some_row_matches "$FIRST_PROMPT"
  fi
  wait_reading_terminal kavlorn_pid
  pid=$(kavlorn_pid)
  tm kill-session -t "$CASE"
  hung_up=$(now_ms)
  deadline=$((hung_up + 1000))
  while kill -0 "$pid" 2>/dev/null; do
    (($(now_ms) > deadline)) && {
      echo "FAIL [$case $ROW]: kavlorn (pid $pid) still runs 1 s after it" >"$WORK/$case.verdict"
      exit 1
    }
    sleep 0.02
  done
  wait_until "the status after the hangup" test -s "$WORK/$case.status"
  [[ $(<"$WORK/$case.status") == 0 ]] || {
    echo "FAIL [$case $ROW]: exit status $(<"$WORK/$case.status")" >"$WORK/$case.verdict"
    exit 1
  }
  local gone=$(($(now_ms) - hung_up))
  expect_cpu_below 200
  echo "ok   hangup $where: gone after at most $gone ms, $CPU_MS ms of CPU" >"$WORK/$case.verdict"
}

# Standard output on a full device while the keyboard is the terminal: status 1, and the line
# that says why comes after the terminal is back in its mode, so its line end returns to
# column 1 and the shell's next row starts there.
full_output_row() {
  local case=$1
  ROW="standard output on /dev/full"
  start_case "$case" full "" "$KAVLORN"
  answer full
  expect_status 1
  wait_until "the reason on a row of its own, then DONE:1" rows_match \
    '^kavlorn: standard output: No space left on device *$' '^DONE:1 *$'
  expect_mode_kept
  echo "ok   $ROW" >"$WORK/$case.verdict"
}

# A pty of its own (a tmux pane that runs sleep) is the data file, which kavlorn switches to raw
# transfer and then waits on; a signal from another process ends kavlorn while it waits, with
# standard input the terminal or redirected. The signal takes its default action (the status
# says which) after the data line has its settings back, and the terminal its mode.
data_line_row() {
  local case=$1 signal=$2 input=$3 line tty before pid status deadline
  ROW="data line, SIG$signal, standard input $input"
  line=${case}_line
  tm new-session -d -s "$line" -x 80 -y 25 "sleep 600" || fail "tmux could not start the line"
  tty=$(tm display-message -p -t "$line" '#{pane_tty}')
  before=$(stty -g -F "$tty")
  if [[ $input == redirected ]]; then
    CASE=$case
    printf '\r\n%s\r\n' "$tty" >"$WORK/$case.in"
    # A shell without job control starts a background job with SIGINT ignored.
    perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' "$KAVLORN" <"$WORK/$case.in" \
      >"$WORK/$case.out" 2>&1 &
    pid=$!
  else
    start_case "$case" bottom "" "$KAVLORN"
    wait_until "the first prompt" some_row_matches "$FIRST_PROMPT"
    tm send-keys -t "$CASE" -l $'\r'"$tty"$'\r'
    pid=$(kavlorn_pid)
  fi
  deadline=$(($(now_ms) + WAIT_SECONDS * 1000))
  until stty -a -F "$tty" | grep -q -- -icanon; do
    (($(now_ms) > deadline)) && fail "the data line was never switched to raw transfer"
    sleep 0.05
  done
  kill -"$signal" "$pid"
  if [[ $input == redirected ]]; then
    wait "$pid" 2>/dev/null
    status=$?
  else
    wait_until "the end of the run" ended
    status=$(<"$WORK/$CASE.status")
    expect_mode_kept
  fi
  [[ $status == $((128 + $(kill -l "$signal"))) ]] || fail "exit status $status"
  [[ $(stty -g -F "$tty") == "$before" ]] ||
    fail "the data line was left as $(stty -g -F "$tty"), not $before"
  tm kill-session -t "$line"
  echo "ok   $ROW" >"$WORK/$case.verdict"
}

# The keyboard on the terminal and standard output a file: while kavlorn waits for a FIFO that
# has no writer, the file already holds all of the dialogue up to the data, and a signal then
# loses none of it.
output_before_wait_row() {
  local case=$1 clean pid
  ROW="standard output complete while a FIFO is waited for"
  mkfifo "$WORK/wsplit.dat"
  start_case "$case" split "" "$KAVLORN"
  wait_reading_terminal kavlorn_pid
  tm send-keys -t "$CASE" -l $'\rwsplit.dat\r'
  clean=$(<"$WORK/split.out")
  clean=${clean%%Number of points read*}
  printf '%s' "${clean//empty.dat/wsplit.dat}" >"$WORK/$case.want"
  wait_until "the output up to the data" cmp -s "$WORK/$case.want" "$WORK/$case.out"
  pid=$(kavlorn_pid)
  kill -TERM "$pid"
  expect_status 143
  expect_mode_kept
  echo "ok   $ROW" >"$WORK/$case.verdict"
}

# Rows of the screen in a row that match the regular expressions $@, in order.
rows_follow() {
  local r i
  for ((r = 0; r + $# <= ${#SCREEN[@]}; r++)); do
    for ((i = 1; i <= $#; i++)); do [[ ${SCREEN[r + i - 1]} =~ ${!i} ]] || continue 2; done
    return 0
  done
  return 1
}

# The terminal device $1 has the size $2, "ROWS COLUMNS".
pty_size_is() { [[ $(stty size <"$1") == "$2" ]]; }

# The screen has ROWS rows, and the last matches the regular expression.
last_row_matches() { ((${#SCREEN[@]} == $1)) && [[ ${SCREEN[$1 - 1]} =~ $2 ]]; }

# The terminal's open file left non-blocking by another program: the read of a key gets EAGAIN
# at once, and a resize while a key is awaited is drawn at once all the same, with no key typed:
# the function-key line on the new bottom row.
nonblocking_resize_row() {
  local case=$1
  ROW="resize while the terminal is non-blocking"
  # shellcheck disable=SC2016 # a Python program
  start_case "$case" fresh "" python3 -c 'import fcntl, os, sys
fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)
os.execv(sys.argv[1], sys.argv[1:])' "$KAVLORN"
  wait_until "the first prompt" some_row_matches "$FIRST_PROMPT"
  wait_reading_terminal kavlorn_pid
  tm send-keys -t "$CASE" C-t
  wait_until "the key line on row 20" rows_follow '^1 +2 +3 +4 +5 *$'
  wait_reading_terminal kavlorn_pid
  tm resize-window -t "$CASE" -x 30 -y 14
  wait_until "the key line on row 14 with no key typed" last_row_matches 14 '^1 +2 +3 +4 *$'
  tm send-keys -t "$CASE" C-c
  # Folded at 30 columns, the closing prompt reads whole across its rows.
  wait_until "the closing prompt" text_matches "Hit any key to return to system"
  wait_reading_terminal kavlorn_pid
  tm send-keys -t "$CASE" -l x
  expect_status 0
  expect_mode_kept
  echo "ok   $ROW" >"$WORK/$case.verdict"
}

# A storm of size changes while the program waits for a FIFO to open and to send, its name's
# row the last of the text window and the function-key line shown, ending at 40x20: once the
# data come, the display takes the last size before it draws anything more, so the key line
# moves to row 20 and the count and the fit come right below the name, where the key line no
# longer stands; the end blanks row 20, not a row of the fit.
fifo_storm_row() {
  local case=$1 i
  ROW="resize storm while a FIFO is waited for"
  mkfifo "$WORK/storm.dat"
  start_case "$case" short "" "$KAVLORN"
  wait_until "the first prompt" some_row_matches "$FIRST_PROMPT"
  wait_reading_terminal kavlorn_pid
  tm send-keys -t "$CASE" -l $'\x14\rstorm.dat\r'
  wait_until "the name taken" rows_follow '^ format: storm\.dat *$' '^ *$' '^1 +2 +3 +4 +5 *$'
  for ((i = 0; i < 40; i++)); do
    tm resize-window -t "$CASE" -x $((30 + i % 3 * 10)) -y $((8 + i % 2 * 8))
  done
  tm resize-window -t "$CASE" -x 40 -y 20
  # tmux hands a pane's size to its terminal a while after the last change.
  wait_until "the terminal at 40x20" pty_size_is "$(tm display-message -p -t "$CASE" '#{pane_tty}')" \
    "20 40"
  printf '1 3\r\n2 5\r\n' >"$WORK/storm.dat"
  expect_status 0
  wait_until "the report right below the name" rows_follow \
    '^Filename containing x-y data in 2-column$' '^ format: storm\.dat *$' \
    '^Number of points read =  2 *$' '^intercept =  1 *$' '^slope =      2 *$' '^DONE:0 *$'
  expect_mode_kept
  echo "ok   $ROW" >"$WORK/$case.verdict"
}

# ---------------------------------------------------------------------------------------------

started=$(now_ms)
for setup in fresh bottom split; do clean_run "$setup" & done
wait
for setup in fresh bottom split; do
  cat "$WORK/clean_$setup.verdict" 2>/dev/null
  [[ -s $WORK/$setup.calls ]] || exit 1
done

jobs_max=$(($(nproc) > 8 ? 8 : $(nproc)))
failures=0
cases=()
next_case() {
  cases+=("$1")
  ((${#cases[@]} > jobs_max)) && wait -n
  return 0
}
while read -r setup call which fault expect; do
  from_on=""
  [[ $which == *+ ]] && from_on="+" which=${which%+}
  picked=$(pick_calls "$WORK/$setup.calls" "$call" "$which")
  if [[ -z $picked ]]; then
    echo "FAIL $setup $call $which: the clean run makes no such call"
    failures=$((failures + 1))
    continue
  fi
  while read -r _ ordinal _; do
    case=row${#cases[@]}
    next_case "$case"
    fault_row "$case" "$setup" "$call" "$ordinal$from_on" "$fault" "$expect" &
  done <<<"$picked"
done < <(rows)
for where in at_prompt at_end_wait; do
  next_case "hangup_$where"
  hangup_row "hangup_$where" "$where" &
done
next_case full_output
full_output_row full_output &
next_case output_before_wait
output_before_wait_row output_before_wait &
next_case nonblocking_resize
nonblocking_resize_row nonblocking_resize &
next_case fifo_storm
fifo_storm_row fifo_storm &
for signal in TERM HUP INT USR1 ALRM; do
  for input in terminal redirected; do
    next_case "line_${signal}_$input"
    data_line_row "line_${signal}_$input" "$signal" "$input" &
  done
done
wait

verdicts=()
for case in "${cases[@]}"; do verdicts+=("$WORK/$case.verdict"); done
read_verdicts "${verdicts[@]}"
echo "${#cases[@]} terminal rows in $(($(now_ms) - started)) ms"
exit $((failures > 0))
