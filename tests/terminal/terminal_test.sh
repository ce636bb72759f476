#!/usr/bin/env bash
# Whole runs of kavlorn in a real terminal: an 80x25 tmux pane on a server of our own.
#
#   terminal_test.sh KAVLORN_BINARY
#
# Each case gets a fresh session whose pane runs a fixed, non-interactive bash:
#   stty -g >CASE.before; kavlorn; echo "DONE:$?"; stty -g >CASE.after
# so the screen starts with the program's first row, the exit status shows on the row after the
# program's last one, and the terminal mode before and after the run can be compared.
# Every wait polls (the screen, a file, the process state) against a deadline of
# KAVLORN_TERM_WAIT_SECONDS (8 by default) and shows the pane when it runs out.
# Exit status: 0 all passed, 1 a case failed, 77 skipped (no tmux).

set -u

KAVLORN=${1:?usage: terminal_test.sh KAVLORN_BINARY}
WAIT_SECONDS=${KAVLORN_TERM_WAIT_SECONDS:-8}

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi
if [[ ! -x $KAVLORN ]]; then
  echo "FAIL: $KAVLORN is not an executable"
  exit 1
fi
KAVLORN=$(cd "$(dirname "$KAVLORN")" && pwd)/$(basename "$KAVLORN")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kavlorn-term.XXXXXX") || exit 1
# The server socket lives in our own directory, under a name of our own: no user server is
# ever reached, and the socket goes away with the directory.
export TMUX_TMPDIR=$WORK
unset TMUX TMUX_PANE
SOCKET=kavlorn-term-$$

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# ---------------------------------------------------------------------------------------------
# Time, screen and process helpers

