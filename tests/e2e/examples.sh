#!/usr/bin/env bash
# Every data file under examples/ gives the output stored beside it
# (NAME.dat -> NAME.out), read by name from the examples folder.
set -u
kavlorn=$(realpath "$1")
examples=$2
failures=0
checked=0
for data in "$examples"/*.dat; do
  name=$(basename "$data" .dat)
  want="$examples/$name.out"
  if [[ ! -f $want ]]; then
    echo "FAIL $name: no $name.out beside it"
    failures=$((failures + 1))
    continue
  fi
  if (cd "$examples" && printf '\r\n%s.dat\r\n' "$name" | "$kavlorn") | cmp -s - "$want"; then
    echo "ok   $name"
  else
    echo "FAIL $name: output differs from $name.out"
    failures=$((failures + 1))
  fi
  checked=$((checked + 1))
done
if ((checked == 0)); then
  echo "FAIL: no examples found in $examples"
  exit 1
fi
exit $((failures > 0))
