#!/usr/bin/env bash
# Whole runs of kavlorn on a data file with one field of a kilobyte to a hundred megabytes, made
# on the fly by a generator (never stored): the output byte for byte, and a peak resident set
# that stays under 2 MiB however long the field.
#
#   long_fields.sh RUN_ON_DATA KAVLORN
set -u
run_on_data=$1
kavlorn=$2
failures=0
RSS_LIMIT_KIB=2048

head='************************************\r\nFind the least squares linear fit***\r\n  y = a + b*x                       \r\n************************************\r\n\r\nRead data from a file (Y/n)? \r\nFilename containing x-y data in 2-column format: /proc/self/fd/3\r\n'
overflow="$head\r\nOverflow in module KAVLORN  at address 1E6B:0206\r\n"
# The points (0, v) and (1, 0), v the long field: the intercept is v.
fit() { printf '%sNumber of points read =  2 \\r\\nintercept =  %s \\r\\nslope =     %s \\r\\n' \
  "$head" "$1" "$2"; }

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# check NAME MODE FILL COUNT AFTER EXPECTED: the data are "0 ", COUNT bytes FILL (a tr set) and
# AFTER, then a second line "1 0"; MODE is "file" (kavlorn reads a disk file) or "pipe" (a device).
check() {
  local name=$1 mode=$2 fill=$3 count=$4 after=$5 expected=$6 flag=() report rss
  [[ $mode == pipe ]] && flag=(-p)
  printf "$expected" >"$work/want"
  { printf '0 '; head -c "$count" /dev/zero | tr '\0' "$fill"; printf "$after\r\n1 0\r\n"; } |
    "$run_on_data" "${flag[@]}" "$kavlorn" >"$work/got" 2>"$work/report"
  report=$(<"$work/report")
  rss=${report#*maxrss_kib=}
  rss=${rss%% *}
  if [[ $report != *" status=0" ]]; then
    fail "$name: $report"
  elif ! cmp -s "$work/want" "$work/got"; then
    fail "$name: output differs"
    diff <(od -c "$work/want") <(od -c "$work/got") | head -20
  elif ((rss >= RSS_LIMIT_KIB)); then
    fail "$name: peak resident set $rss KiB, at least $RSS_LIMIT_KIB"
  else
    echo "ok   $name ($rss KiB)"
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

MB=$((1 << 20))
# Digits: the value of the first 255 is beyond a Single.
check digits_1k_device pipe 1 1000 " 7" "$overflow"
check digits_1m_device pipe 1 $MB " 7" "$overflow"
check digits_100m_disk file 1 $((100 * MB)) " 7" "$overflow"
# The digit after a long run of zeros is past what the conversion examines.
check zeros_1m_disk file 0 $MB 5 "$(fit 0 ' 0')"
# Blanks before the number are passed over, however many.
check tabs_100m_disk file '\t' $((100 * MB)) 5 "$(fit 5 -5)"
check line_feeds_1m_device pipe '\n' $MB 5 "$(fit 5 -5)"

exit $((failures > 0))
