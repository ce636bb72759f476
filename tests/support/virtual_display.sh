# shellcheck shell=bash
# Sourced by the tests that drive a terminal emulator: an X display of our own, on Xvfb.

# start_virtual_display DIRECTORY SECONDS: Xvfb on a free display number, which it tells
# through a file in DIRECTORY; sets XVFB to its pid and exports DISPLAY. Fails when the display
# is not there within SECONDS.
# -noreset: by default the server resets when its last client leaves, and a terminal started
# for the next case in that moment finds no display ("can't open display").
start_virtual_display() {
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$1/display" >/dev/null 2>&1 &
  # shellcheck disable=SC2034 # the caller ends it
  XVFB=$!
  local deadline=$(($(date +%s%3N) + $2 * 1000))
  until [[ -s $1/display ]]; do
    (($(date +%s%3N) > deadline)) && return 1
    sleep 0.05
  done
  DISPLAY=:$(<"$1/display")
  export DISPLAY
}
