#!/usr/bin/env bash
# Whole runs of kavlorn in a real terminal: tmux panes (80x25 unless a case says otherwise) on a
# server of our own, compared cell by cell with the screen that the display model predicts.
#
#   terminal_test.sh KAVLORN_BINARY SCREEN_MODEL_BINARY [CURSOR_QUERY_PROXY_BINARY [SLOW_LINK_BINARY]]
#
# Each case gets a fresh session whose pane runs a fixed, non-interactive bash:
#   stty -g >CASE.before; [FILL rows of "fill N"]; [clear]; [printf PRINT]; [sleep SLEEP];
#   [WRAP] kavlorn [<INPUT]; echo "DONE:$?"; [read a line; echo "REST:<line>"]; stty -g >CASE.after
# so the screen starts with the program's first row (or with the rows printed before it), the
# exit status shows on the row after the program's last one, and the terminal mode before and
# after the run can be compared. SCREEN_MODEL runs the same keys through the display model.
# KAVLORN_TERM_ONLY, when set, is a glob of the case functions to run, for work on a few cases;
# KAVLORN_TERM_SKIP, a glob of the cases (the function and its arguments) that a build leaves
# out because its host does not do what they need.
# Every wait polls (the screen, a file, the process state) against a deadline of
# KAVLORN_TERM_WAIT_SECONDS (8 by default) and shows the pane when it runs out.
# Exit status: 0 all passed, 1 a case failed, 77 skipped (no tmux).

set -u

KAVLORN=${1:?usage: terminal_test.sh KAVLORN_BINARY SCREEN_MODEL_BINARY}
SCREEN_MODEL=${2:?usage: terminal_test.sh KAVLORN_BINARY SCREEN_MODEL_BINARY}
PROXY=${3:-}
SLOW_LINK=${4:-}
WAIT_SECONDS=${KAVLORN_TERM_WAIT_SECONDS:-8}
# shellcheck source=../support/input_wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/input_wait.sh"
# shellcheck source=../support/tmux_sandbox.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/tmux_sandbox.sh"

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi
for program in "$KAVLORN" "$SCREEN_MODEL"; do
  if [[ ! -x $program ]]; then
    echo "FAIL: $program is not an executable"
    exit 1
  fi
done
KAVLORN=$(cd "$(dirname "$KAVLORN")" && pwd)/$(basename "$KAVLORN")
SCREEN_MODEL=$(cd "$(dirname "$SCREEN_MODEL")" && pwd)/$(basename "$SCREEN_MODEL")
[[ -n $PROXY ]] && PROXY=$(cd "$(dirname "$PROXY")" && pwd)/$(basename "$PROXY")
[[ -n $SLOW_LINK ]] && SLOW_LINK=$(cd "$(dirname "$SLOW_LINK")" && pwd)/$(basename "$SLOW_LINK")

start_tmux_sandbox kavlorn-term

# A UTF-8 locale of this machine, for the case that types characters beyond ASCII.
UTF8_LOCALE=$(locale -a 2>/dev/null | grep -Eix 'c\.utf-?8|en_US\.utf-?8' | head -n 1)

# ---------------------------------------------------------------------------------------------
# Time, screen and process helpers

CASE=""
WRAPPED=""  # the case's program runs behind a WRAP command
SCREEN=()

capture() { mapfile -t SCREEN < <(tm capture-pane -p -N -t "$CASE" 2>/dev/null); }
pane_tty() { tm display-message -p -t "$CASE" '#{pane_tty}'; }

