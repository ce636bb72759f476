#!/usr/bin/env bash
# Failed writes to redirected standard output of kavlorn.exe under Wine: a
# full device is reported at the end with status 1, as on Linux, in the
# system's words; a reader that goes away early is normal use and gets no
# word.
#
#   output_faults.sh KAVLORN EXAMPLES_DIR
set -u
kavlorn=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$2/line.dat" "$work/line.dat"
cd "$work" || exit 1
printf '\r\nline.dat\r\n' >in
failures=0
check() {  # check NAME STATUS WANT_STATUS STDERR_FILE WANT_STDERR
  if [[ $2 == "$3" && $(cat "$4") == "$5" ]]; then
    echo "ok   $1"
  else
    echo "FAIL $1: status $2 (want $3), standard error |$(od -An -c "$4" | tr -s ' ')| (want |$5|)"
    failures=$((failures + 1))
  fi
}

# Wine gives the write its error 112, whose text is "Disk full.".
"$kavlorn" <in >/dev/full 2>full.err
check full_device $? 1 full.err $'kavlorn: standard output: Disk full\r'

"$kavlorn" <in 2>pipe.err | head -c 10 >/dev/null
check closed_pipe "${PIPESTATUS[0]}" 0 pipe.err ""

# The reader is gone before the first write.
"$kavlorn" <in 2>gone.err | true
check reader_gone_at_once "${PIPESTATUS[0]}" 0 gone.err ""

exit $((failures > 0))
