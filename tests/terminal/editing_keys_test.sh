#!/usr/bin/env bash
# The editing keys as st and urxvt send them, pressed on a virtual X display of our own: st
# with keypad transmit mode off sends Delete as ESC [ P, Insert as ESC [ 4 h and Ctrl-End as
# ESC [ J, and urxvt sends Alt with a named key as ESC before the key's sequence. kavlorn's
# standard output goes to a file, where the accepted answer is written whole after its prompt.
#
#   editing_keys_test.sh KAVLORN_BINARY
#
# Exit status: 0 all passed, 1 a case failed, 77 skipped (no st, urxvt, Xvfb or xdotool).

set -u

KAVLORN=${1:?usage: editing_keys_test.sh KAVLORN_BINARY}
WAIT_SECONDS=${KAVLORN_TERM_WAIT_SECONDS:-8}

for tool in st urxvt Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
KAVLORN=$(cd "$(dirname "$KAVLORN")" && pwd)/$(basename "$KAVLORN")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kavlorn-keys.XXXXXX") || exit 1
XVFB=""
TERMINAL=""
cleanup() {
  [[ -n $TERMINAL ]] && kill "$TERMINAL" 2>/dev/null
  [[ -n $XVFB ]] && kill "$XVFB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

now_ms() { date +%s%3N; }

CASE=""
fail() {
  echo "FAIL [$CASE]: $*"
  [[ -f $WORK/out ]] && od -c "$WORK/out" | sed 's/^/  /'
  exit 1
}

# shellcheck source=../support/virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
start_virtual_display "$WORK" "$WAIT_SECONDS" || fail "Xvfb did not start"

# wait_output PATTERN: until kavlorn's standard output holds the pattern (grep -E).
wait_output() {
  local deadline=$(($(now_ms) + WAIT_SECONDS * 1000))
  until tr -d '\r' <"$WORK/out" 2>/dev/null | grep -qE "$1"; do
    (($(now_ms) > deadline)) && fail "timed out waiting for |$1|"
    sleep 0.05
  done
}

# edit_case NAME TERMINAL ANSWER KEY...: types "ab cd", presses the keys (xdotool names), then
# X and Enter at the first prompt in a fresh terminal; the answer written is ANSWER.
edit_case() {
  CASE=$1
  local terminal=$2 want=$3
  shift 3
  rm -f "$WORK/out"
  local -a command=(sh -c 'cd "$1" && exec "$2" >out' sh "$WORK" "$KAVLORN")
  if [[ $terminal == st ]]; then
    env -i PATH="$PATH" HOME="$WORK" DISPLAY="$DISPLAY" LC_ALL=C st -e "${command[@]}" &
  else
    env -i PATH="$PATH" HOME="$WORK" DISPLAY="$DISPLAY" LC_ALL=C urxvt -e "${command[@]}" &
  fi
  TERMINAL=$!
  local deadline=$(($(now_ms) + WAIT_SECONDS * 1000)) window=""
  until [[ -n $window ]]; do
    (($(now_ms) > deadline)) && fail "$terminal did not open its window"
    sleep 0.1
    window=$(xdotool search --pid "$TERMINAL" 2>/dev/null | head -1)
  done
  xdotool windowfocus --sync "$window" 2>/dev/null
  # The prompt reaches the file when kavlorn reads its first key.
  wait_output 'Read data from a file \(Y/n\)\? $'
  xdotool type --delay 20 -- "ab cd"
  xdotool key --delay 40 "$@" X Return
  wait_output '^Filename containing'
  local got
  got=$(tr -d '\r' <"$WORK/out" | sed -n 's/^Read data from a file (Y\/n)? //p' | head -1)
  [[ $got == "$want" ]] || fail "the answer is |$got|, expected |$want|"
  kill "$TERMINAL" 2>/dev/null
  wait "$TERMINAL" 2>/dev/null
  TERMINAL=""
  echo "ok [$CASE]"
}

LEFT3=(Left Left Left)
edit_case st_delete st "abXd" "${LEFT3[@]}" Delete
edit_case st_insert st "abX cd" "${LEFT3[@]}" Insert
edit_case st_ctrl_end st "abX" "${LEFT3[@]}" ctrl+End
edit_case st_keypad_delete st "abXd" "${LEFT3[@]}" KP_Delete
edit_case st_keypad_insert st "abX cd" "${LEFT3[@]}" KP_Insert
edit_case st_keypad_ctrl_end st "abX" "${LEFT3[@]}" ctrl+KP_End
edit_case st_shift_home_and_end st "ab Xd" "${LEFT3[@]}" shift+Home shift+End Left Left
# Alt-Left does nothing; read as Esc and Left, it erased the line.
edit_case urxvt_alt_left urxvt "ab cdX" alt+Left
edit_case urxvt_alt_delete urxvt "ab cdX" alt+Delete
exit 0
