# shellcheck shell=bash disable=SC2034 # CASE_ENV is read by terminal_test.sh
# Cases of terminal_test.sh (sourced by it, with its helpers): the terminal changes its size, a
# link loses or delays the answer to the cursor query, an earlier program left the terminal in an
# odd state, a stop or a start in the background, and terminals far smaller or larger than usual.

# resize_pane COLUMNS ROWS: the window takes the size, as a user dragging it would.
resize_pane() {
  tm resize-window -t "$CASE" -x "$1" -y "$2" || fail "tmux could not resize the window"
  wait_until "the pane at $1x$2" pane_size_is "$1x$2"
}
pane_size_is() { [[ $(tm display-message -p -t "$CASE" '#{pane_width}x#{pane_height}') == "$1" ]]; }

# predict_resized RESIZES ARGUMENT...: predict, with the model's changes of size.
predict_resized() {
  local resizes=$1
  shift
  KAVLORN_MODEL_RESIZES=$resizes predict "$@"
}

# The function-key line that the model shows on its last row is blanked at the end.
model_key_line_blanked() {
  local last=$((${#MODEL_ROWS[@]} - 1))
  MODEL_ROWS[last]=$(printf '%*s' "${#MODEL_ROWS[last]}" "")
}

SEVEN_POINTS=$'n\r1\r1\r\r2\r2\r\r3\r3\r\r4\r4\r\r5\r5\r\r6\r6\r\r7\r7\r'

# Grown from 80x25 to 120x40 at the first prompt, then Ctrl-T and seven points: the key line is
# on row 40 from then on, no line end moves it, and the end blanks row 40, not row 25, which then
# holds a row of the dialogue.
case_resize_grow() {
  start_case resize_grow 80 25 0 clear
  wait_rows 5 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  resize_pane 120 40
  tm send-keys -t "$CASE" C-t
  wait_rows 39 "$KEY_LINE"
  type_when_asked "$SEVEN_POINTS"
  wait_rows 27 "More data (Y/n)? "
  wait_rows 39 "$KEY_LINE"
  type_when_asked $'n\r'
  predict_resized "0:120x40" 80 25 1 1 $'\x14'"$SEVEN_POINTS"$'n\r'
  model_key_line_blanked
  expect_normal_end_as_model
}

# Shrunk from 80x25 to 40x12 at x(3), after two points: the rows kept are the latest ones, each
# cut to 40 columns, and the entry and the report go on in the new window.
case_resize_shrink() {
  start_case resize_shrink 80 25 0 clear
  local before=$'n\r1\r3\r\r2\r5\r\r' after=$'5\r7\rn\r'
  type_when_asked "$before"
  wait_rows 13 "x(3) = "
  wait_reading_terminal "$(kavlorn_pid)"
  resize_pane 40 12
  # Drawn again, a row ends where its last character stands.
  wait_rows 8 "y(2) = 5" "More data (Y/n)?" "x(3) =" ""
  type_when_asked "$after"
  predict_resized "${#before}:40x12" 80 25 1 1 "$before$after"
  expect_normal_end_as_model
  some_row_is "Number of points read =  3 " || fail "the count's row is not whole"
}

# Narrowed from 80 to 40 columns at x(1) with 60 digits typed: the line is shown again wrapped at
# 40, 30 Backspaces take 30 digits off the screen, and after Ctrl-U and 7 nothing else is left.
case_resize_narrow_while_editing() {
  start_case resize_narrow 80 25 0 clear
  type_when_asked $'n\r'
  wait_rows 7 "x(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  local digits=123456789012345678901234567890123456789012345678901234567890
  tm send-keys -t "$CASE" -l "$digits"
  wait_rows 7 "x(1) = $digits"
  wait_reading_terminal "$(kavlorn_pid)"
  resize_pane 40 25
  wait_rows 7 "x(1) = ${digits:0:33}" "${digits:33}" ""
  wait_cursor "shown 9 28"
  local b
  for ((b = 0; b < 30; b++)); do tm send-keys -t "$CASE" BSpace; done
  wait_rows 7 "x(1) = ${digits:0:30}" ""
  wait_cursor "shown 8 38"
  tm send-keys -t "$CASE" C-u 7
  wait_rows 7 "x(1) = 7" ""
  type_when_asked $'\r3\r\r2\r5\rn\r'
  predict_resized "$((2 + 60)):40x25" 80 25 1 1 \
    $'n\r'"$digits$(printf '\x7f%.0s' {1..30})"$'\x157\r3\r\r2\r5\rn\r'
  expect_normal_end_as_model
}

# Stopped at x(1), the window shrunk to 40x12 meanwhile, then fg: the display is drawn at the new
# size (a stopped program gets no SIGWINCH) and the next digit lands after its prompt.
case_resize_while_stopped() {
  CASE_ENV=(JOBS=1)
  start_case resize_stopped 80 25 0 clear
  local pid
  pid=$(kavlorn_pid)
  type_when_asked $'n\r'
  wait_rows 7 "x(1) = "
  wait_reading_terminal "$pid"
  kill -s TSTP "$pid"
  wait_until "kavlorn stopped" process_stopped "$pid"
  resize_pane 40 12
  touch "$WORK/$CASE.fg"
  wait_rows 0 "${BANNER[0]}" "${BANNER[1]}" "  y = a + b*x" "${BANNER[3]}" "" \
    "${FIRST_PROMPT}n" "Enter x,y:" "x(1) ="
  wait_cursor "shown 8 8"
  wait_reading_terminal "$pid"
  type_when_asked $'5\r3\r\r2\r5\rn\r'
  predict_resized "2:40x12" 80 25 1 1 $'n\r5\r3\r\r2\r5\rn\r'
  expect_normal_end_as_model
}

# The cursor query goes unanswered (MODE drop), or its answer comes 0.5 s late (MODE delay) as
# over a slow link; the program started at row 1, column 5, after the shell's "abcd". It starts
# on the bottom row, the key line is on row 25 and blanked at the end, and the late answer,
# ESC [ 1 ; 5 R, is no key: not Ctrl-F3, which would ring the bell.
case_cursor_answer() {
  local mode=$1
  [[ -n $PROXY ]] || return 0
  CASE_ENV=(WRAP="$PROXY $mode" PRINT=abcd)
  start_case "cursor_answer_$mode" 80 25 0 clear
  wait_rows 23 "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  # The late answer has come by now; keys typed before it were held back with it.
  sleep 0.6
  tm send-keys -t "$CASE" C-t
  wait_rows 24 "$KEY_LINE"
  type_when_asked "$KEYBOARD_KEYS"
  predict 80 25 25 1 $'\x14'"$KEYBOARD_KEYS"
  model_key_line_blanked
  expect_normal_end_as_model
  bell_rang && fail "the bell rang"
}

# Standard input redirected, so no query at all, and a Ctrl-T among the answers: the key line
# is on the bottom row and the end blanks it there.
case_redirected_key_line() {
  printf '\x14n\r1\r3\r\r2\r5\rn\r' >"$WORK/answers"
  CASE_ENV=(INPUT="$WORK/answers")
  start_case redirected_key_line 80 25 6
  predict 80 25 25 1 $'\x14'"$KEYBOARD_KEYS" 6
  model_key_line_blanked
  expect_normal_end_as_model
}

# What the pane's modes are after the run: "INSERT ORIGIN WRAP".
pane_modes() { tm display-message -p -t "$CASE" '#{insert_flag} #{origin_flag} #{wrap_flag}'; }

# An earlier program left a scroll region (rows 5 to 15, the cursor on row 10), insert mode or
# autowrap off: the dialogue is drawn as on a fresh terminal, the key line on row 25, and the end
# leaves the whole screen as the region and the modes a shell expects.
case_odd_modes_before_the_start() {
  local what=$1 print start
  case $what in
    region) print='\033[5;15r\033[10;1H' start="10 1" ;;
    insert) print='\033[4h' start="1 1" ;;
    nowrap) print='\033[?7l' start="1 1" ;;
  esac
  CASE_ENV=(PRINT="$print")
  start_case "odd_$what" 80 25 0 clear
  wait_until "the first prompt" some_row_is "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" C-t
  wait_rows 24 "$KEY_LINE"
  # 12, Left, 3: an echo inside the line, which insert mode would shift.
  local keys=$'n\r12\e[D3\r3\r\r2\r5\rn\r'
  type_when_asked "$keys"
  # shellcheck disable=SC2086 # START_ROW START_COLUMN
  predict 80 25 $start $'\x14'"$keys"
  model_key_line_blanked
  expect_normal_end_as_model
  [[ $(pane_modes) == "0 0 1" ]] || fail "modes left as insert, origin, wrap: $(pane_modes)"
}

