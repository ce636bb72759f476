# shellcheck shell=bash disable=SC2034 # the settings are read by xterm_resize_test.sh
# Cases of xterm_resize_test.sh (sourced by it, with its helpers): xterm -cjk_width draws the
# East Asian Ambiguous characters two cells wide, as terminals set up for a CJK locale do. The
# program finds that out, by asking where é put the cursor or, from a terminal that answers no
# query, by its locale, and draws each code in one cell all the same: the screen, read back
# through xterm's print, equals the model's cell by cell.

AMBIGUOUS_WIDTH_CASES=(case_ambiguous_width_asked case_ambiguous_width_by_locale)

# The edits that parted the screen from the model: at the first prompt ééé and three
# Backspaces, then n; at x(1) 1éé±°2, Home, 7, End, Backspace, which is no number and is asked
# again; then two points. As the model takes them: xterm's Home and End, DEL for Backspace.
AMBIGUOUS_EDITS=$'ééé\x7f\x7f\x7fn\r1éé±°2\x1b[H7\x1b[F\x7f\r1\r3\r\r2\r5\rn\r'

type_ambiguous_edits() {
  wait_text "Read data from a file \(Y/n\)\?"
  xdotool type --delay 80 "ééé"
  wait_text "Read data from a file \(Y/n\)\? \?\?\?"
  xdotool key --delay 20 BackSpace BackSpace BackSpace
  wait_text "Read data from a file \(Y/n\)\?"
  type_lines $'n\r'
  wait_text "x\(1\) ="
  xdotool type --delay 80 "1éé±°2"
  wait_text "x\(1\) = 1\?\?\?\?2"
  xdotool key Home
  xdotool type 7
  xdotool key --delay 20 End BackSpace
  wait_text "x\(1\) = 7\?\?\?\?"
  type_lines $'\r1\r3\r\r2\r5\rn\r'
}

# expect_ambiguous_edits_as_model NAME START_ROW: the edits, then the screen compared with the
# model's; the settings put back.
expect_ambiguous_edits_as_model() {
  start_xterm "$1" 80 25
  type_ambiguous_edits
  KAVLORN_MODEL_UTF8=1 expect_model "" 80 25 "$2" 1 "$AMBIGUOUS_EDITS"
  stop_xterm
  XTERM_LOCALE=C
  XTERM_OPTIONS=()
  KAVLORN_WRAP=()
}

case_ambiguous_width_asked() {
  XTERM_LOCALE=C.UTF-8
  XTERM_OPTIONS=(-cjk_width)
  expect_ambiguous_edits_as_model ambiguous_asked 1
}

# The cursor query dropped on the way, the program's locale Japanese: two cells are taken for
# granted, and the display starts on the bottom row.
case_ambiguous_width_by_locale() {
  CASE=ambiguous_by_locale
  [[ -n $PROXY ]] || fail "no cursor query proxy given"
  XTERM_LOCALE=C.UTF-8
  XTERM_OPTIONS=(-cjk_width)
  KAVLORN_WRAP=(env LC_ALL=ja_JP.UTF-8 "$PROXY" drop)
  expect_ambiguous_edits_as_model ambiguous_by_locale 25
}
