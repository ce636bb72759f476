# shellcheck shell=bash
# Sourced by the real-terminal tests: waiting until a program waits for a key, and until typed
# keys have reached its terminal. Each waits against a deadline of WAIT_SECONDS and calls the
# caller's `fail` when it runs out.
#
# A process asleep in the kernel may be in a write that the terminal has not taken yet, or in the
# timed pause before the key wait, from where the program still goes on to drop the keys typed
# meanwhile; only a read or a poll is the wait for a key. /proc/PID/syscall names the call a
# process is blocked in ("running" while it runs), so the wait is seen, never guessed.

if [[ ! -e /proc/self/syscall ]]; then
  echo "SKIP: this kernel does not show the system call a process waits in"
  exit 77
fi

# The numbers of read, poll, select, pselect6 and ppoll on this machine.
case $(uname -m) in
  aarch64) INPUT_WAIT_CALLS=" 22 63 72 73 " ;;
  *) INPUT_WAIT_CALLS=" 0 7 23 232 270 271 281 " ;;
esac

now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((10#$t / 1000))
}

# blocked_in_input_wait PID: PID sleeps in one of those calls.
blocked_in_input_wait() {
  local stat call
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat%% *} == S ]] || return 1
  call=$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null) || return 1
  [[ $INPUT_WAIT_CALLS == *" $call "* ]]
}

# terminal_mode_has PID SETTING...: PID's standard input is not a terminal, or one whose mode
# shows every SETTING as `stty -a` names it ("-icanon", "isig").
terminal_mode_has() {
  local input mode setting
  input=$(readlink "/proc/$1/fd/0" 2>/dev/null) || return 1
  [[ $input == /dev/pts/* || $input == /dev/tty* ]] || return 0
  mode=$(stty -a -F "$input" 2>/dev/null) || return 1
  mode=" ${mode//$'\n'/ } "
  for setting in "${@:2}"; do
    [[ $mode == *" $setting "* ]] || return 1
  done
}

# reading_a_key PID: PID is blocked in a read or a poll with its terminal in raw mode.
reading_a_key() { blocked_in_input_wait "$1" && terminal_mode_has "$1" -icanon -echo; }

# watching_break PID: PID's terminal is raw but for the break key, as while it reads a data source.
# A source that never ends (/dev/zero) keeps the program running, so the mode is what shows it.
watching_break() { terminal_mode_has "$1" -icanon -echo isig; }

# The waits below take the program as PID...: its process id, or a command that prints it, run
# again on every pass (a tracer's child appears only after the tracer has started, so a process
# that command named may be gone by the next pass without the program having ended).

# wait_reading_terminal PID...: waits until the program is reading a key. A key sent earlier may
# be discarded with the keys typed ahead, as it should be.
wait_reading_terminal() { wait_process "waiting for input" reading_a_key "$@"; }

# wait_watching_break PID...: waits until the program reads its data source watching for the
# break key.
wait_watching_break() { wait_process "watching for the break key" watching_break "$@"; }

# wait_process WHAT CHECK PID...: waits until CHECK holds for the program, and fails when the
# program ends first or the deadline passes.
wait_process() {
  local what=$1 check=$2 deadline=$(($(now_ms) + WAIT_SECONDS * 1000)) pid
  shift 2
  while :; do
    if [[ $1 =~ ^[0-9]+$ ]]; then
      pid=$1
      kill -0 "$pid" 2>/dev/null || fail "kavlorn (pid $pid) ended while it should be $what"
    else
      pid=$("$@" 2>/dev/null)
    fi
    [[ -n $pid ]] && "$check" "$pid" && return 0
    (($(now_ms) > deadline)) && fail "kavlorn (pid $pid) is not $what after ${WAIT_SECONDS}s" \
      "(stat: $(cat "/proc/$pid/stat" 2>/dev/null); syscall: $(cat "/proc/$pid/syscall" 2>/dev/null))"
    sleep 0.05
  done
}

# wait_keys_arrived TTY COUNT: waits until TTY holds at least COUNT bytes that nobody has read.
# tmux hands keys to a pane after send-keys has returned, so a case that types keys the program
# must leave alone waits for them before it goes on.
wait_keys_arrived() {
  local deadline=$(($(now_ms) + WAIT_SECONDS * 1000))
  until (($(unread_bytes "$1") >= $2)); do
    (($(now_ms) > deadline)) && fail "$2 typed bytes did not reach $1 in ${WAIT_SECONDS}s"
    sleep 0.05
  done
}

# unread_bytes TTY: how many bytes TTY holds for its reader (FIONREAD), opened without becoming
# anyone's controlling terminal.
unread_bytes() {
  python3 -c '
import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
print(struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0])' "$1" 2>/dev/null ||
    echo 0
}
