#!/usr/bin/env bash
# Writes the benchmark's data file: 1000 points near y = 3 + 2.5x with a deterministic wobble;
# the numbers vary in sign, length and number of decimals, one pair per CR LF line.
#
#   bench/make_points.sh FILE
set -euo pipefail
awk 'BEGIN {
  seed = 12345
  for (i = 1; i <= 1000; i++) {
    seed = (seed * 1103515245 + 12345) % 2147483648
    wobble = (seed / 2147483648 - 0.5) * 4
    x = (i - 500) * 0.37
    y = 3 + 2.5 * x + wobble
    if (i % 3 == 0)      printf "%.1f %.2f\r\n", x, y
    else if (i % 3 == 1) printf "%.3f %.4f\r\n", x, y
    else                 printf "%g %g\r\n", x, y
  }
}' >"$1"
