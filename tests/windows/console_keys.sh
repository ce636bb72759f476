#!/usr/bin/env bash
# Runs console_keys_driver under Wine on a terminal of 80 by 25 cells and
# shows its report. What the terminal shows is Wine's drawing of the
# console and is not looked at: the driver reads the console itself.
#
#   console_keys.sh DRIVER_EXE KAVLORN_EXE
set -u
here=$(cd "$(dirname "$0")" && pwd)
launcher=$here/../../cmake/run_under_wine.sh
report=$(mktemp)
trap 'rm -f "$report"' EXIT
script -qec "stty cols 80 rows 25; '$launcher' '$1' '$2' '$report'" /dev/null </dev/null >/dev/null 2>&1
status=$?
cat "$report"
[[ -s $report ]] || echo "FAIL: the driver wrote no report (status $status)"
exit "$status"
