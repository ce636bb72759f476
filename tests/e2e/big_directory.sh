#!/usr/bin/env bash
# The name lookup in a directory of 100,000 entries with long names, under an address-space
# limit far below what the names take together (about 24 MB): a name found only ignoring case
# is read, a missing one is "File not found", each with status 0 and never an abort.
#
#   big_directory.sh KAVLORN
set -u
kavlorn=$(realpath "$1")
LIMIT_KIB=16384
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/d"
cd "$work/d" || exit 1
pad=$(printf '%200s' '' | tr ' ' n)
seq -f "$pad%06g" 0 99999 | xargs touch
printf '1 3\r\n2 5\r\n' >Points.Dat

# check NAME TAIL: the run that types NAME ends its output with TAIL.
check() {
  local name=$1 tail=$2 status
  printf '\r\n%s\r\n' "$name" >../answers
  (
    ulimit -v "$LIMIT_KIB"
    exec "$kavlorn" <../answers >../out 2>../err
  )
  status=$?
  printf "$tail" >../want
  if [[ $status != 0 ]]; then
    echo "FAIL $name: status $status, $(head -c 200 ../err)"
    failures=$((failures + 1))
  elif [[ $(tail -c "$(wc -c <../want)" ../out) != "$(<../want)" ]]; then
    echo "FAIL $name: the output ends $(tail -c 80 ../out | od -c | head -3)"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
check points.dat 'Number of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n'
check nosuch.dat '\r\nFile not found in module KAVLORN  at address 1E6B:01A6\r\n'
exit $((failures > 0))