# Eight rows of the shell, then the program; stopped at x(1) and resumed: the eight rows are
# still there, and the program's rows are drawn again under them.
case_resume_keeps_the_rows_above() {
  CASE_ENV=(JOBS=1)
  start_case resume_rows_above 80 25 8
  local pid
  pid=$(kavlorn_pid)
  type_when_asked $'n\r'
  wait_rows 15 "x(1) = "
  wait_reading_terminal "$pid"
  kill -s TSTP "$pid"
  wait_until "kavlorn stopped" process_stopped "$pid"
  touch "$WORK/$CASE.fg"
  wait_rows 8 "${BANNER[0]}"
  wait_reading_terminal "$pid"
  rows_are 0 "fill 1" "fill 2" "fill 3" "fill 4" "fill 5" "fill 6" "fill 7" "fill 8" ||
    fail "the shell's rows above the program were blanked"
  type_when_asked $'1\r3\r\r2\r5\rn\r'
  predict 80 25 9 1 "$KEYBOARD_KEYS" 8
  expect_normal_end_as_model
}

# Started in the background, the program stops before it draws; brought to the foreground it
# starts as a fresh start would: the shell's rows stay, and the banner is where the cursor is.
case_background_start() {
  CASE_ENV=(JOBS=1 BACKGROUND=1)
  start_case background_start 80 25 8
  local pid
  pid=$(kavlorn_pid)
  wait_until "kavlorn stopped in the background" process_stopped "$pid"
  touch "$WORK/$CASE.fg"
  # The shell's note of the stop may come before the program's first row.
  wait_until "the banner" some_row_is "${BANNER[0]}"
  local first=0
  until row_is "$first" "${BANNER[0]}"; do first=$((first + 1)); done
  wait_rows "$first" "${BANNER[@]}" "$FIRST_PROMPT"
  rows_are 0 "fill 1" "fill 2" "fill 3" "fill 4" "fill 5" "fill 6" "fill 7" "fill 8" ||
    fail "the shell's rows were blanked"
  wait_reading_terminal "$pid"
  tm send-keys -t "$CASE" C-c
  wait_rows $((first + 5)) "$FIRST_PROMPT*Break*" "Hit any key to return to system"
  expect_key_wait_then_end $((first + 6))
}

