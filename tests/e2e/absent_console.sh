#!/usr/bin/env bash
# The console named as the data file where the program has none (a session of its own, every
# stream redirected): the report of a device with nothing behind it, the same on every host.
#
#   absent_console.sh KAVLORN CONSOLE_NAME     (/dev/tty on POSIX, CON on Windows)
set -u
kavlorn=$1
name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '\r\n%s\r\n' "$name" >"$work/in"
banner='************************************\r\nFind the least squares linear fit***\r\n  y = a + b*x                       \r\n************************************\r\n\r\n'
printf "${banner}Read data from a file (Y/n)? \r\nFilename containing x-y data in 2-column format: %s\r\n\r\nDevice unavailable in module KAVLORN  at address 1E6B:01A6\r\n" \
  "$name" >"$work/want"
(cd "$work" && setsid "$kavlorn" <"$work/in" >"$work/got" 2>"$work/err")
status=$?
if ((status != 0)); then
  echo "FAIL console $name absent: exit status $status"
  exit 1
fi
if ! cmp -s "$work/want" "$work/got"; then
  echo "FAIL console $name absent: output differs"
  diff <(od -c "$work/want") <(od -c "$work/got") | head -20
  exit 1
fi
echo "ok   console $name absent: Device unavailable"