now_ms() {
  if [[ -n ${EPOCHREALTIME:-} ]]; then
    local t=${EPOCHREALTIME/[.,]/}
    echo $((10#$t / 1000))
  else
    date +%s%3N
  fi
}

CASE=""
SCREEN=()

capture() { mapfile -t SCREEN < <(tm capture-pane -p -N -t "$CASE" 2>/dev/null); }

show_screen() {
  local r
  capture
  echo "---- pane of case '$CASE' (row: text between bars) ----"
  for r in "${!SCREEN[@]}"; do printf '%2d |%s|\n' "$r" "${SCREEN[$r]}"; done
  echo "--------------------------------------------------------"
}

fail() {
  echo "FAIL [$CASE]: $*"
  show_screen
  exit 1
}

# Row ROW shows TEXT: the row begins with TEXT and holds only blanks after it. TEXT keeps its
# trailing blanks, so a blank that the program must write (the one after a number) is checked.
# A TEXT that starts with '~' is an extended regular expression for the whole row instead.
row_is() {
  local row=$1 want=$2 got=${SCREEN[$1]-}
  if [[ $want == "~"* ]]; then
    [[ $got =~ ${want:1} ]]
  else
    [[ ${got:0:${#want}} == "$want" && ${got:${#want}} =~ ^\ *$ ]]
  fi
}

rows_are() {
  local row=$1 want
  shift
  for want in "$@"; do
    row_is "$row" "$want" || return 1
    row=$((row + 1))
  done
}

some_row_is() {
  local want=$1 row
  for row in "${!SCREEN[@]}"; do
    row_is "$row" "$want" && return 0
  done
  return 1
}

# wait_until WHAT COMMAND...: capture the screen until COMMAND succeeds on it, or fail after the
# deadline, saying WHAT was awaited.
wait_until() {
  local what=$1
  shift
  local deadline=$(($(now_ms) + WAIT_SECONDS * 1000)) ended=0
  while :; do
    capture
    "$@" && return 0
    # Once the run is over, the screen only has to catch up with what is already written.
    if ((!ended)) && [[ -e $WORK/$CASE.after ]]; then
      ended=1
      deadline=$(($(now_ms) + 1000))
    fi
    (($(now_ms) > deadline)) && fail "timed out waiting for $what"
    sleep 0.05
  done
}

# wait_rows FIRST_ROW TEXT...: wait until the rows from FIRST_ROW on show the TEXTs.
wait_rows() {
  local row=$1 want expected=""
  for want in "${@:2}"; do
    expected+=$(printf '\n  row %2d: |%s|' "$row" "$want")
    row=$((row + 1))
  done
  wait_until "these rows:$expected" rows_are "$@"
}

# The rest of the screen below ROW is empty.
rows_empty_from() {
  local r
  capture
  for ((r = $1; r < ${#SCREEN[@]}; r++)); do
    [[ ${SCREEN[$r]} =~ ^\ *$ ]] || fail "row $r should be empty"
  done
}

wait_file() {
  local file=$1 what=$2
  local deadline=$(($(now_ms) + WAIT_SECONDS * 1000))
  until [[ -s $file ]]; do
    (($(now_ms) > deadline)) && fail "timed out after ${WAIT_SECONDS}s waiting for $what"
    sleep 0.05
  done
}

kavlorn_pid() { cat "$WORK/$CASE.pid"; }

alive() { kill -0 "$1" 2>/dev/null; }

# Waits until kavlorn sleeps in a read of the terminal: asleep, and not in the timed pause
# before the key wait. A key sent earlier may be discarded with the keys typed ahead, as it
# should be. Where the kernel does not tell what a process waits in, a settle time stands in.
wait_reading_terminal() {
  local pid=$1 deadline=$(($(now_ms) + WAIT_SECONDS * 1000)) stat state wchan
  while :; do
    alive "$pid" || fail "kavlorn (pid $pid) ended while it should wait for input"
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || stat=""
    state=${stat##*) }
    state=${state%% *}
    wchan=$(cat "/proc/$pid/wchan" 2>/dev/null) || wchan=""
    if [[ -z $stat || -z $wchan || $wchan == 0 ]]; then
      sleep 0.6
      alive "$pid" || fail "kavlorn (pid $pid) ended while it should wait for input"
      return 0
    fi
    [[ $state == S && $wchan != *sleep* ]] && return 0
    (($(now_ms) > deadline)) &&
      fail "kavlorn (pid $pid) is not waiting for input after ${WAIT_SECONDS}s (state $state, in $wchan)"
    sleep 0.05
  done
}

# Types TEXT (literally, may be empty) and then Enter.
type_line() {
  [[ -n $1 ]] && tm send-keys -t "$CASE" -l -- "$1"
  tm send-keys -t "$CASE" Enter
}

# ---------------------------------------------------------------------------------------------
# Cases

# The pane: a clean environment (no NO87, no locale surprises; TERM as tmux itself advertises
# it), a fixed shell, kavlorn started through sh so its pid is known. The closing sleep keeps the
# pane for the last captures and ends by itself should this script die without cleaning up.
# shellcheck disable=SC2016 # expanded by the pane's shell
RUNNER='stty -g >"$0.before"
sh -c '\''echo $$ >"$1.pid"; exec "$2"'\'' sh "$0" "$1"
echo "DONE:$?"
stty -g >"$0.after"
exec sleep 120'

start_case() {
  CASE=$1
  tm new-session -d -s "$CASE" -x 80 -y 25 -c "$WORK" \
    env -i PATH="$PATH" HOME="$WORK" TERM=screen LC_ALL=C \
    bash --norc --noprofile -c "$RUNNER" "$CASE" "$KAVLORN" ||
    fail "tmux could not start the session"
  local size
  size=$(tm display-message -p -t "$CASE" '#{pane_width}x#{pane_height}')
  [[ $size == 80x25 ]] || fail "pane is $size, not 80x25"
  wait_file "$WORK/$CASE.pid" "kavlorn to start"
}

# Waits for the program's end: "DONE:<STATUS>" on row ROW, then the mode written after the run.
expect_end() {
  local row=$1 status=$2
  wait_rows "$row" "DONE:$status"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
}

expect_mode_restored() {
  local before after
  before=$(<"$WORK/$CASE.before")
  after=$(<"$WORK/$CASE.after")
  [[ -n $before ]] || fail "no terminal mode recorded before the run"
  [[ $before == "$after" ]] ||
    fail "terminal mode not restored:"$'\n'"  before: $before"$'\n'"  after:  $after"
}

BANNER=(
  "************************************"
  "Find the least squares linear fit***"
  "  y = a + b*x                       "
  "************************************"
  ""
)
FIRST_PROMPT="Read data from a file (Y/n)? "

# After "Hit any key to return to system" on row ROW: the program is still there and waits for a
# key; nothing comes after the prompt until one key ends it, with a line end and status 0.
expect_key_wait_then_end() {
  local row=$1 pid
  pid=$(kavlorn_pid)
  wait_reading_terminal "$pid"
  capture
  row_is $((row + 1)) "" || fail "something was written after the closing prompt"
  [[ -e $WORK/$CASE.after ]] && fail "kavlorn ended without waiting for a key"
  tm send-keys -t "$CASE" -l x
  expect_end $((row + 1)) 0
  expect_mode_restored
}

case_banner_and_missing_file() {
  start_case missing_file
  wait_rows 0 "${BANNER[@]}" "$FIRST_PROMPT"
  rows_empty_from 6
  type_line ""
  wait_rows 6 "Filename containing x-y data in 2-column format: "
  type_line nosuch.dat
  wait_rows 6 \
    "Filename containing x-y data in 2-column format: nosuch.dat" \
    "" \
    "~^File not found in module KAVLORN  at address [0-9A-F]{4}:[0-9A-F]{4} *$" \
    "" \
    "Hit any key to return to system"
  expect_key_wait_then_end 10
}

case_keyboard_run() {
  start_case keyboard
  wait_rows 0 "${BANNER[@]}" "$FIRST_PROMPT"
  # Each answer is typed once its prompt is on the screen.
  local -a steps=(
    5 "$FIRST_PROMPT" n
    7 "x(1) = " 1
    8 "y(1) = " 3
    9 "More data (Y/n)? " ""
    10 "x(2) = " 2
    11 "y(2) = " 5
    12 "More data (Y/n)? " n
  )
  local s
  for ((s = 0; s < ${#steps[@]}; s += 3)); do
    wait_rows "${steps[s]}" "${steps[s + 1]}"
    rows_empty_from $((steps[s] + 1))
    type_line "${steps[s + 2]}"
  done
  # No key is awaited after a normal end: DONE follows the slope row at once.
  wait_rows 0 "${BANNER[@]}" \
    "Read data from a file (Y/n)? n" \
    "Enter x,y:" \
    "x(1) = 1" \
    "y(1) = 3" \
    "More data (Y/n)? " \
    "x(2) = 2" \
    "y(2) = 5" \
    "More data (Y/n)? n" \
    "Number of points read =  2 " \
    "intercept =  1 " \
    "slope =      2 " \
    "DONE:0"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
}

case_break_at_first_prompt() {
  start_case break
  wait_rows 0 "${BANNER[@]}" "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" C-c
  wait_rows 5 "Read data from a file (Y/n)? *Break*" "Hit any key to return to system"
  expect_key_wait_then_end 6
}

# A fatal signal while the program waits at a prompt: the signal still ends it (the shell sees
# the signal's status) and the terminal is back in its mode.
case_killed_at_prompt() {
  local signal=$1 status=$2
  start_case "killed_$signal"
  wait_rows 0 "${BANNER[@]}" "$FIRST_PROMPT"
  local pid
  pid=$(kavlorn_pid)
  wait_reading_terminal "$pid"
  kill -s "$signal" "$pid" || fail "could not send SIG$signal to $pid"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
  # The shell may report the signal on the rows before DONE.
  wait_until "a row |DONE:$status|" some_row_is "DONE:$status"
}

run() {
  local started
  started=$(now_ms)
  "$@"
  echo "ok   $CASE ($(($(now_ms) - started)) ms)"
  tm kill-session -t "$CASE" >/dev/null 2>&1
}

run case_banner_and_missing_file
run case_keyboard_run
run case_break_at_first_prompt
run case_killed_at_prompt TERM 143
run case_killed_at_prompt HUP 129
echo "all terminal cases passed"
