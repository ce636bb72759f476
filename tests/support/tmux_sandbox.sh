# shellcheck shell=bash
# Sourced by the tests that run programs in tmux panes: a tmux server of their own, reached only
# through `tm`, in a scratch directory `WORK` that goes away with it.
#
#   start_tmux_sandbox NAME
#
# The server socket lives in WORK under a name of our own, so no user server is ever reached, and
# tmux reads no configuration. A keeper session lives exactly as long as the test script: a
# server whose last session ends exits, and one that is exiting while the next case starts its
# session fails that case ("server exited unexpectedly", then "no server running"). At the exit
# of the script `cleanup` runs `end_pane_processes` first when the script defines it (for
# processes that outlive their pane), then kills the server and removes WORK.

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

cleanup() {
  declare -F end_pane_processes >/dev/null && end_pane_processes
  tm kill-server >/dev/null 2>&1
  # A case may leave a directory without write permission inside.
  chmod -R u+w "$WORK" 2>/dev/null
  rm -rf "$WORK"
}

start_tmux_sandbox() {
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
  export TMUX_TMPDIR=$WORK
  unset TMUX TMUX_PANE
  SOCKET=$1-$$
  trap cleanup EXIT
  trap 'exit 130' INT TERM HUP
  # tail watches this script's pid, so the keeper ends with the script even when the script is
  # killed before its cleanup runs.
  tm new-session -d -s keeper -x 80 -y 25 "exec tail --pid=$$ -f /dev/null" || {
    echo "FAIL: tmux could not start its server"
    exit 1
  }
}
