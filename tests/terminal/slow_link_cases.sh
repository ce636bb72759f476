# shellcheck shell=bash
# Cases of terminal_test.sh (sourced by it, with its helpers): the whole session, the shell that
# runs kavlorn included, behind a link that delays every byte each way (slow_link), as over a
# long-haul ssh connection; some links also split or cut the answer to the cursor query. The
# shell printed three rows first; after the run it reads one line, which must be what was
# typed for it and nothing of an answer. The mode after the run goes to CASE.link_after: the
# screen shows the end a link's delay after the file is written, later than the waits of
# terminal_test.sh allow once CASE.after is there.

# The pane: the three rows, then the link, and behind it the shell that runs kavlorn.
# shellcheck disable=SC2016 # expanded by the pane's shells
SLOW_RUNNER='printf "\033[H\033[2J"
for i in 1 2 3; do echo "fill $i"; done
case=$0 kavlorn=$1
shift
"$@" sh -c '\''stty -g >"$0.before"
sh -c "echo \$\$ >\"$0.pid\"; exec \"$1\""
echo "DONE:$?"
read -r rest
echo "REST:$rest"
stty -g >"$0.link_after"'\'' "$case" "$kavlorn"
exec sleep 120'

# open_slow_pane NAME LINK...: the pane, the link given as the slow_link command's arguments.
open_slow_pane() {
  CASE=$1
  shift
  tm new-session -d -s "$CASE" -x 80 -y 25 -c "$WORK" \
    env -i PATH="$PATH" HOME="$WORK" TERM=screen LC_ALL=C \
    bash --norc --noprofile -c "$SLOW_RUNNER" "$CASE" "$KAVLORN" "$SLOW_LINK" "$@" ||
    fail "tmux could not start the session"
  wait_file "$WORK/$CASE.pid" "kavlorn to start"
}

# The rows TEXT..., one below the other, wherever the end left them.
rows_somewhere() {
  local row
  for row in "${!SCREEN[@]}"; do
    rows_are "$row" "$@" && return 0
  done
  return 1
}

# After the run the shell reads the line typed for it, q, and nothing else: typed after the
# end, or, with TYPED_AHEAD set, typed ahead with the dialogue and given back by the program at
# its end, when the terminal echoes it.
expect_nothing_left_for_the_shell() {
  if [[ -n ${1-} ]]; then
    wait_until "q given back, then DONE:0 and REST:q" rows_somewhere "q" "DONE:0" "REST:q"
  else
    tm send-keys -t "$CASE" -l q
    tm send-keys -t "$CASE" Enter
    wait_until "DONE:0, then the shell's line q and REST:q" rows_somewhere "DONE:0" "q" "REST:q"
  fi
  wait_file "$WORK/$CASE.link_after" "the terminal mode after the run"
  mv "$WORK/$CASE.link_after" "$WORK/$CASE.after"
  expect_mode_restored
}

# A link of MS each way (150 ms and 600 ms are common over ssh). The keys are typed while the
# start waits for the answer, the whole dialogue at once, with AHEAD after it; the banner comes
# right below the shell's rows, and after the end the shell reads only what is typed for it:
# AHEAD given back, else a line typed after the end.
case_slow_link() {
  local ms=$1 ahead=${2-}
  open_slow_pane "slow_link_$ms" "$ms"
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l "$KEYBOARD_KEYS$ahead"
  predict 80 25 4 1 "$KEYBOARD_KEYS" 3
  if [[ -n $ahead ]]; then
    # The rows from the end's on are the shell's.
    MODEL_ROWS=("${MODEL_ROWS[@]:0:${MODEL_CURSOR%% *}-1}")
    wait_model_screen
  else
    wait_model_screen "DONE:0"
  fi
  expect_nothing_left_for_the_shell "$ahead"
}

# A link slower than the start waits (1100 ms each way): the display starts on the bottom row,
# the dialogue typed ahead runs to its end before the answer arrives, and the end awaits the
# answer, which is neither a key of the dialogue nor left for the shell.
case_answer_later_than_the_start() {
  open_slow_pane slow_link_late 1100
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l "$KEYBOARD_KEYS"
  predict 80 25 25 1 "$KEYBOARD_KEYS" 3
  wait_model_screen "DONE:0"
  expect_nothing_left_for_the_shell
  bell_rang && fail "the bell rang: the answer acted as a key"
}

# The answer's bytes arrive 120 ms apart: it is one answer all the same, and the start is right
# below the shell's rows.
case_split_answer() {
  open_slow_pane slow_link_split 150 split 120
  wait_reading_terminal "$(kavlorn_pid)"
  tm send-keys -t "$CASE" -l "$KEYBOARD_KEYS"
  predict 80 25 4 1 "$KEYBOARD_KEYS" 3
  wait_model_screen "DONE:0"
  expect_nothing_left_for_the_shell
}

# The answer loses its R on the way (ESC [ 4 ; 1 and no more) and comes right before the key
# typed at the first prompt: the display starts on the bottom row, and that key is that key. The
# link is quick (50 ms each way) so that the key comes well within the time the answer is owed.
case_cut_short_answer() {
  open_slow_pane slow_link_cut 50 cut
  wait_until "the first prompt" some_row_is "$FIRST_PROMPT"
  type_when_asked "$KEYBOARD_KEYS"
  predict 80 25 25 1 "$KEYBOARD_KEYS" 3
  wait_model_screen "DONE:0"
  expect_nothing_left_for_the_shell
}

if [[ -n $SLOW_LINK ]]; then
  run case_slow_link 150
  run case_slow_link 600 $'q\r'
  run case_answer_later_than_the_start
  run case_split_answer
  run case_cut_short_answer
fi
