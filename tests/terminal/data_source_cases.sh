# Cases of terminal_test.sh, sourced by it: a data source that is not a disk file, read while the
# terminal is watched for Ctrl-C, and a disk file, which is read as ever.

FILE_NAME_PROMPT="Filename containing x-y data in 2-column format: "

# Answers the two prompts with Enter and NAME; kavlorn then reads the source.
open_data_source() {
  local name=$1
  wait_rows 5 "$FIRST_PROMPT"
  type_line ""
  wait_rows 6 "$FILE_NAME_PROMPT"
  type_line "$name"
  wait_rows 6 "$FILE_NAME_PROMPT$name"
}

# The source never answers: keys typed meanwhile change nothing on the screen, and Ctrl-C ends
# the program through the break, "*Break*" at the cursor, then the end prompt and its key wait.
case_break_while_reading() {
  local name=$1 started
  start_case "break_reading_${name//[^a-z]/_}"
  open_data_source "$name"
  wait_watching_break "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l abc
  wait_keys_arrived "$(pane_tty)" 3
  # The keys are in the terminal: a program that took them would show them within this time.
  sleep 0.2
  capture
  rows_are 6 "$FILE_NAME_PROMPT$name" "" || fail "keys typed while the source is read showed"
  started=$(now_ms)
  tm send-keys -t "$CASE" C-c
  wait_rows 6 "$FILE_NAME_PROMPT$name" "*Break*" "Hit any key to return to system"
  echo "     the break showed $(($(now_ms) - started)) ms after Ctrl-C"
  expect_key_wait_then_end 8
}

# A FIFO that gets a writer only after the program waits for it, and keys typed before that: its
# data read as ever, the run ends normally, and the keys are left for the shell.
case_fifo_that_gets_a_writer() {
  mkfifo "$WORK/late.ff"
  CASE_ENV=(REST=1)
  start_case fifo_writer
  open_data_source late.ff
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l xy
  # Keys that came only after the end would be the shell's echo, not keys left by the program.
  wait_keys_arrived "$(pane_tty)" 2
  printf '1 3\r\n2 5\r\n' >"$WORK/late.ff"
  wait_rows 6 "$FILE_NAME_PROMPT"late.ff "Number of points read =  2 " "intercept =  1 " \
    "slope =      2 " "DONE:0"
  tm send-keys -t "$CASE" Enter
  wait_rows 11 "" "REST:xy"
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
}

# The CPU time kavlorn (pid $1) has used, in clock ticks.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

# Whether process $1's group holds the foreground of its terminal.
in_foreground() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  awk '{ exit !($3 == $6) }' <<<"$stat"
}

# A job reading a FIFO, with SIGTTIN and SIGTTOU ignored, stopped and sent to the background while
# a line waits in the terminal: it sleeps there (at most 0.1 s of CPU in a second), and once in
# the foreground again it reads its data and ends normally.
case_fifo_read_in_the_background() {
  mkfifo "$WORK/bg.ff"
  printf '#!/bin/sh\ntrap "" TTIN TTOU\nexec "%s"\n' "$KAVLORN" >"$WORK/ignoring_kavlorn"
  chmod +x "$WORK/ignoring_kavlorn"
  local real=$KAVLORN pid before after
  KAVLORN=$WORK/ignoring_kavlorn
  CASE_ENV=(JOBS=1)
  start_case fifo_background
  KAVLORN=$real
  pid=$(kavlorn_pid)
  open_data_source bg.ff
  wait_reading_terminal "$pid"
  kill -s TSTP "$pid"
  wait_until "kavlorn stopped" process_stopped "$pid"
  touch "$WORK/$CASE.bg"
  wait_until "kavlorn running in the background" eval '! process_stopped "$pid"'
  tm send-keys -t "$CASE" -l $'waiting line\r'
  before=$(cpu_ticks "$pid")
  sleep 1
  after=$(cpu_ticks "$pid")
  (((after - before) * 1000 / $(getconf CLK_TCK) <= 100)) ||
    fail "$((after - before)) clock ticks of CPU in a second in the background"
  touch "$WORK/$CASE.fg"
  wait_until "kavlorn in the foreground again" in_foreground "$pid"
  printf '1 3\r\n2 5\r\n' >"$WORK/bg.ff"
  wait_until "the end of the run" some_row_is "DONE:0"
  wait_until "the points" some_row_is "Number of points read =  2"
}

# A disk file in a watched run: between its open and its close, one read per 512-byte block and
# no other call but the fstat of the open.
case_disk_file_reads_alone() {
  if ! command -v strace >/dev/null 2>&1; then
    echo "skip the disk file's reads: strace is not installed"
    return
  fi
  local pair=0 blocks
  : >"$WORK/many.dat"
  while ((pair < 1000)); do
    printf '%d %d.25\r\n' $((pair % 7)) $((pair % 5)) >>"$WORK/many.dat"
    pair=$((pair + 1))
  done
  blocks=$((($(wc -c <"$WORK/many.dat") + 511) / 512))
  # Memory calls are left out (a sanitizer's allocator makes them at will), and so is the leak
  # check, which cannot run under strace.
  cat >"$WORK/traced_kavlorn" <<EOF
#!/bin/sh
exec env ASAN_OPTIONS=detect_leaks=0 strace -qq -e 'trace=!%memory' -o "$WORK/many.trace" "$KAVLORN"
EOF
  chmod +x "$WORK/traced_kavlorn"
  local real=$KAVLORN
  KAVLORN=$WORK/traced_kavlorn
  start_case disk_file_reads
  KAVLORN=$real
  open_data_source many.dat
  wait_rows 7 "Number of points read =  1000 "
  wait_file "$WORK/$CASE.after" "the terminal mode after the run"
  expect_mode_restored
  local fd calls reads
  fd=$(sed -n 's/^openat(.*"\/.*many\.dat", .*) = \([0-9]*\)$/\1/p' "$WORK/many.trace")
  [[ -n $fd ]] || fail "no open of the data file in the trace"
  calls=$(sed -n "/many\\.dat\", .*) = $fd\$/,/^close($fd)/p" "$WORK/many.trace" | sed '1d;$d')
  reads=$(grep -c "^read($fd, .*, 512) = " <<<"$calls")
  # The thousandth pair ends the loop before the end of the file is asked for.
  ((reads == blocks)) || fail "$reads reads of the data file for $blocks blocks"
  local others
  others=$(grep -v "^read($fd, " <<<"$calls")
  [[ $others =~ ^(newfstatat|fstat)\($fd,[^$'\n']*$ ]] ||
    fail "other calls between the open and the close of the data file:"$'\n'"$others"
}

mkfifo "$WORK/quiet.ff"
run case_break_while_reading quiet.ff
run case_break_while_reading /dev/zero
run case_fifo_that_gets_a_writer
run case_fifo_read_in_the_background
run case_disk_file_reads_alone
