#!/usr/bin/env bash
# Whole runs of kavlorn with standard input and output redirected, compared
# byte for byte with what a user must see in the stream.
set -u
kavlorn=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

banner='************************************\r\nFind the least squares linear fit***\r\n  y = a + b*x                       \r\n************************************\r\n\r\n'
ask_file='Read data from a file (Y/n)? '
ask_name='Filename containing x-y data in 2-column format: '

# check NAME INPUT EXPECTED [ENV...]: INPUT and EXPECTED are printf formats.
check() {
  local name=$1 input=$2 expected=$3
  shift 3
  printf "$input" >"$work/in"
  printf "$expected" >"$work/want"
  (cd "$work" && env -i PATH="$PATH" "$@" "$kavlorn" <"$work/in" >"$work/got" 2>"$work/err")
  local status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAIL $name: exit status $status"
    failures=$((failures + 1))
  elif ! cmp -s "$work/want" "$work/got"; then
    echo "FAIL $name: output differs"
    diff <(od -c "$work/want") <(od -c "$work/got") | head -20
    failures=$((failures + 1))
  elif [[ -s "$work/err" ]]; then
    echo "FAIL $name: wrote to standard error"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

cp "$examples/line.dat" "$work/line.dat"
: >"$work/empty.dat"
printf '1 1\r\n1 2\r\n1 2\r\n' >"$work/equal.dat"

check keyboard_session 'n\r\n1\r\n3\r\n\r\n2\r\n5\r\nn\r\n' \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = 1\r\ny(1) = 3\r\nMore data (Y/n)? \r\nx(2) = 2\r\ny(2) = 5\r\nMore data (Y/n)? n\r\nNumber of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n"

check example_file '\r\nline.dat\r\n' \
  "$banner${ask_file}\r\n${ask_name}line.dat\r\nNumber of points read =  4 \r\nintercept =  1 \r\nslope =      2 \r\n"

check empty_file 'y\r\nempty.dat\r\n' \
  "$banner${ask_file}y\r\n${ask_name}empty.dat\r\nNumber of points read =  0 \r\n\r\nOverflow in module KAVLORN  at address 1E6B:03C3\r\n"

check equal_x 'Y\r\nequal.dat\r\n' \
  "$banner${ask_file}Y\r\n${ask_name}equal.dat\r\nNumber of points read =  3 \r\n\r\nDivision by zero in module KAVLORN  at address 1E6B:0400\r\n"

check missing_file '\r\nnosuch.dat\r\n' \
  "$banner${ask_file}\r\n${ask_name}nosuch.dat\r\n\r\nFile not found in module KAVLORN  at address 1E6B:01A6\r\n"

check break_byte 'n\r\n1\r\n3\r\nab\003' \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = 1\r\ny(1) = 3\r\nMore data (Y/n)? *Break*"

check input_ends_inside_a_prompt 'n\r\n1' \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = \r\nInput past end of file in module KAVLORN  at address 1E6B:00C7\r\n"

check no87_line '' "hello\r\n$banner$ask_file\r\nInput past end of file in module KAVLORN  at address 1E6B:0052\r\n" NO87='  hello'

# A reader that goes away must not make the program fail.
printf '\r\nline.dat\r\n' >"$work/in"
(cd "$work" && "$kavlorn" <"$work/in" | head -c 10 >/dev/null)
status=${PIPESTATUS[0]}
if [[ $status -ne 0 ]]; then
  echo "FAIL closed_pipe: exit status $status"
  failures=$((failures + 1))
else
  echo "ok   closed_pipe"
fi

exit $((failures > 0))