# Terminals of one or two rows, or one column: the whole dialogue runs and ends normally, with
# what fits shown; two rows show the model's screen.
case_tiny_terminal() {
  local columns=$1 rows=$2
  start_case "tiny_${columns}x$rows" "$columns" "$rows" 0 clear
  type_when_asked "$KEYBOARD_KEYS"
  if ((rows >= 2)); then
    predict "$columns" "$rows" 1 1 "$KEYBOARD_KEYS"
    expect_normal_end_as_model
  else
    wait_file "$WORK/$CASE.after" "the terminal mode after the run"
    expect_mode_restored
    # The shell's row wraps at one column: its joined rows tell the status.
    tm capture-pane -p -J -S - -t "$CASE" | grep -qx "DONE:0 *" || fail "no DONE:0 in the pane"
  fi
}

# A window far larger than any screen (any process holding the pty can set one): the program
# runs in bounded memory, its model in the window's bottom left corner.
case_huge_terminal() {
  CASE=huge_terminal
  printf 'n\r1\r3\r\r2\r5\rn\r' >"$WORK/answers"
  # 400 MB of address space is far more than the run needs and far less than a model of the
  # window's size; a sanitizer's shadow memory and an emulator's guest space need more.
  local limit="ulimit -v 400000;" out status
  if grep -q __asan_init "$KAVLORN" || [[ -n ${KAVLORN_EMULATED:-} ]]; then limit=""; fi
  # timeout runs script in a process group of its own, which a terminal on its standard input
  # would stop at the first read: script reads nothing of ours.
  out=$(cd "$WORK" && timeout 20 script -qec \
    "stty rows 65535 cols 65535; $limit $KAVLORN <answers; echo DONE:\$?" /dev/null </dev/null)
  status=$?
  ((status == 0)) || fail "script ended with status $status"
  [[ $out == *"slope ="*"DONE:0"* ]] || fail "the run did not end normally: ${out: -200}"
  [[ $out == *$'\e[65535;1H'* ]] || fail "the bottom row was not the window's"
}

for mode in drop delay; do run case_cursor_answer "$mode"; done
run case_redirected_key_line
for what in region insert nowrap; do run case_odd_modes_before_the_start "$what"; done
run case_resume_keeps_the_rows_above
run case_background_start
run case_resize_grow
run case_resize_shrink
run case_resize_narrow_while_editing
run case_resize_while_stopped
for size in "1 1" "80 1" "40 1" "40 2"; do
  # shellcheck disable=SC2086 # COLUMNS ROWS
  run case_tiny_terminal $size
done
run case_huge_terminal