show_screen() {
  local r
  capture
  echo "---- pane of case '$CASE' (row: text between bars) ----"
  for r in "${!SCREEN[@]}"; do printf '%2d |%s|\n' "$r" "${SCREEN[$r]}"; done
  echo "---- cursor: $(pane_cursor) (row and column from 1) ----"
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

# The program's pid; behind a WRAP command (the proxy), the pid of its child. A program's own
# children (node's stty) are not the program.
kavlorn_pid() {
  local pid child=""
  pid=$(cat "$WORK/$CASE.pid")
  [[ -n $WRAPPED ]] && { child=$(cat "/proc/$pid/task/$pid/children" 2>/dev/null) || child=""; }
  echo "${child%% *}" | grep . || echo "$pid"
}

# Types TEXT (literally, may be empty) and then Enter.
type_line() {
  [[ -n $1 ]] && tm send-keys -t "$CASE" -l -- "$1"
  tm send-keys -t "$CASE" Enter
}

# ---------------------------------------------------------------------------------------------
# Cases

# The pane: a clean environment (no NO87, no locale surprises; TERM as tmux itself advertises
# it), a fixed shell, kavlorn started through sh so its pid is known. FILL rows of text come
# first, then the screen is cleared when CLEAR is set, then PRINT is printed (printf %b) and
# the shell sleeps SLEEP seconds. With JOBS set the shell has job control: a stopped program
# is brought back with fg once the file CASE.fg exists, after bg first when CASE.bg exists;
# with BACKGROUND set too, the program starts in the background and is brought to the
# foreground the same way. WRAP is a command (the proxy) that runs the program, INPUT a file for
# its standard input. With REST set, a line typed after the run is read and shown.
# The closing sleep keeps the pane for the last captures and ends by itself should this script
# die without cleaning up.
# shellcheck disable=SC2016 # expanded by the pane's shell
RUNNER='stty -g >"$0.before"
i=1
while [ "$i" -le "$FILL" ]; do echo "fill $i"; i=$((i + 1)); done
[ -n "$CLEAR" ] && printf "\033[H\033[2J"
[ -n "$PRINT" ] && printf "%b" "$PRINT"
[ -n "$SLEEP" ] && sleep "$SLEEP"
[ -n "$JOBS" ] && set -m
launch='\''echo $$ >"$1.pid"; shift; exec "$@"'\''
if [ -n "$INPUT" ]; then
  sh -c "$launch" sh "$0" $WRAP "$1" <"$INPUT"
elif [ -n "$BACKGROUND" ]; then
  # A shell without a terminal of its own hands its jobs SIGTTIN and SIGTTOU ignored; an
  # interactive one leaves them to stop a job that uses the terminal in the background.
  env --default-signal=SIGTTIN,SIGTTOU sh -c "$launch" sh "$0" "$1" 0<&0 &
  until [ -e "$0.fg" ]; do sleep 0.05; done
  fg >/dev/null
else
  sh -c "$launch" sh "$0" $WRAP "$1"
fi
status=$?
if [ -n "$JOBS" ] && [ "$status" -eq 148 ]; then
  until [ -e "$0.fg" ] || [ -e "$0.bg" ]; do sleep 0.05; done
  [ -e "$0.bg" ] && bg >/dev/null && until [ -e "$0.fg" ]; do sleep 0.05; done
  fg >/dev/null
  status=$?
fi
echo "DONE:$status"
[ -n "$REST" ] && { read -r rest; echo "REST:$rest"; }
stty -g >"$0.after"
exec sleep 120'

# Settings of the next case's pane beyond its size, fill and clear: PRINT=..., SLEEP=...,
# JOBS=1, BACKGROUND=1, WRAP=..., INPUT=..., REST=1. start_case and open_pane use them once.
CASE_ENV=()

# open_pane NAME [COLUMNS ROWS [FILL [CLEAR]]]: the session, without waiting for kavlorn.
open_pane() {
  CASE=$1
  local columns=${2:-80} rows=${3:-25}
  tm new-session -d -s "$CASE" -x "$columns" -y "$rows" -c "$WORK" \
    env -i PATH="$PATH" HOME="$WORK" TERM=screen LC_ALL=C FILL="${4:-0}" CLEAR="${5:-}" \
    "${CASE_ENV[@]}" bash --norc --noprofile -c "$RUNNER" "$CASE" "$KAVLORN" ||
    fail "tmux could not start the session"
  WRAPPED=""
  [[ " ${CASE_ENV[*]} " == *" WRAP="* ]] && WRAPPED=1
  CASE_ENV=()
  local size
  size=$(tm display-message -p -t "$CASE" '#{pane_width}x#{pane_height}')
  [[ $size == "${columns}x${rows}" ]] || fail "pane is $size, not ${columns}x${rows}"
}

# start_case NAME [COLUMNS ROWS [FILL [CLEAR]]]
start_case() {
  open_pane "$@"
  wait_file "$WORK/$CASE.pid" "kavlorn to start"
}

# Waits for the program's end: "DONE:<STATUS>" on row ROW, then the mode written after the run.
expect_end() {
  local row=$1 status=$2
  wait_rows "$row" "DONE:$status"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
}

# The terminal's mode is back as it was, and so is its cursor: shown, with the scroll region the
# whole screen.
expect_mode_restored() {
  local before after
  before=$(<"$WORK/$CASE.before")
  after=$(<"$WORK/$CASE.after")
  [[ -n $before ]] || fail "no terminal mode recorded before the run"
  [[ $before == "$after" ]] ||
    fail "terminal mode not restored:"$'\n'"  before: $before"$'\n'"  after:  $after"
  wait_until "the cursor shown after the run" cursor_shown
  local rows
  rows=$(tm display-message -p -t "$CASE" '#{pane_height}')
  [[ $(tm display-message -p -t "$CASE" '#{scroll_region_upper} #{scroll_region_lower}') == \
    "0 $((rows - 1))" ]] || fail "a scroll region is left set"
}

# "shown ROW COLUMN" or "hidden ROW COLUMN", counted from 1.
pane_cursor() {
  local flag y x
  read -r flag y x < <(tm display-message -p -t "$CASE" '#{cursor_flag} #{cursor_y} #{cursor_x}')
  [[ $flag == 1 ]] && printf 'shown ' || printf 'hidden '
  echo "$((y + 1)) $((x + 1))"
}

cursor_is() { [[ $(pane_cursor) == "$1" ]]; }
cursor_shown() { [[ $(pane_cursor) == "shown "* ]]; }

# wait_cursor "shown|hidden ROW COLUMN"
wait_cursor() { wait_until "the cursor $1" cursor_is "$1"; }

# ---------------------------------------------------------------------------------------------
# The display model's prediction

# predict COLUMNS ROWS START_ROW START_COLUMN KEYS [FILLED_ROWS]: what the model shows after the
# whole run: MODEL_ROWS (every row at full width), MODEL_CURSOR ("ROW COLUMN"), MODEL_LOST (the
# rows scrolled off the top, oldest first).
predict() {
  local -a lines
  mapfile -t lines < <(cd "$WORK" && "$SCREEN_MODEL" "$@")
  # After a resize the model has the last size's rows.
  local rows=0
  while ((rows < ${#lines[@]})) && [[ ${lines[rows]} != "cursor "* ]]; do rows=$((rows + 1)); done
  ((rows < ${#lines[@]})) || fail "the screen model gave no screen"
  MODEL_ROWS=("${lines[@]:0:rows}")
  MODEL_CURSOR=${lines[rows]#cursor }
  MODEL_LOST=()
  local line
  for line in "${lines[@]:rows+1}"; do MODEL_LOST+=("${line#lost }"); done
}

# The pane shows the model's rows cell by cell. With END_TEXT, the model's cursor row holds
# END_TEXT instead: the shell went on there after the program.
screen_is_model() {
  local end_text=${1-} end_row=${MODEL_CURSOR%% *} r
  for r in "${!MODEL_ROWS[@]}"; do
    if [[ -n $end_text && $((r + 1)) == "$end_row" ]]; then
      row_is "$r" "$end_text" || return 1
    else
      [[ $(printf '%-*s' "${#MODEL_ROWS[r]}" "${SCREEN[r]-}") == "${MODEL_ROWS[r]}" ]] || return 1
    fi
  done
}

wait_model_screen() {
  local what="the model's screen" r
  for r in "${!MODEL_ROWS[@]}"; do what+=$(printf '\n  row %2d: |%s|' "$r" "${MODEL_ROWS[r]}"); done
  [[ -n ${1-} ]] && what+=$'\n'"  with |$1| on row $((${MODEL_CURSOR%% *} - 1))"
  wait_until "$what" screen_is_model "${1-}"
}

# The rows that left the top of the screen are in the pane's scrollback, as the model lost them,
# after the BEFORE rows (0 unless given) that were there before the program started.
expect_scrollback_is_model() {
  local before=${1:-0} size
  size=$(tm display-message -p -t "$CASE" '#{history_size}')
  [[ $size == $((before + ${#MODEL_LOST[@]})) ]] ||
    fail "the scrollback holds $size rows, the model lost ${#MODEL_LOST[@]} after $before"
  local -a history
  mapfile -t history < <(tm capture-pane -p -t "$CASE" -S - -E -1)
  local r
  for r in "${!MODEL_LOST[@]}"; do
    [[ ${history[before + r]-} =~ ^"${MODEL_LOST[r]}"\ *$ ]] ||
      fail "scrollback row $((before + r)) is |${history[before + r]-}|," \
        "the model lost |${MODEL_LOST[r]}|"
  done
}

# The terminal's whole history and screen, oldest row first, as the rows of HISTORY: rows that
# the terminal folded joined again, trailing blanks cut, the empty rows after the last cut.
capture_history() {
  mapfile -t HISTORY < <(tm capture-pane -p -J -S - -E - -t "$CASE" | sed 's/ *$//')
  while ((${#HISTORY[@]} > 0)) && [[ -z ${HISTORY[-1]} ]]; do unset 'HISTORY[-1]'; done
}

# expect_history_is_model START_ROW SHELL_ROW...: after a normal end, the terminal's history and
# screen hold the shell's rows, each once, and right below them every row of the program once:
# the model's rows from its start row on, those it lost and those on its screen, to its cursor's
# row, where the shell wrote DONE:0. Wherever the terminal put a row when its size changed, no
# row is there twice or missing.
expect_history_is_model() {
  local start_row=$1 r
  shift
  local -a model=() want
  for r in "${MODEL_LOST[@]}" "${MODEL_ROWS[@]}"; do model+=("${r%"${r##*[! ]}"}"); done
  local cursor_row=$((${#MODEL_LOST[@]} + ${MODEL_CURSOR%% *} - 1))
  want=("$@" "${model[@]:start_row-1:cursor_row-start_row+1}" "DONE:0")
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  capture_history
  for r in "${!want[@]}"; do
    [[ ${HISTORY[r]-} == "${want[r]}" ]] && continue
    printf '  history %3d |%s|   want |%s|\n' "$r" "${HISTORY[r]-}" "${want[r]}"
    fail "history row $r differs from the model's"
  done
  ((${#HISTORY[@]} == ${#want[@]})) ||
    fail "the history has ${#HISTORY[@]} rows, ${#want[@]} wanted; after them: ${HISTORY[*]:${#want[@]}}"
}

BANNER=(
  "************************************"
  "Find the least squares linear fit***"
  "  y = a + b*x                       "
  "************************************"
  ""
)
FIRST_PROMPT="Read data from a file (Y/n)? "

KEYBOARD_KEYS=$'n\r1\r3\r\r2\r5\rn\r'

# After "Hit any key to return to system" on row ROW: the program is still there and waits for a
# key, its cursor hidden; nothing comes after the prompt until one key ends it, with a line end
# and status 0.
expect_key_wait_then_end() {
  local row=$1 pid
  pid=$(kavlorn_pid)
  wait_reading_terminal "$pid"
  capture
  row_is $((row + 1)) "" || fail "something was written after the closing prompt"
  [[ -e $WORK/$CASE.after ]] && fail "kavlorn ended without waiting for a key"
  wait_cursor "hidden $((row + 1)) 32"
  tm send-keys -t "$CASE" -l x
  expect_end $((row + 1)) 0
  expect_mode_restored
}

# Types each line of KEYS (CR-ended) once the program waits for input. Where the rows stand
# depends on the case; the screen is compared with the model's at the end.
type_when_asked() {
  local keys=$1 line pid
  pid=$(kavlorn_pid)
  while [[ -n $keys ]]; do
    line=${keys%%$'\r'*}
    keys=${keys#*$'\r'}
    wait_reading_terminal "$pid"
    type_line "$line"
  done
}

# A normal end: the model's screen with DONE:0 where the program left its cursor, and the
# terminal as it was before.
expect_normal_end_as_model() {
  wait_model_screen "DONE:0"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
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
  predict 80 25 1 1 $'\rnosuch.dat\r'
  wait_model_screen "DONE:0"
}

# Rows printed before the program, then a clear: the program starts on row 1 all the same.
case_keyboard_run() {
  start_case keyboard 80 25 10 clear
  wait_rows 0 "${BANNER[@]}" "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  wait_cursor "shown 6 30"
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
  predict 80 25 1 1 "$KEYBOARD_KEYS"
  expect_normal_end_as_model
}

# The screen is full and the program starts on the bottom row: its first output scrolls once and
# goes on one row higher, the bottom row stays empty, and every row that leaves the top is in the
# scrollback.
case_bottom_row_of_a_full_screen() {
  start_case bottom_row 80 25 24
  type_when_asked "$KEYBOARD_KEYS"
  predict 80 25 25 1 "$KEYBOARD_KEYS" 24
  expect_normal_end_as_model
  capture
  row_is 24 "" || fail "the bottom row is not empty"
  expect_scrollback_is_model
}

# 40 columns: the file-name prompt wraps at the margin.
case_forty_columns() {
  printf '1 3\r\n2 5\r\n' >"$WORK/line.dat"
  start_case forty 40 25
  type_when_asked $'\rline.dat\r'
  predict 40 25 1 1 $'\rline.dat\r'
  expect_normal_end_as_model
  capture
  rows_are 6 "Filename containing x-y data in 2-column" " format: line.dat" ||
    fail "the file-name prompt did not wrap at column 40"
}

# 25 columns: the banner wraps, and the count, which does not fit after its label, moves to a
# fresh row.
case_twenty_five_columns() {
  start_case narrow 25 25
  type_when_asked "$KEYBOARD_KEYS"
  predict 25 25 1 1 "$KEYBOARD_KEYS"
  expect_normal_end_as_model
  some_row_is "Number of points read = " || fail "no row holds the count's label alone"
  some_row_is " 2 " || fail "no row holds the count alone"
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

# SIGTERM during the key wait after an error, while the cursor is hidden: it is shown again.
case_killed_at_key_wait() {
  start_case killed_at_key_wait
  type_when_asked $'\rnosuch.dat\r'
  wait_rows 10 "Hit any key to return to system"
  local pid
  pid=$(kavlorn_pid)
  wait_reading_terminal "$pid"
  wait_cursor "hidden 11 32"
  kill -s TERM "$pid" || fail "could not send SIGTERM to $pid"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
  wait_until "a row |DONE:143|" some_row_is "DONE:143"
}

# Typing and editing a value with the cursor keys, Ins, Del, Backspace and the word moves: the
# line on the screen is the edited one, and the run goes on as the model predicts.
case_editing_keys() {
  start_case editing
  wait_rows 5 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  type_line n
  wait_rows 7 "x(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  # 25, Left, 7: "27"; Home, Ins, 1: "127"; End, x, Backspace; Home, Del: "27"; Ctrl-Right, " 9":
  # "27 9"; Ctrl-Left twice to the start; Del: "7 9", which reads as 79.
  tm send-keys -t "$CASE" 2 5 Left 7 Home IC 1 End x BSpace
  wait_rows 7 "x(1) = 127"
  wait_cursor "shown 8 11"
  tm send-keys -t "$CASE" Home DC C-Right Space 9 C-Left C-Left
  wait_rows 7 "x(1) = 27 9"
  wait_cursor "shown 8 8"
  tm send-keys -t "$CASE" DC Enter
  wait_rows 7 "x(1) = 7 9" "y(1) = "
  type_when_asked $'3\r\r1\r1\rn\r'
  predict 80 25 1 1 $'n\r25\e[D7\e[1~\e[2~1\e[4~x\x7f\e[1~\e[3~\e[1;5C 9\e[1;5D\e[1;5D\e[3~\r3\r\r1\r1\rn\r'
  expect_normal_end_as_model
}

KEY_LINE="1       2       3       4       5       6       7       8       9       10"

# Ctrl-T shows the function-key line on the bottom row without moving the cursor; it stays for
# the next line and goes with the next Ctrl-T.
case_function_key_line() {
  start_case key_line
  wait_rows 5 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" C-t
  wait_rows 24 "$KEY_LINE"
  wait_cursor "shown 6 30"
  type_line n
  wait_rows 7 "x(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  row_is 24 "$KEY_LINE" || fail "the key line went with the line"
  tm send-keys -t "$CASE" C-t
  wait_rows 24 ""
  wait_cursor "shown 8 8"
  tm send-keys -t "$CASE" C-c
  wait_rows 7 "x(1) = *Break*" "Hit any key to return to system"
  expect_key_wait_then_end 8
}

# The pane has had a bell since its session began.
bell_rang() { [[ $(tm display-message -p -t "$CASE" '#{window_bell_flag}') == 1 ]]; }

# A paste of 300 digits at x(1): the line stops at the limit with a bell, no character before
# the first refused group is lost, and the value is then read (too large: "Overflow").
case_paste_past_the_limit() {
  start_case paste
  wait_rows 5 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  type_line n
  wait_rows 7 "x(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  bell_rang && fail "a bell too early"
  local digits="" i
  for ((i = 0; i < 30; i++)); do digits+=1234567890; done
  printf '%s' "$digits" >"$WORK/paste"
  tm load-buffer -b pasted "$WORK/paste"
  tm paste-buffer -b pasted -t "$CASE"
  wait_until "the bell" bell_rang
  wait_reading_terminal "$(kavlorn_pid)"
  capture
  local line="${SCREEN[7]}${SCREEN[8]}${SCREEN[9]}${SCREEN[10]}"
  line=${line#x(1) = }
  local typed=${line%% *}
  ((${#typed} >= 240 && ${#typed} <= 255)) || fail "the line holds ${#typed} characters"
  [[ ${typed:0:240} == "${digits:0:240}" ]] || fail "characters lost before the limit"
  row_is 11 "" || fail "the line runs past four rows"
  tm send-keys -t "$CASE" Enter
  wait_until "Overflow and Redo from start" some_row_is "Redo from start"
  some_row_is "Overflow" || fail "no Overflow"
  tm send-keys -t "$CASE" C-c
  wait_rows 14 "*Break*" "Hit any key to return to system"
  expect_key_wait_then_end 15
}

# Esc alone erases what was typed, on the screen too, and the cursor goes back to where the input
# began. Then Ctrl-C after 12 at x(1): the break stands right after the typed text.
case_break_after_typed_text() {
  start_case break_after_text
  wait_rows 5 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  type_line n
  wait_rows 7 "x(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l 9876
  wait_rows 7 "x(1) = 9876"
  tm send-keys -t "$CASE" Escape
  wait_rows 7 "x(1) = "
  wait_cursor "shown 8 8"
  tm send-keys -t "$CASE" -l 12
  wait_rows 7 "x(1) = 12"
  tm send-keys -t "$CASE" Left Left C-c
  wait_rows 7 "x(1) = 12*Break*" "Hit any key to return to system"
  expect_key_wait_then_end 8
}

# Refused entries at x(1): an empty row, the message, "Redo from start", and
# the next try on a fresh row without the label; then Ctrl-C after typed
# text at "More data (Y/n)? ".
case_asked_again_then_break() {
  start_case asked_again
  wait_rows 5 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  type_line n
  wait_rows 6 "Enter x,y:" "x(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  type_line abc
  wait_rows 7 "x(1) = abc" "" "Redo from start"
  wait_reading_terminal "$(kavlorn_pid)"
  type_line 1e39
  wait_rows 10 "1e39" "" "Overflow" "Redo from start"
  wait_reading_terminal "$(kavlorn_pid)"
  type_line 2.5
  wait_rows 14 "2.5" "y(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  type_line 3
  wait_rows 15 "y(1) = 3" "More data (Y/n)? "
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l ab
  wait_rows 16 "More data (Y/n)? ab"
  tm send-keys -t "$CASE" C-c
  wait_rows 16 "More data (Y/n)? ab*Break*" "Hit any key to return to system"
  expect_key_wait_then_end 17
}

# ---------------------------------------------------------------------------------------------
# What the screen held before the start, stops, signals, reports and type-ahead

BOTTOM_TEXT="BOTTOM-ROW-TEXT-$(printf '%050d' 0)"

# Text stands on row R when the program starts: rows 1 to R - 1 are the model's after every
# scroll, row R keeps that text for the whole run, and every row that leaves the top reaches
# the scrollback. WHERE: "above" starts the program on row R - 1, "on" starts it on row R
# itself, right after the text (a shell prompt).
case_text_on_the_bottom_row() {
  local where=$1 text start
  if [[ $where == above ]]; then
    text=$BOTTOM_TEXT
    CASE_ENV=(PRINT="$text\\033[1A\\r")
    start="24 1"
  else
    text='PROMPT$ '
    CASE_ENV=(PRINT="$text")
    start="25 9"
  fi
  start_case "bottom_text_$where" 80 25 40
  type_when_asked "$KEYBOARD_KEYS"
  # shellcheck disable=SC2086 # START_ROW START_COLUMN
  predict 80 25 $start "$KEYBOARD_KEYS" 40 "$text"
  expect_normal_end_as_model
  capture
  row_is 24 "$text" || fail "row R does not hold its text"
  # 40 lines on 25 rows: fill 1 to fill 16 were in the scrollback before the start.
  expect_scrollback_is_model 16
}

# The function-key line shown at the end is blanked before the terminal is handed back, at a
# normal end, after the key wait of a break or an error, and after a fatal signal.
case_key_line_blanked_at_the_end() {
  local ending=$1
  start_case "key_line_at_${ending}_end" 80 25 0 clear
  wait_rows 5 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" C-t
  wait_rows 24 "$KEY_LINE"
  case $ending in
    normal)
      type_when_asked "$KEYBOARD_KEYS"
      wait_rows 15 "slope =      2 " "DONE:0"
      ;;
    break)
      tm send-keys -t "$CASE" C-c
      wait_rows 6 "Hit any key to return to system"
      expect_key_wait_then_end 6
      ;;
    error)
      type_when_asked $'\rnosuch.dat\r'
      wait_rows 10 "Hit any key to return to system"
      expect_key_wait_then_end 10
      ;;
    signal)
      kill -s TERM "$(kavlorn_pid)"
      wait_until "a row |DONE:143|" some_row_is "DONE:143"
      ;;
  esac
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
  wait_rows 24 ""
}

# Stopped at x(1) with 12 typed and the key line shown, the terminal is handed back (its mode,
# the cursor, a blank row R, the program's rows blanked and the cursor on its first cell); the
# shell writes its line there; resumed, the program is raw again and draws its whole display
# from the model below the shell's line, the cursor in place in its shape (the underline of
# overwrite mode), and the run goes on.
case_stop_and_resume() {
  CASE_ENV=(JOBS=1)
  start_case stop_resume 80 25 0 clear
  local pid tty
  pid=$(kavlorn_pid)
  tty=$(tm display-message -p -t "$CASE" '#{pane_tty}')
  type_when_asked $'n\r'
  wait_rows 7 "x(1) = "
  wait_reading_terminal "$pid"
  tm send-keys -t "$CASE" C-t
  tm send-keys -t "$CASE" -l 12
  wait_rows 24 "$KEY_LINE"
  wait_rows 7 "x(1) = 12"
  kill -s TSTP "$pid"
  wait_until "kavlorn stopped" process_stopped "$pid"
  [[ $(stty -g <"$tty") == "$(<"$WORK/$CASE.before")" ]] || fail "the mode is not restored at the stop"
  wait_rows 24 ""
  wait_until "the cursor shown at the stop" cursor_shown
  # The shell's note of the stop starts where the program's first row was: the rows above the
  # cursor are the shell's.
  wait_until "the shell's note of the stop" some_row_is "~^\\[1\\]\\+ +Stopped"
  local -a shell
  shell=("${SCREEN[@]:0:$(($(pane_cursor | cut -d' ' -f2) - 1))}" "the shell wrote here")
  printf 'the shell wrote here\r\n' >"$tty"
  tm pipe-pane -O -t "$CASE" "cat >'$WORK/$CASE.resumed'"
  touch "$WORK/$CASE.fg"
  # Drawn again, a row ends where its last character stands: the banner's closing blanks are
  # blank cells now.
  local first=${#shell[@]}
  wait_rows 0 "${shell[@]}" "${BANNER[0]}" "${BANNER[1]}" "  y = a + b*x" "${BANNER[3]}" \
    "" "${FIRST_PROMPT}n" "Enter x,y:" "x(1) = 12"
  wait_rows 24 "$KEY_LINE"
  wait_cursor "shown $((first + 8)) 10"
  wait_reading_terminal "$pid"
  tm pipe-pane -t "$CASE"
  grep -q $'\e\\[3 q' "$WORK/$CASE.resumed" || fail "the cursor shape was not sent again"
  [[ $(stty -g <"$tty") != "$(<"$WORK/$CASE.before")" ]] || fail "not raw after the resume"
  tm send-keys -t "$CASE" C-t
  wait_rows 24 ""
  type_when_asked $'\r3\r\r2\r5\rn\r'
  predict 80 25 1 1 $'n\r\x1412\x14\r3\r\r2\r5\rn\r'
  expect_history_is_model 1 "${shell[@]}"
}

process_stopped() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat%% *} == T ]]
}

# A burst at the first prompt: typed text, then a sequence that names no key (or the typed text
# inside one). The text shows at once and the cursor waits after it, before any further key.
case_sequences_that_name_no_key() {
  start_case no_key 80 25 0 clear
  wait_rows 5 "$FIRST_PROMPT"
  local -a bursts=(
    "abc" "61 62 63 1b 5b 39 39 7e"
    "ab" "61 62 1b 5b 47"
    "ab" "61 62 1b 5b 4d 20 21 21"
    "ab" "61 62 1b 5b 3c 30 3b 33 3b 34 4d"
    "ab" "61 62 1b 5b 49"
    "ab" "61 62 1b 5d 31 30 3b 72 67 62 3a 66 2f 66 2f 66 07"
    "ab" "61 62 1b 5d 31 31 3b 3f 1b 5c"
    "12.5" "1b 5b 32 30 30 7e 31 32 2e 35 1b 5b 32 30 31 7e"
  )
  local b
  for ((b = 0; b < ${#bursts[@]}; b += 2)); do
    wait_reading_terminal "$(kavlorn_pid)"
    # shellcheck disable=SC2086 # one argument per byte
    tm send-keys -t "$CASE" -H ${bursts[b + 1]}
    wait_rows 5 "$FIRST_PROMPT${bursts[b]}"
    wait_cursor "shown 6 $((30 + ${#bursts[b]}))"
    tm send-keys -t "$CASE" Escape
    wait_rows 5 "$FIRST_PROMPT"
    wait_cursor "shown 6 30"
  done
  bell_rang && fail "a string's text was typed and rang the bell"
  tm send-keys -t "$CASE" C-c
  wait_rows 5 "$FIRST_PROMPT*Break*"
  expect_key_wait_then_end 6
}

# A paste into a terminal with bracketed paste on: the markers are dropped, the text shows
# before Enter is pressed, and the value is read.
case_bracketed_paste() {
  CASE_ENV=(PRINT='\033[?2004h')
  start_case bracketed_paste 80 25 0 clear
  wait_rows 5 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  type_line n
  wait_rows 7 "x(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  printf '12.5' >"$WORK/paste"
  tm load-buffer -b pasted "$WORK/paste"
  tm paste-buffer -p -b pasted -t "$CASE"
  wait_rows 7 "x(1) = 12.5"
  wait_cursor "shown 8 12"
  tm send-keys -t "$CASE" Enter
  wait_rows 8 "y(1) = "
  tm send-keys -t "$CASE" C-c
  wait_rows 8 "y(1) = *Break*"
  expect_key_wait_then_end 9
}

# Keys typed while the shell still sleeps before the program: each Enter, which the line
# discipline turned into a line feed, is Enter for the program.
case_typed_before_the_start() {
  CASE_ENV=(SLEEP=2)
  open_pane typed_ahead 80 25 0 clear
  sleep 0.3
  tm send-keys -t "$CASE" n Enter 1 Enter
  [[ -e $WORK/$CASE.pid ]] && fail "kavlorn started before the keys were typed"
  wait_file "$WORK/$CASE.pid" "kavlorn to start"
  wait_until "the typed answers" some_row_is "${FIRST_PROMPT}n"
  some_row_is "x(1) = 1" || wait_until "x(1) = 1" some_row_is "x(1) = 1"
  wait_until "the prompt for y(1)" some_row_is "y(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" C-c
  wait_until "the break" some_row_is "y(1) = *Break*"
  kill -s TERM "$(kavlorn_pid)"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
}

# A paste at "Hit any key to return to system": its first key ends the wait, and the rest is
# left for the shell, which reads it with the Enter typed after.
case_end_wait_takes_one_key() {
  CASE_ENV=(REST=1)
  start_case end_wait_one_key 80 25 0 clear
  type_when_asked $'\rnosuch.dat\r'
  wait_rows 10 "Hit any key to return to system"
  wait_reading_terminal "$(kavlorn_pid)"
  printf 'abc' >"$WORK/paste"
  tm load-buffer -b pasted "$WORK/paste"
  tm paste-buffer -b pasted -t "$CASE"
  wait_rows 11 "DONE:0"
  tm send-keys -t "$CASE" Enter
  wait_rows 12 "" "REST:bc"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
}

# At 40x12 an answer that ends exactly at the right margin of the window's last row; a 6 typed
# there wraps onto a new row and scrolls the window, and Backspace takes it back. Sent one at a
# time or in one burst (the 6 then waits behind the Backspace as a typed group), the 6 is echoed
# with its scroll before the Backspace acts: the screen is the model's either way.
case_placed_group_scrolls() {
  local mode=$1 answer
  start_case "placed_group_$mode" 40 12 0 clear
  type_when_asked $'n\r1\r37\r'
  answer=$(printf 'a%.0s' {1..103})
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l -- "$answer"
  wait_cursor "shown 11 41"
  wait_reading_terminal "$(kavlorn_pid)"
  if [[ $mode == burst ]]; then
    tm send-keys -t "$CASE" 6 BSpace
  else
    tm send-keys -t "$CASE" 6
    wait_cursor "shown 11 2"
    wait_reading_terminal "$(kavlorn_pid)"
    tm send-keys -t "$CASE" BSpace
  fi
  wait_cursor "shown 10 40"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" C-c
  wait_until "the closing prompt" some_row_is "Hit any key to return to system"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l x
  predict 40 12 1 1 $'n\r1\r37\r'"$answer"$'6\x7f\x03'
  expect_normal_end_as_model
  expect_scrollback_is_model
}

# A UTF-8 terminal: é is one character in one cell, Backspace takes all of it, a character that
# code page 437 lacks rings the bell and changes nothing, and a name typed with é finds the file
# that the disk holds under that name in UTF-8.
case_utf8_keyboard() {
  CASE=utf8_keys
  [[ -n $UTF8_LOCALE ]] || fail "no UTF-8 locale on this machine (locale -a)"
  printf '1 3\r\n2 5\r\n' >"$WORK/é.dat"
  CASE_ENV=(LC_ALL="$UTF8_LOCALE")
  start_case utf8_keys 80 25 0 clear
  wait_rows 5 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l é
  wait_rows 5 "${FIRST_PROMPT}é"
  wait_cursor "shown 6 31"
  tm send-keys -t "$CASE" BSpace
  wait_rows 5 "$FIRST_PROMPT"
  wait_cursor "shown 6 30"
  bell_rang && fail "a bell too early"
  tm send-keys -t "$CASE" -l €
  wait_until "the bell" bell_rang
  wait_reading_terminal "$(kavlorn_pid)"
  wait_rows 5 "$FIRST_PROMPT"
  wait_cursor "shown 6 30"
  tm send-keys -t "$CASE" Enter
  wait_rows 6 "Filename containing x-y data in 2-column format: "
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l é.dat
  wait_cursor "shown 7 55"
  tm send-keys -t "$CASE" Enter
  wait_rows 6 "Filename containing x-y data in 2-column format: é.dat" \
    "Number of points read =  2 " \
    "intercept =  1 " \
    "slope =      2 " \
    "DONE:0"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
}

run() {
  # shellcheck disable=SC2053 # a glob
  [[ -n ${KAVLORN_TERM_ONLY:-} && $1 != $KAVLORN_TERM_ONLY ]] && return 0
  # shellcheck disable=SC2053 # a glob
  [[ -n ${KAVLORN_TERM_SKIP:-} && "$*" == $KAVLORN_TERM_SKIP ]] && return 0
  local started
  started=$(now_ms)
  "$@"
  echo "ok   $CASE ($(($(now_ms) - started)) ms)"
  tm kill-session -t "$CASE" >/dev/null 2>&1
}

run case_banner_and_missing_file
run case_keyboard_run
run case_bottom_row_of_a_full_screen
run case_forty_columns
run case_twenty_five_columns
run case_break_at_first_prompt
run case_killed_at_prompt TERM 143
run case_killed_at_prompt HUP 129
run case_killed_at_prompt USR1 138
run case_killed_at_prompt ALRM 142
# qemu-user keeps the lowest real-time signals for itself and does not pass them on.
[[ -z ${KAVLORN_EMULATED:-} ]] && run case_killed_at_prompt RTMIN 162
run case_killed_at_key_wait
run case_editing_keys
run case_function_key_line
run case_paste_past_the_limit
run case_break_after_typed_text
run case_asked_again_then_break
run case_text_on_the_bottom_row above
run case_text_on_the_bottom_row on
for ending in normal break error signal; do run case_key_line_blanked_at_the_end "$ending"; done
run case_stop_and_resume
run case_sequences_that_name_no_key
run case_bracketed_paste
run case_typed_before_the_start
run case_end_wait_takes_one_key
run case_placed_group_scrolls one_at_a_time
run case_placed_group_scrolls burst
run case_utf8_keyboard
# shellcheck source=data_source_cases.sh
source "$(dirname "${BASH_SOURCE[0]}")/data_source_cases.sh"
# shellcheck source=screen_state_cases.sh
source "$(dirname "${BASH_SOURCE[0]}")/screen_state_cases.sh"
# shellcheck source=dumb_terminal_cases.sh
source "$(dirname "${BASH_SOURCE[0]}")/dumb_terminal_cases.sh"
# shellcheck source=slow_link_cases.sh
source "$(dirname "${BASH_SOURCE[0]}")/slow_link_cases.sh"
echo "all terminal cases passed"
