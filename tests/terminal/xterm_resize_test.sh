#!/usr/bin/env bash
# The resize cases of terminal_test.sh in xterm, a terminal that keeps its rows on a resize
# where tmux reflows them: xterm on a virtual X display of our own, its window resized as a
# user drags it, its screen read through its print action and compared cell by cell with the
# screen that the display model predicts. Then xterm -cjk_width, which draws the East Asian
# Ambiguous characters (é, ±, °) two cells wide.
#
#   xterm_resize_test.sh KAVLORN_BINARY SCREEN_MODEL_BINARY [CURSOR_QUERY_PROXY_BINARY]
#
# Exit status: 0 all passed, 1 a case failed, 77 skipped (no xterm, Xvfb or xdotool).

set -u

KAVLORN=${1:?usage: xterm_resize_test.sh KAVLORN_BINARY SCREEN_MODEL_BINARY}
SCREEN_MODEL=${2:?usage: xterm_resize_test.sh KAVLORN_BINARY SCREEN_MODEL_BINARY}
PROXY=${3:-}
WAIT_SECONDS=${KAVLORN_TERM_WAIT_SECONDS:-8}

for tool in xterm Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
KAVLORN=$(cd "$(dirname "$KAVLORN")" && pwd)/$(basename "$KAVLORN")
SCREEN_MODEL=$(cd "$(dirname "$SCREEN_MODEL")" && pwd)/$(basename "$SCREEN_MODEL")
[[ -n $PROXY ]] && PROXY=$(cd "$(dirname "$PROXY")" && pwd)/$(basename "$PROXY")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kavlorn-xterm.XXXXXX") || exit 1
XVFB=""
XTERM=""
cleanup() {
  [[ -n $XTERM ]] && kill "$XTERM" 2>/dev/null
  [[ -n $XVFB ]] && kill "$XVFB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

now_ms() { date +%s%3N; }

CASE=""
fail() {
  echo "FAIL [$CASE]: $*"
  [[ -n ${SHOWN+x} ]] && printf '  |%s|\n' "${SHOWN[@]}"
  exit 1
}

# shellcheck source=../support/virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
start_virtual_display "$WORK" "$WAIT_SECONDS" || fail "Xvfb did not start"

# Settings of the next start_xterm beyond its size: XTERM_LOCALE (C unless set), XTERM_OPTIONS
# (more options of xterm), KAVLORN_WRAP (a command that runs the program).
XTERM_LOCALE=C
XTERM_OPTIONS=()
KAVLORN_WRAP=()

# start_xterm NAME COLUMNS ROWS [FILL]: xterm runs kavlorn after a clear and FILL rows of the
# shell ("fill 1", ...), then shows its status; the shell has job control, and a stopped kavlorn
# is brought back with fg once the file NAME.fg exists. F12 prints the screen into NAME.print,
# F11 the saved lines and the screen.
start_xterm() {
  CASE=$1
  : >"$WORK/$CASE.print"
  # shellcheck disable=SC2016 # expanded by the inner shell
  env -i PATH="$PATH" HOME="$WORK" DISPLAY="$DISPLAY" LC_ALL="$XTERM_LOCALE" \
    xterm "${XTERM_OPTIONS[@]}" -geometry "$2x$3" \
    -xrm "XTerm*printerCommand: cat >>'$WORK/$CASE.print'" \
    -xrm 'XTerm*VT100.translations: #override <Key>F12: print()\n<Key>F11: print-everything()' \
    -e bash --norc --noprofile -c 'cd "$1"; clear; i=1
      while [ "$i" -le "$2" ]; do echo "fill $i"; i=$((i + 1)); done
      fg_file=$3; shift 3
      set -m; "$@"; status=$?
      if [ "$status" -eq 148 ]; then
        until [ -e "$fg_file" ]; do sleep 0.05; done
        fg >/dev/null; status=$?
      fi
      echo "DONE:$status"; exec sleep 120' sh "$WORK" "${4:-0}" "$WORK/$CASE.fg" \
    "${KAVLORN_WRAP[@]}" "$KAVLORN" &
  XTERM=$!
  local deadline=$(($(now_ms) + WAIT_SECONDS * 1000))
  WINDOW=""
  until [[ -n $WINDOW ]]; do
    (($(now_ms) > deadline)) && fail "xterm did not open its window"
    sleep 0.1
    WINDOW=$(xdotool search --pid "$XTERM" 2>/dev/null | head -1)
  done
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null
}

stop_xterm() {
  kill "$XTERM" 2>/dev/null
  wait "$XTERM" 2>/dev/null
  XTERM=""
}

# The screen now, one row per element of SHOWN (trailing blanks cut), each cell beyond ASCII as
# "?" as the model shows it: a letter with combining marks is one cell, and the second cell of
# a character drawn two cells wide, which xterm prints as U+FFFF, is one more. With
# "everything", the saved lines first.
# The job of kavlorn that this case's xterm runs, the child of its shell, which job control
# leads in a process group of its own (under an emulator or a wrapper, the group holds them
# too): other tests run the same program at the same time.
kavlorn_job_in_xterm() {
  local shell_pid
  shell_pid=$(pgrep -P "$XTERM" | head -n 1)
  [[ -n $shell_pid ]] && pgrep -P "$shell_pid" | head -n 1
}

SHOWN=()
read_screen() {
  : >"$WORK/$CASE.print"
  xdotool key --window "$WINDOW" "$([[ ${1-} == everything ]] && echo F11 || echo F12)"
  local deadline=$(($(now_ms) + 2000))
  until [[ -s $WORK/$CASE.print ]]; do
    (($(now_ms) > deadline)) && fail "xterm printed no screen"
    sleep 0.02
  done
  sleep 0.1
  mapfile -t SHOWN < <(sed 's/\r$//; s/\x1b#[0-9]//g; s/\x1b\[[0-9;]*m//g; s/ *$//' "$WORK/$CASE.print" |
    perl -pe 's/[\x20-\x7e](?:\xcc[\x80-\xbf]|\xcd[\x80-\xaf])+/?/g;
      s/[\xc0-\xdf][\x80-\xbf]|[\xe0-\xef][\x80-\xbf]{2}|[\xf0-\xf7][\x80-\xbf]{3}/?/g')
}

# wait_text TEXT: until some row shows TEXT (a regular expression for the whole row).
wait_text() {
  local deadline=$(($(now_ms) + WAIT_SECONDS * 1000)) row
  while :; do
    read_screen
    for row in "${SHOWN[@]}"; do [[ $row =~ ^$1$ ]] && return 0; done
    (($(now_ms) > deadline)) && fail "timed out waiting for a row |$1|"
    sleep 0.1
  done
}

# Types each CR-ended line of KEYS once its predecessor is shown; then waits a little, since
# xterm has no way to tell that the program reads.
type_lines() {
  local keys=$1 line
  while [[ -n $keys ]]; do
    line=${keys%%$'\r'*}
    keys=${keys#*$'\r'}
    [[ -n $line ]] && xdotool type --delay 20 -- "$line"
    xdotool key Return
    sleep 0.15
  done
}

resize_window() {
  xdotool windowsize --usehints "$WINDOW" "$1" "$2"
  sleep 0.5
}

# The screen equals the model's for the keys, with DONE:0 on the model's cursor row and the
# bottom row blank (the function-key line is blanked at the end).
expect_model() {
  local resizes=$1
  shift
  local -a lines
  mapfile -t lines < <(cd "$WORK" && KAVLORN_MODEL_RESIZES=$resizes "$SCREEN_MODEL" "$@")
  local rows=0
  while [[ ${lines[rows]} != "cursor "* ]]; do rows=$((rows + 1)); done
  local cursor=${lines[rows]#cursor } want r
  wait_text "DONE:0"
  for ((r = 0; r < rows; r++)); do
    want=${lines[r]%"${lines[r]##*[! ]}"}
    ((r + 1 == rows)) && want=""
    ((r + 1 == ${cursor%% *})) && want="DONE:0"
    [[ ${SHOWN[r]-} == "$want" ]] || fail "row $r is |${SHOWN[r]-}|, the model's |$want|"
  done
}

# expect_history_is_model RESIZES ARGUMENT... (screen_model's, with FILLED_ROWS): after the end,
# the saved lines and the screen hold the shell's FILLED_ROWS rows, each once, then the rows of
# SHELL_AFTER (the shell's note of a stop), and right below them every row of the program once,
# as the model has them from its start row on, lost or on its screen, to its cursor's row, where
# DONE:0 stands.
SHELL_AFTER=()
expect_history_is_model() {
  local resizes=$1 start_row=$4 fill=${7:-0}
  local -a lines want=() model=()
  mapfile -t lines < <(cd "$WORK" && KAVLORN_MODEL_RESIZES=$resizes "$SCREEN_MODEL" "${@:2}")
  local rows=0 r
  while [[ ${lines[rows]} != "cursor "* ]]; do rows=$((rows + 1)); done
  local cursor=${lines[rows]#cursor }
  for ((r = rows + 1; r < ${#lines[@]}; r++)); do model+=("${lines[r]#lost }"); done
  local lost=${#model[@]}
  for ((r = 0; r < rows; r++)); do model+=("${lines[r]%"${lines[r]##*[! ]}"}"); done
  for ((r = 1; r <= fill; r++)); do want+=("fill $r"); done
  want+=("${SHELL_AFTER[@]}" "${model[@]:start_row-1:lost+${cursor%% *}-start_row}" "DONE:0")
  SHELL_AFTER=()
  wait_text "DONE:0"
  read_screen everything
  while ((${#SHOWN[@]} > 0)) && [[ -z ${SHOWN[-1]} ]]; do unset 'SHOWN[-1]'; done
  for r in "${!want[@]}"; do
    [[ ${SHOWN[r]-} == "${want[r]}" ]] || fail "history row $r is |${SHOWN[r]-}|, want |${want[r]}|"
  done
  ((${#SHOWN[@]} == ${#want[@]})) || fail "the history has ${#SHOWN[@]} rows, ${#want[@]} wanted"
}

SEVEN_POINTS=$'n\r1\r1\r\r2\r2\r\r3\r3\r\r4\r4\r\r5\r5\r\r6\r6\r\r7\r7\r'

case_grow() {
  start_xterm grow 80 25
  wait_text "Read data from a file \(Y/n\)\?"
  resize_window 120 40
  xdotool key ctrl+t
  type_lines "$SEVEN_POINTS"$'n\r'
  expect_model "0:120x40" 80 25 1 1 $'\x14'"$SEVEN_POINTS"$'n\r'
  stop_xterm
}

case_shrink() {
  start_xterm shrink 80 25
  wait_text "Read data from a file \(Y/n\)\?"
  local before=$'n\r1\r3\r\r2\r5\r\r' after=$'5\r7\rn\r'
  type_lines "$before"
  wait_text "x\(3\) ="
  resize_window 40 12
  type_lines "$after"
  expect_model "${#before}:40x12" 80 25 1 1 "$before$after"
  stop_xterm
}

case_narrow_while_editing() {
  start_xterm narrow 80 25
  wait_text "Read data from a file \(Y/n\)\?"
  type_lines $'n\r'
  wait_text "x\(1\) ="
  local digits=123456789012345678901234567890123456789012345678901234567890
  xdotool type --delay 10 "$digits"
  wait_text "x\(1\) = $digits"
  resize_window 40 25
  local b
  for ((b = 0; b < 30; b++)); do xdotool key BackSpace; done
  wait_text "x\(1\) = ${digits:0:30}"
  xdotool key ctrl+u 7
  wait_text "x\(1\) = 7"
  type_lines $'\r3\r\r2\r5\rn\r'
  expect_model "$((2 + 60)):40x25" 80 25 1 1 \
    $'n\r'"$digits$(printf '\x7f%.0s' {1..30})"$'\x157\r3\r\r2\r5\rn\r'
  stop_xterm
}

# Three rows of the shell above the program; narrowed to 40 columns at x(1) with 45 digits
# typed, which xterm cuts at the margin where tmux folds them: the line is wrapped again below
# its prompt, and each row of the shell and of the program is in the history once.
case_narrow_below_shell_rows() {
  start_xterm narrow_below 80 25 3
  wait_text "Read data from a file \(Y/n\)\?"
  type_lines $'n\r'
  wait_text "x\(1\) ="
  local digits=123456789012345678901234567890123456789012345
  xdotool type --delay 10 "$digits"
  wait_text "x\(1\) = $digits"
  resize_window 40 25
  wait_text "x\(1\) = ${digits:0:33}"
  xdotool key ctrl+u 7
  wait_text "x\(1\) = 7"
  type_lines $'\r3\r\r2\r5\rn\r'
  expect_history_is_model "$((2 + 45)):40x25" 80 25 4 1 $'n\r'"$digits"$'\x157\r3\r\r2\r5\rn\r' 3
  stop_xterm
}

# Three rows of the shell above the program, stopped at x(1), the window taken to 60x20 while it
# is stopped, then fg: the stop blanked the program's rows and the shell wrote its note there;
# the display comes back right below the note at the new size, and the history holds each row
# of the shell and of the program once.
case_stopped_and_resized_below_shell_rows() {
  start_xterm stopped_below 80 25 3
  wait_text "Read data from a file \(Y/n\)\?"
  type_lines $'n\r'
  wait_text "x\(1\) ="
  local job
  job=$(kavlorn_job_in_xterm)
  if [[ -z $job ]] || ! kill -TSTP -- "-$job"; then fail "no kavlorn to stop"; fi
  wait_text "\[1\]\+ +Stopped.*"
  resize_window 60 20
  touch "$WORK/$CASE.fg"
  wait_text "x\(1\) ="
  type_lines $'5\r3\r\r2\r5\rn\r'
  read_screen everything
  local r
  SHELL_AFTER=()
  for ((r = 3; r < ${#SHOWN[@]}; r++)); do
    [[ ${SHOWN[r]} == "************************************" ]] && break
    SHELL_AFTER+=("${SHOWN[r]}")
  done
  [[ ${SHELL_AFTER[-1]-} =~ ^\[1\]\+\ +Stopped ]] || fail "no note of the stop above the banner"
  expect_history_is_model "2:60x20" 80 25 4 1 $'n\r5\r3\r\r2\r5\rn\r' 3
  stop_xterm
}

# shellcheck source=xterm_ambiguous_width_cases.sh
source "$(dirname "${BASH_SOURCE[0]}")/xterm_ambiguous_width_cases.sh"

# KAVLORN_TERM_ONLY, when set, is a glob of the case functions to run.
for case in case_grow case_shrink case_narrow_while_editing case_narrow_below_shell_rows \
  case_stopped_and_resized_below_shell_rows "${AMBIGUOUS_WIDTH_CASES[@]}"; do
  # shellcheck disable=SC2053 # a glob
  [[ -n ${KAVLORN_TERM_ONLY:-} && $case != $KAVLORN_TERM_ONLY ]] && continue
  started=$(now_ms)
  "$case"
  echo "ok   $CASE ($(($(now_ms) - started)) ms)"
done
echo "all xterm cases passed"
