#!/usr/bin/env bash
# kavlorn.exe in Wine's console, shown in a tmux pane of its own socket, and
# data-file names as Wine's drives give them. Wine runs only this project's
# program.
#
#   console_test.sh KAVLORN_EXE
set -u
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
launcher=$here/../../cmake/run_under_wine.sh
examples=$here/../../examples
# shellcheck source=../support/tmux_sandbox.sh
source "$here/../support/tmux_sandbox.sh"
# The work directory is named in a data-file name below, so its name fits
# the eight characters before the dot.
start_tmux_sandbox kavlorn
work=$WORK
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# start: the program in a fresh 80 by 25 pane in $work, in place of the
# last one; its exit status lands in $work/status.
start() {
  tm kill-session -t case 2>/dev/null
  rm -f "$work/status"
  # An xterm's key sequences, which Wine's console reads as keys.
  tm new-session -d -s case -x 80 -y 25 -e TERM=xterm \
    "cd '$work' && '$launcher' '$exe'; echo \$? >'$work/status'; sleep 60"
}
screen() { tm capture-pane -p -t case; }
keys() { tm send-keys -t case "$@"; }
# wait_for TEXT: up to 15 s for a row holding exactly TEXT (trailing blanks
# aside).
wait_for() {
  local deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    screen | sed 's/ *$//' | grep -qxF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# expect NAME ROW...: each row is on the screen.
expect() {
  local name=$1 row
  shift
  for row in "$@"; do
    if ! wait_for "$row"; then
      fail "$name: no row '$row'"
      screen | sed 's/^/    | /'
      return
    fi
  done
  echo "ok   $name"
}
# ended NAME [KEY]: the program has ended with status 0; KEY, when given, is
# typed again every half second until then, as a key typed during the
# pause before the key wait is discarded and the wait goes on.
ended() {
  local deadline=$((SECONDS + 10))
  while [[ ! -s $work/status ]] && ((SECONDS < deadline)); do
    [[ -n ${2:-} ]] && keys "$2"
    sleep 0.5
  done
  if [[ $(cat "$work/status" 2>/dev/null) == 0 ]]; then echo "ok   $1 ends with status 0"; else
    fail "$1: exit status '$(cat "$work/status" 2>/dev/null)'"
  fi
}

start
expect banner '************************************' 'Find the least squares linear fit***' \
  '  y = a + b*x' 'Read data from a file (Y/n)?'
keys n Enter
expect keyboard_prompt 'Enter x,y:' 'x(1) ='
# Overwrite: 12, back twice, 9 over the 1.
keys 1 2 Left Left 9 Enter
expect overwrite_after_left 'x(1) = 92' 'y(1) ='
# Home and End sent by tmux reach Wine's console as no key, so only Left is
# tried here; every key of the editing table is written into the console as
# its key events by console_keys_driver.
keys 3 Enter
expect second_value 'y(1) = 3' 'More data (Y/n)?'
keys Enter
expect more_data 'x(2) ='
keys 2 Enter 5 Enter
expect second_point 'y(2) = 5' 'More data (Y/n)?'
keys n Enter
expect keyboard_fit 'Number of points read =  2' 'intercept =  5.044445' 'slope =     -2.222222E-02'
ended keyboard_fit

start
expect break_prompt 'Read data from a file (Y/n)?'
keys n Enter
expect break_x 'x(1) ='
# Keys that come together are one typed group, which a break drops: the
# digits are shown first.
keys 1 2
expect typed_before_break 'x(1) = 12'
keys C-c
expect ctrl_c_reports_break 'x(1) = 12*Break*' 'Hit any key to return to system'
# The end waits for a key: a second without one leaves the program running.
sleep 1
[[ -s $work/status ]] && fail "ctrl_c: ended before a key"
ended ctrl_c_key_wait z

start
expect missing_prompt 'Read data from a file (Y/n)?'
keys Enter
expect missing_name 'Filename containing x-y data in 2-column format:'
keys n o s u c h . d a t Enter
expect missing_file 'Filename containing x-y data in 2-column format: nosuch.dat' \
  'Hit any key to return to system'
screen | grep -q '^File not found in module KAVLORN  at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' ||
  fail "missing_file: no report row"
ended missing_file Enter

# Names through redirected input: the run's last report row.
cp "$examples/line.dat" "$work/line.dat"
mkdir -p "$work/sub" "$work/locked"
cp "$examples/line.dat" "$work/locked/line.dat"
chmod 555 "$work/locked"
# Wine's drive Z: is the host's root.
unix_name=$(printf '%s/line.dat' "$work" | tr / '\\')
name_case() {
  local name=$1 typed=$2 want=$3 got
  got=$(cd "$work" && printf '\r\n%s\r\n' "$typed" | "$launcher" "$exe" | tr -d '\r' | tail -n 1)
  if [[ $got == "$want"* ]]; then echo "ok   $name"; else fail "$name: '$typed' gave '$got'"; fi
}
name_case relative_name 'line.dat' 'slope =      2'
name_case other_drive_that_exists "Z:$unix_name" 'slope =      2'
name_case drive_that_does_not_exist_relative 'Q:line.dat' 'Device unavailable in module KAVLORN'
name_case drive_that_does_not_exist_absolute 'Q:\line.dat' 'Path not found in module KAVLORN'
name_case missing_directory 'nodir\line.dat' 'Path not found in module KAVLORN'
name_case directory 'sub' 'Path/File access error in module KAVLORN'
name_case read_only_place 'locked\line.dat' 'slope =      2'

((failures == 0)) || exit 1
echo "the Windows console and Wine's drives behave"
