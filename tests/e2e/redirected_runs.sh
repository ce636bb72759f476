#!/usr/bin/env bash
# Whole runs of kavlorn with standard input and output redirected, compared
# byte for byte with what a user must see in the stream.
set -u
kavlorn=$1
examples=$2
host=${3:-posix}  # windows where the host's own rules differ
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

banner='************************************\r\nFind the least squares linear fit***\r\n  y = a + b*x                       \r\n************************************\r\n\r\n'
ask_file='Read data from a file (Y/n)? '
ask_name='Filename containing x-y data in 2-column format: '

# check NAME INPUT EXPECTED [ENV...]: INPUT and EXPECTED are printf formats.
# The run is in $work, or in $run_dir when that is set.
check() {
  local name=$1 input=$2 expected=$3
  shift 3
  printf "$input" >"$work/in"
  printf "$expected" >"$work/want"
  (cd "${run_dir:-$work}" && env -i PATH="$PATH" "$@" "$kavlorn" <"$work/in" >"$work/got" 2>"$work/err")
  local status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAIL $name: exit status $status; standard error:"
    head -c 500 "$work/err"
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

# Editing bytes act as their keys: backspace, escape, Ctrl-K (Home), Ctrl-N
# (End), Ctrl-] (Left) with overwrite, and a tab before the answer. Only the
# finished lines reach the stream, each after its prompt.
check editing_bytes 'y\bn\r\n1x\b5\r\n77\033\0133\0161\r\n\r\n12\035\0359\r\n\tn\r\n' \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = 15\r\ny(1) = 31\r\nMore data (Y/n)? \r\nx(2) = 92\r\ny(2) =         n\r\n\r\nRedo from start\r\n\r\nInput past end of file in module KAVLORN  at address 1E6B:0106\r\n"

# A NUL is typed as the character 254, which is no part of a number.
check nul_byte 'n\r\n1\0002\r\n' \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = 1\3762\r\n\r\nRedo from start\r\n\r\nInput past end of file in module KAVLORN  at address 1E6B:00C7\r\n"

# 300 digits: fifteen groups of 16 fill 240 characters, the next three groups
# would pass 255 and are refused with a bell each, the last 12 are placed.
digits300=$(printf '1%.0s' {1..300})
digits252=$(printf '1%.0s' {1..252})
check line_of_300_bytes "n\r\n$digits300\r\n" \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = \a\a\a$digits252\r\n\r\nOverflow\r\nRedo from start\r\n\r\nInput past end of file in module KAVLORN  at address 1E6B:00C7\r\n"

check last_line_without_cr 'n\r\n1\r\n3' \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = 1\r\ny(1) = \r\nInput past end of file in module KAVLORN  at address 1E6B:0106\r\n"

check input_ends_inside_a_prompt 'n\r\n1' \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = \r\nInput past end of file in module KAVLORN  at address 1E6B:00C7\r\n"

check no87_line '' "hello\r\n$banner$ask_file\r\nInput past end of file in module KAVLORN  at address 1E6B:0052\r\n" NO87='  hello'

# check_file NAME TYPED TAIL: Enter for a file, TYPED as its name, then TAIL
# after the echoed name.
check_file() {
  check "$1" "\r\n$2\r\n" "$banner${ask_file}\r\n${ask_name}$2\r\n$3"
}

printf 'x y\r\n1 2\r\n2 4\r\n' >"$work/header.dat"
printf '1 2 3\r\n4 5 6\r\n' >"$work/three.dat"
printf '1 2\n3 4\n' >"$work/lf.dat"
printf '1 3\r2 5\r' >"$work/cr.dat"
printf '1 3\r\n2 5\r\n\032 9 9\r\n' >"$work/ctrlz.dat"
printf '1\t0 2\t0\r\n2\t0 4\t0\r\n' >"$work/tabs.dat"
# x cycles through 0 to 3 so that every sum stays exact: y = 3x + 1.
awk 'BEGIN { for (i = 1; i <= 1005; i++) printf "%d %d\r\n", i % 4, 3 * (i % 4) + 1 }' \
  >"$work/many.dat"
printf '1 3\r\n2 5\r\n' >"$work/measurements"
printf '1 3\r\n2 5\r\n' >"$work/points.text"
mkdir -p "$work/sub"
printf '1 3\r\n2 5\r\n' >"$work/sub/Pts.Dat"

check_file header_words header.dat \
  'Number of points read =  3 \r\nintercept =  0 \r\nslope =      2 \r\n'
check_file three_columns three.dat \
  'Number of points read =  3 \r\nintercept =  1 \r\nslope =      1 \r\n'
check_file lf_only_lines lf.dat \
  '\r\nInput past end of file in module KAVLORN  at address 1E6B:0206\r\n'
check_file cr_only_lines cr.dat \
  'Number of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n'
check_file ctrl_z_ends_the_data ctrlz.dat \
  'Number of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n'
check_file tabs_join_digits tabs.dat \
  'Number of points read =  2 \r\nintercept =  0 \r\nslope =      2 \r\n'
check_file at_most_1000_pairs many.dat \
  'Number of points read =  1000 \r\nintercept =  1 \r\nslope =      3 \r\n'
check_file long_name_typed_as_it_stands measurements \
  'Number of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n'
check_file long_extension_typed_as_it_stands points.text \
  'Number of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n'
check_file case_differs_from_the_host 'SUB\\pts.dat' \
  'Number of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n'
# Blanks (and dots) that end a component are part of its name: no directory of that name is
# there, even where the system would drop them and find sub, or the directory itself.
check_file blanks_end_a_directory 'sub /pts.dat' \
  '\r\nPath not found in module KAVLORN  at address 1E6B:01A6\r\n'
check_file blanks_end_a_directory_before_a_backslash 'sub     \\pts.dat' \
  '\r\nPath not found in module KAVLORN  at address 1E6B:01A6\r\n'
check_file quoted_blanks_name_no_file '"       "' \
  '\r\nFile not found in module KAVLORN  at address 1E6B:01A6\r\n'
check_file blanks_and_a_dot_name_no_file 'sub\\    .' \
  '\r\nFile not found in module KAVLORN  at address 1E6B:01A6\r\n'
check blanks_typed_by_tab_end_a_directory '\r\nSUB\t/Pts.DAT\r\n' \
  "$banner${ask_file}\r\n${ask_name}SUB     /Pts.DAT\r\n\r\nPath not found in module KAVLORN  at address 1E6B:01A6\r\n"
check_file dot_after_an_inserted_dot measurements.txt \
  '\r\nBad file name in module KAVLORN  at address 1E6B:01A6\r\n'
check_file keyboard_device KYBD: \
  '\r\nIllegal function call in module KAVLORN  at address 1E6B:01C0\r\n'
check_file printer_device lpt1: \
  '\r\nBad file mode in module KAVLORN  at address 1E6B:01A6\r\n'

# Number text through the program: radix forms, suffixes, blanks inside
# numbers, a value too small and values too large, typed and in a file. The
# points lie on y = 1 + 2x.
check typed_number_forms 'n\r\n&H1F\r\n6.3e1\r\n\r\n1e-50\r\n1!\r\n\r\n1e39\r\n40000%%\r\n5%%\r\n&HB\r\n\r\n&O17\r\n3 1\r\nn\r\n' \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = &H1F\r\ny(1) = 6.3e1\r\nMore data (Y/n)? \r\nx(2) = 1e-50\r\ny(2) = 1!\r\nMore data (Y/n)? \r\nx(3) = 1e39\r\n\r\nOverflow\r\nRedo from start\r\n40000%%\r\n\r\nType mismatch\r\nRedo from start\r\n5%%\r\ny(3) = &HB\r\nMore data (Y/n)? \r\nx(4) = &O17\r\ny(4) = 3 1\r\nMore data (Y/n)? n\r\nNumber of points read =  4 \r\nintercept =  1 \r\nslope =      2 \r\n"

printf '&H1F 6.3e1\r\n1e-50 1!\r\n5%% &HB\r\n&O17 3\t1\r\n' >"$work/forms.dat"
check file_number_forms '\r\nforms.dat\r\n' \
  "$banner${ask_file}\r\n${ask_name}forms.dat\r\nNumber of points read =  4 \r\nintercept =  1 \r\nslope =      2 \r\n"

printf '1 2\r\n1e39 3\r\n' >"$work/overflow.dat"
check file_number_overflow '\r\noverflow.dat\r\n' \
  "$banner${ask_file}\r\n${ask_name}overflow.dat\r\n\r\nOverflow in module KAVLORN  at address 1E6B:01F1\r\n"

printf '1 2\r\n3 2.5%%\r\n' >"$work/mismatch.dat"
check file_type_mismatch '\r\nmismatch.dat\r\n' \
  "$banner${ask_file}\r\n${ask_name}mismatch.dat\r\n\r\nType mismatch in module KAVLORN  at address 1E6B:0206\r\n"

# Only the first 255 characters of a number are examined: the 5 after 254
# tabs is not part of x(1).
{ printf '1'; printf '\t%.0s' {1..254}; printf '5 3\r\n0 1\r\n'; } >"$work/long.dat"
check file_long_number '\r\nlong.dat\r\n' \
  "$banner${ask_file}\r\n${ask_name}long.dat\r\nNumber of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n"

# NO87 asks for the arithmetic in software: the same output but for its
# line, for fits that end normally and for those that end in a fault.
check no87_keyboard_session 'n\r\n1\r\n3\r\n\r\n2\r\n5\r\nn\r\n' \
  "x\r\n$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = 1\r\ny(1) = 3\r\nMore data (Y/n)? \r\nx(2) = 2\r\ny(2) = 5\r\nMore data (Y/n)? n\r\nNumber of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n" NO87=x
check no87_empty_file 'y\r\nempty.dat\r\n' \
  "x\r\n$banner${ask_file}y\r\n${ask_name}empty.dat\r\nNumber of points read =  0 \r\n\r\nOverflow in module KAVLORN  at address 1E6B:03C3\r\n" NO87=x
check no87_equal_x 'Y\r\nequal.dat\r\n' \
  "x\r\n$banner${ask_file}Y\r\n${ask_name}equal.dat\r\nNumber of points read =  3 \r\n\r\nDivision by zero in module KAVLORN  at address 1E6B:0400\r\n" NO87=x
check no87_empty_value_typed_forms 'n\r\n1e39\r\n1e-40\r\n1e400\r\n3.4028235e38\r\nn\r\n' \
  "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = 1e39\r\n\r\nOverflow\r\nRedo from start\r\n1e-40\r\ny(1) = 1e400\r\n\r\nOverflow\r\nRedo from start\r\n3.4028235e38\r\nMore data (Y/n)? n\r\nNumber of points read =  1 \r\n\r\nOverflow in module KAVLORN  at address 1E6B:0400\r\n" NO87=

# Data whose sums round at every step: the output with NO87 is the output
# without it after the NO87 line.
awk 'BEGIN { seed = 7; for (i = 1; i <= 1000; i++) {
  seed = (seed * 1103515245 + 12345) % 2147483648
  printf "%.4f %.6g\r\n", (i - 500) * 0.37, 3 + 2.5 * (i - 500) * 0.37 + seed / 2147483648 - 0.5 } }' \
  >"$work/wobbly.dat"
