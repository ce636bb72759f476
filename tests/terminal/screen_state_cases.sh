# shellcheck shell=bash disable=SC2034 # CASE_ENV is read by terminal_test.sh
# Cases of terminal_test.sh (sourced by it, with its helpers): the terminal changes its size, a
# link loses or delays the answer to the cursor query, an earlier program left the terminal in an
# odd state, a stop or a start in the background, and terminals far smaller or larger than usual.

# resize_pane COLUMNS ROWS: the window takes the size, as a user dragging it would. tmux hands
# the size to the pane's terminal a while after it takes it itself, so both are awaited.
resize_pane() {
  tm resize-window -t "$CASE" -x "$1" -y "$2" || fail "tmux could not resize the window"
  wait_until "the pane at $1x$2" pane_size_is "$1x$2"
  local tty
  tty=$(tm display-message -p -t "$CASE" '#{pane_tty}')
  wait_until "the pane's terminal at $1x$2" tty_size_is "$tty" "$2 $1"
}
tty_size_is() { [[ $(stty size <"$1" 2>/dev/null) == "$2" ]]; }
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

# Narrowed from 80 to 40 columns at x(1) with 60 digits typed, below FILL rows of the shell (0:
# after a clear): the line is shown again wrapped at 40 right below the prompt, 30 Backspaces
# take 30 digits off the screen, and after Ctrl-U and 7 nothing else is left. The terminal folds
# the long row, and may push the top row into its scrollback for it: the shell's rows and the
# program's show once each all the same.
case_resize_narrow_while_editing() {
  local fill=$1 r
  local -a shell=()
  for ((r = 1; r <= fill; r++)); do shell+=("fill $r"); done
  if ((fill == 0)); then start_case resize_narrow 80 25 0 clear; else start_case "resize_narrow_below_$fill" 80 25 "$fill"; fi
  local x_row=$((fill + 7))
  type_when_asked $'n\r'
  wait_rows "$x_row" "x(1) = "
  wait_reading_terminal "$(kavlorn_pid)"
  local digits=123456789012345678901234567890123456789012345678901234567890
  tm send-keys -t "$CASE" -l "$digits"
  wait_rows "$x_row" "x(1) = $digits"
  wait_reading_terminal "$(kavlorn_pid)"
  resize_pane 40 25
  wait_until "the line wrapped at 40 below its prompt" rows_match_anywhere \
    "Enter x,y:" "x(1) = ${digits:0:33}" "${digits:33}" ""
  wait_reading_terminal "$(kavlorn_pid)"
  local b
  for ((b = 0; b < 30; b++)); do tm send-keys -t "$CASE" BSpace; done
  wait_until "30 digits taken off" rows_match_anywhere "Enter x,y:" "x(1) = ${digits:0:30}" ""
  tm send-keys -t "$CASE" C-u 7
  wait_until "the line after Ctrl-U and 7" rows_match_anywhere "Enter x,y:" "x(1) = 7" ""
  type_when_asked $'\r3\r\r2\r5\rn\r'
  predict_resized "$((2 + 60)):40x25" 80 25 $((fill + 1)) 1 \
    $'n\r'"$digits$(printf '\x7f%.0s' {1..30})"$'\x157\r3\r\r2\r5\rn\r' "$fill"
  expect_history_is_model $((fill + 1)) "${shell[@]}"
}

# rows_match_anywhere TEXT...: some rows in a row show the TEXTs, as row_is sees them.
rows_match_anywhere() {
  local r
  for r in "${!SCREEN[@]}"; do rows_are "$r" "$@" && return 0; done
  return 1
}

