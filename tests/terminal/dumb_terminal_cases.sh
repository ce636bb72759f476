# shellcheck shell=bash disable=SC2034 # CASE_ENV is read by terminal_test.sh
# Cases of terminal_test.sh (sourced by it, with its helpers): a pane whose TERM is dumb, as an
# editor's shell buffer sets it. Every byte the pane gets from its start is kept, and none may
# be ESC: the dialogue is plain text, and an edit of the line is shown by writing the line again
# after a CR.

# The banner's closing blanks are never written: their cells stay empty.
DUMB_BANNER=("${BANNER[0]}" "${BANNER[1]}" "  y = a + b*x" "${BANNER[3]}" "")

# open_dumb_pane NAME: the pane, with CASE_ENV's settings, its output kept in NAME.bytes before
# kavlorn starts.
open_dumb_pane() {
  printf '#!/bin/sh\nuntil [ -e "%s" ]; do sleep 0.05; done\nexec "$@"\n' "$WORK/$1.go" \
    >"$WORK/$1.gate"
  chmod +x "$WORK/$1.gate"
  CASE_ENV+=(TERM=dumb WRAP="$WORK/$1.gate")
  open_pane "$1"
  tm pipe-pane -O -t "$CASE" "cat >'$WORK/$CASE.bytes'"
  touch "$WORK/$CASE.go"
  wait_file "$WORK/$CASE.pid" "kavlorn to start"
}

expect_no_escape_written() {
  [[ -s $WORK/$CASE.bytes ]] || fail "nothing of the pane's output was kept"
  if grep -q $'\e' "$WORK/$CASE.bytes"; then
    od -c "$WORK/$CASE.bytes" | grep -m 3 '033' | sed 's/^/  /'
    fail "an ESC was written to the dumb terminal"
  fi
}

# A point typed with Backspace, Left and insert mode reads as the value the line shows, and the
# fit is the one the same values give on redirected streams.
case_dumb_terminal_edits_a_point() {
  open_dumb_pane dumb_edits
  wait_rows 0 "${DUMB_BANNER[@]}" "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  type_line n
  wait_rows 6 "Enter x,y:" "x(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  # 12, Backspace, 5: "15"; Left, Ins, 0: "105"; each key once the last one is shown.
  local -a steps=(12 "x(1) = 12" BSpace "x(1) = 1" 5 "x(1) = 15" Left "x(1) = 15" IC "x(1) = 15"
    0 "x(1) = 105")
  local -a cursors=(10 9 10 9 9 10)
  local s
  for ((s = 0; s < ${#steps[@]}; s += 2)); do
    tm send-keys -t "$CASE" "${steps[s]}"
    wait_rows 7 "${steps[s + 1]}"
    wait_cursor "shown 8 ${cursors[s / 2]}"
    wait_reading_terminal "$(kavlorn_pid)"
  done
  tm send-keys -t "$CASE" Enter
  type_when_asked $'3\r\r2\r5\rn\r'
  local -a fit
  mapfile -t fit < <(printf 'n\r105\r3\r\r2\r5\rn\r' | "$KAVLORN" | tr -d '\r' | tail -n 3 | sed 's/ *$//')
  wait_rows 7 "x(1) = 105" "y(1) = 3" "More data (Y/n)? " "x(2) = 2" "y(2) = 5" \
    "More data (Y/n)? n" "${fit[@]}" "DONE:0"
  [[ ${fit[1]} == "intercept =  5.038835" ]] || fail "the redirected run gave |${fit[1]}|"
  tm pipe-pane -t "$CASE"
  expect_no_escape_written
  grep -q $'x(1) = 12\rx(1) = 1 \rx(1) = 1' "$WORK/$CASE.bytes" ||
    fail "Backspace was not shown as the line written again after a CR"
}

# An error's report and the closing key wait, with the function-key line toggled on the way:
# still nothing but text, and the terminal's mode restored.
case_dumb_terminal_error_end() {
  open_dumb_pane dumb_error
  wait_rows 0 "${DUMB_BANNER[@]}" "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" C-t
  type_line ""
  wait_rows 6 "Filename containing x-y data in 2-column format: "
  type_line nosuch.dat
  wait_rows 8 "~^File not found in module KAVLORN  at address [0-9A-F]{4}:[0-9A-F]{4} *$" "" \
    "Hit any key to return to system"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l x
  expect_end 11 0
  [[ $(<"$WORK/$CASE.before") == "$(<"$WORK/$CASE.after")" ]] || fail "terminal mode not restored"
  tm pipe-pane -t "$CASE"
  expect_no_escape_written
}

# Stopped with a typed value and brought back with fg: the line is written again from its
# start, and typing goes on after it.
case_dumb_terminal_stop_and_resume() {
  CASE_ENV=(JOBS=1)
  open_dumb_pane dumb_resume
  wait_rows 0 "${DUMB_BANNER[@]}" "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  type_line n
  wait_rows 7 "x(1) = "
  local pid
  pid=$(kavlorn_pid)
  wait_reading_terminal "$pid"
  tm send-keys -t "$CASE" -l 12
  wait_rows 7 "x(1) = 12"
  kill -s TSTP "$pid"
  wait_until "kavlorn stopped" process_stopped "$pid"
  touch "$WORK/$CASE.fg"
  wait_reading_terminal "$pid"
  tm send-keys -t "$CASE" -l 3
  wait_until "the value typed on after the resume" some_row_is "x(1) = 123"
  type_line ""
  type_when_asked $'1\r\r2\r2\rn\r'
  wait_until "the end" some_row_is "DONE:0"
  tm pipe-pane -t "$CASE"
  expect_no_escape_written
}

run case_dumb_terminal_edits_a_point
run case_dumb_terminal_error_end
run case_dumb_terminal_stop_and_resume