printf '\r\nwobbly.dat\r\n' >"$work/in"
(cd "$work" && env -i PATH="$PATH" "$kavlorn" <"$work/in" >"$work/hardware")
(cd "$work" && env -i PATH="$PATH" NO87=soft "$kavlorn" <"$work/in" >"$work/software")
if printf 'soft\r\n' | cat - "$work/hardware" | cmp -s - "$work/software" &&
  grep -q '^slope = ' "$work/hardware"; then
  echo "ok   no87_rounding_fit"
else
  echo "FAIL no87_rounding_fit"
  diff <(od -c "$work/hardware") <(od -c "$work/software") | head -20
  failures=$((failures + 1))
fi

# Only n or N (blanks around it do not count) chooses the keyboard; the
# input ends at the next prompt, whose address tells which one it was.
for answer in n N '  n  '; do
  check "first_answer_keyboard[$answer]" "$answer\r\n" \
    "$banner${ask_file}$answer\r\nEnter x,y:\r\nx(1) = \r\nInput past end of file in module KAVLORN  at address 1E6B:00C7\r\n"
done
for answer in no Y y n. ''; do
  check "first_answer_file[$answer]" "$answer\r\n" \
    "$banner${ask_file}$answer\r\n${ask_name}\r\nInput past end of file in module KAVLORN  at address 1E6B:0191\r\n"
