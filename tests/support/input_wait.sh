# shellcheck shell=bash
# Sourced by the real-terminal tests: whether a process is blocked waiting for input.
#
# A process asleep in the kernel may be in a write that the terminal has not taken yet, from
# where the program still goes on to its pause and to dropping the keys typed meanwhile; only a
# read or a poll is the wait for a key. /proc/PID/syscall names the call it is blocked in.

# The numbers of read, poll, select, pselect6 and ppoll on this machine.
case $(uname -m) in
  aarch64) INPUT_WAIT_CALLS=" 22 63 72 73 " ;;
  *) INPUT_WAIT_CALLS=" 0 7 23 232 270 271 281 " ;;
esac

# blocked_in_input_wait PID: true while PID is blocked in one of those calls, and when the
# kernel does not tell the call (the caller then judges by the process state alone).
blocked_in_input_wait() {
  local call
  call=$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null) || return 0
  [[ $call =~ ^[0-9]+$ ]] || return 0
  [[ $INPUT_WAIT_CALLS == *" $call "* ]]
}