# Thirty rows of the shell fill the screen and its scrollback before the program starts on the
# bottom row; at the first prompt the window shrinks to 40x10, or a 40x12 window grows to 40x20,
# which pulls rows of the scrollback back in. The shell's rows stay as the terminal keeps them,
# each once, and the program's rows come right below them, in the screen and in the history.
case_resize_below_shell_rows() {
  local from_rows=$1 to_rows=$2 r
  local -a shell=()
  for ((r = 1; r <= 30; r++)); do shell+=("fill $r"); done
  start_case "resize_${from_rows}_to_${to_rows}_below_shell_rows" 40 "$from_rows" 30
  wait_until "the first prompt" some_row_is "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  resize_pane 40 "$to_rows"
  wait_until "the banner right below the shell's last row" rows_match_anywhere "fill 30" \
    "${BANNER[0]}"
  wait_until "the prompt on the row above the bottom row" row_is $((to_rows - 2)) \
    "${FIRST_PROMPT% }"
  type_when_asked "$KEYBOARD_KEYS"
  predict_resized "0:40x$to_rows" 40 "$from_rows" "$from_rows" 1 "$KEYBOARD_KEYS" 30
  expect_history_is_model "$from_rows" "${shell[@]}"
}

# A change of size that leaves the model's size as it was is drawn at once, with no key typed:
# a window of one row and then two at x(1) with the key line shown (the prompt's row comes back
# to row 1, the key line to row 2), the same at the closing prompt, and a window past the
# largest size the model follows, grown by five rows (the key line on the new bottom row). With
# WHAT ending in _silent, a link drops the answers to the cursor query, so the program learns
# nothing of where the terminal moved its rows and redraws its model as it stands.
case_resize_same_model_size() {
  local what=$1 columns=$2 rows=$3 keys=$4 row_text=$5 bottom_text=$6
  shift 6
  if [[ $what == *_silent ]]; then
    [[ -n $PROXY ]] || return 0
    CASE_ENV=(WRAP="$PROXY drop")
  fi
  start_case "same_model_size_$what" "$columns" "$rows" 0 clear
  type_when_asked "$keys"
  wait_until "the prompt" some_row_is "$row_text"
  wait_reading_terminal "$(kavlorn_pid)"
  [[ -n $bottom_text ]] && tm send-keys -t "$CASE" C-t && wait_rows $((rows - 1)) "$bottom_text"
  local size
  for size in "$@"; do
    wait_reading_terminal "$(kavlorn_pid)"
    resize_pane "${size%x*}" "${size#*x}"
  done
  local last_rows=${size#*x}
  if ((last_rows == 2)); then
    wait_rows 0 "$row_text" "$bottom_text"
  else
    wait_rows $((last_rows - 1)) "$bottom_text"
    wait_until "the prompt's row" some_row_is "$row_text"
  fi
  wait_reading_terminal "$(kavlorn_pid)"
  if [[ $row_text != "Hit any key"* ]]; then
    tm send-keys -t "$CASE" C-c
    wait_until "the closing prompt" some_row_is "Hit any key to return to system"
    wait_reading_terminal "$(kavlorn_pid)"
  fi
  tm send-keys -t "$CASE" -l x
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
}

# Stopped at x(1) below FILL rows of the shell (0: after a clear), the window resized to
# COLUMNSxROWS meanwhile unless that is its size, then fg. The stop blanked the program's rows
# and the shell wrote its note of the stop there, which a narrower tmux folds; on the resume the
# shell's rows are all still there and the display comes right below the note at the new size
# (a stopped program gets no SIGWINCH), the next digit lands after its prompt, and the history
# holds the shell's rows and the program's once each.
case_resumed_below_the_shell() {
  local fill=$1 columns=$2 rows=$3 r
  CASE_ENV=(JOBS=1)
  if ((fill == 0)); then
    start_case "resumed_at_${columns}x$rows" 80 25 0 clear
  else
    start_case "resumed_at_${columns}x${rows}_below_$fill" 80 25 "$fill"
  fi
  local pid
  pid=$(kavlorn_pid)
  type_when_asked $'n\r'
  wait_rows $((fill + 7)) "x(1) = "
  wait_reading_terminal "$pid"
  kill -s TSTP "$pid"
  wait_until "kavlorn stopped" process_stopped "$pid"
  wait_until "the shell's note of the stop" some_row_is "~^\\[1\\]\\+ +Stopped"
  [[ $columns$rows != 8025 ]] && resize_pane "$columns" "$rows"
  touch "$WORK/$CASE.fg"
  wait_until "the banner again" some_row_is "${BANNER[0]}"
  local -a shell=()
  capture_history
  for r in "${HISTORY[@]}"; do
    [[ $r == "${BANNER[0]}" ]] && break
    shell+=("$r")
  done
  for ((r = 1; r <= fill; r++)); do
    [[ ${shell[r - 1]} == "fill $r" ]] || fail "the shell's row |fill $r| is not kept"
  done
  if ((${#shell[@]} <= fill)) || ! [[ ${shell[-1]} =~ ^\[1\]\+\ +Stopped ]]; then
    fail "the note of the stop is not right above the banner"
  fi
  wait_until "the display right below the note" rows_match_anywhere "${BANNER[@]:0:2}" \
    "  y = a + b*x" "${BANNER[3]}" "" "${FIRST_PROMPT}n" "Enter x,y:" "x(1) ="
  wait_reading_terminal "$pid"
  type_when_asked $'5\r3\r\r2\r5\rn\r'
  predict_resized "2:${columns}x$rows" 80 25 $((fill + 1)) 1 $'n\r5\r3\r\r2\r5\rn\r' "$fill"
  expect_history_is_model $((fill + 1)) "${shell[@]}"
}

# The cursor query goes unanswered (MODE drop), or its answer comes 0.5 s late (MODE delay) as
# over a slow link; the program started at row 1, column 5, after the shell's "abcd". Unanswered,
# it starts on the bottom row; answered late, it starts where the cursor is all the same. The key
# line is on row 25 and blanked at the end, and the answer, ESC [ 1 ; 5 R, is no key: not
# Ctrl-F3, which would ring the bell.
case_cursor_answer() {
  local mode=$1 start="25 1"
  [[ -n $PROXY ]] || return 0
  [[ $mode == delay ]] && start="1 5"
  CASE_ENV=(WRAP="$PROXY $mode" PRINT=abcd)
  start_case "cursor_answer_$mode" 80 25 0 clear
  wait_until "the first prompt" some_row_is "$FIRST_PROMPT"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" C-t
  wait_rows 24 "$KEY_LINE"
  type_when_asked "$KEYBOARD_KEYS"
  # shellcheck disable=SC2086 # START_ROW START_COLUMN
  predict 80 25 $start $'\x14'"$KEYBOARD_KEYS"
  model_key_line_blanked
  # The shell's "abcd" stays before the banner.
  [[ $mode == delay ]] && MODEL_ROWS[0]="abcd${MODEL_ROWS[0]:4}"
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
run case_background_start
run case_resize_grow
run case_resize_shrink
run case_resize_narrow_while_editing 0
run case_resize_narrow_while_editing 3
run case_resumed_below_the_shell 8 80 25
run case_resumed_below_the_shell 0 40 12
run case_resumed_below_the_shell 3 60 20
run case_resize_below_shell_rows 25 10
run case_resize_below_shell_rows 12 20
# Rows drawn again end where their last character stands.
KEY_LINE_40="1       2       3       4       5"
run case_resize_same_model_size key_line 40 12 $'n\r' "x(1) =" "$KEY_LINE_40" 40x1 40x2
run case_resize_same_model_size key_line_silent 40 12 $'n\r' "x(1) =" "$KEY_LINE_40" 40x1 40x2
run case_resize_same_model_size closing_prompt 132 12 $'\rnosuch.dat\r' \
  "Hit any key to return to system" "" 132x1 132x2
run case_resize_same_model_size past_the_bound 40 1030 $'n\r' "x(1) =" "$KEY_LINE_40" 40x1035
for size in "1 1" "80 1" "40 1" "40 2"; do
  # shellcheck disable=SC2086 # COLUMNS ROWS
  run case_tiny_terminal $size
done
run case_huge_terminal