done

# A refused entry is asked for again on a fresh row, without the x(1) label.
for entry in abc 1e39; do
  message='\r\n'
  [[ $entry == 1e39 ]] && message='\r\nOverflow\r\n'
  check "asked_again[$entry]" "n\r\n$entry\r\n2.5\r\n1\r\nn\r\n" \
    "$banner${ask_file}n\r\nEnter x,y:\r\nx(1) = $entry\r\n${message}Redo from start\r\n2.5\r\ny(1) = 1\r\nMore data (Y/n)? n\r\nNumber of points read =  1 \r\n\r\nOverflow in module KAVLORN  at address 1E6B:0400\r\n"
done

# The thousandth keyboard point ends the entry whatever its more answer.
points_in='n\r\n'
points_out="$banner${ask_file}n\r\nEnter x,y:\r\n"
for ((i = 1; i <= 1000; i++)); do
  points_in+="$i\r\n$((2 * i))\r\n\r\n"
  points_out+="x($i) = $i\r\ny($i) = $((2 * i))\r\nMore data (Y/n)? \r\n"
done
check thousand_keyboard_points "${points_in}ignored\r\n" \
  "${points_out}Number of points read =  1000 \r\nintercept =  0 \r\nslope =      2 \r\n"

# Names are looked up on the host's disk when the program opens them: what
# lies beside or around a file never hides it, and a name that is not UTF-8
# is found under its own bytes. The folder of 10,000 files and the 72 MiB of
# other files come first in the order of their names.
two_points='Number of points read =  2 \r\nintercept =  1 \r\nslope =      2 \r\n'
mkdir -p "$work/crowd/archive" "$work/big" "$work/d1/d2/d3/d4/d5/d6/d7/d8/d9"
printf '1 3\r\n2 5\r\n' >"$work/crowd/data.dat"
(cd "$work/crowd/archive" && seq -f 'f%05g.dat' 1 10000 | xargs touch)
for part in 1 2 3 4 5 6 7 8 9; do truncate -s 8M "$work/big/part$part.bin"; done
printf '1 3\r\n2 5\r\n' >"$work/big/z.dat"
printf '1 3\r\n2 5\r\n' >"$work/d1/d2/d3/d4/d5/d6/d7/d8/d9/deep.dat"
printf '1 3\r\n2 5\r\n' >"$work/lat"$'\351'".dat"
run_dir=$work/crowd check_file beside_a_folder_of_10000_files data.dat "$two_points"
run_dir=$work/big check_file after_72_mib_of_other_files z.dat "$two_points"
check_file at_depth_nine 'd1\\d2\\d3\\d4\\d5\\d6\\d7\\d8\\d9\\deep.dat' "$two_points"
# Windows keeps names in UTF-16, so no name there is bytes that are not UTF-8.
if [[ $host != windows ]]; then
  check_file name_not_utf8 'lat\351.dat' "$two_points"
  check_file name_not_utf8_found_ignoring_case 'LAT\351.DAT' "$two_points"
fi
run_dir=$work/crowd/archive check_file above_the_working_directory '..\\data.dat' "$two_points"
check_file absolute_name_elsewhere "$work/crowd/data.dat" "$two_points"
run_dir=$examples/.. check_file readme_example_from_the_root examples/line.dat \
  'Number of points read =  4 \r\nintercept =  1 \r\nslope =      2 \r\n'

# A standard output that is closed fails every write: the dialogue goes on,
# and the end says why with status 1, in the host's words and line end.
closed_reason='Bad file descriptor'
[[ $host == windows ]] && closed_reason=$'Invalid handle\r'
printf '\r\nline.dat\r\n' >"$work/in"
(cd "$work" && "$kavlorn" <"$work/in" 2>"$work/err" 1>&-)
status=$?
if [[ $status -ne 1 || $(<"$work/err") != "kavlorn: standard output: $closed_reason" ]]; then
  echo "FAIL closed_output: exit status $status, standard error: $(head -c 200 "$work/err")"
  failures=$((failures + 1))
else
  echo "ok   closed_output"
fi

# A reader that goes away must not make the program fail.
printf '\r\nline.dat\r\n' >"$work/in"
# The subshell ends with the program's own status, not the reader's.
(cd "$work" && "$kavlorn" <"$work/in" | head -c 10 >/dev/null; exit "${PIPESTATUS[0]}")
status=$?
if [[ $status -ne 0 ]]; then
  echo "FAIL closed_pipe: exit status $status"
  failures=$((failures + 1))
else
  echo "ok   closed_pipe"
fi

exit $((failures > 0))
