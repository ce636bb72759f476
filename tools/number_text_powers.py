#!/usr/bin/env python3
"""Prints conio/number_text_powers.h, byte for byte:

    python3 tools/number_text_powers.py > conio/number_text_powers.h

Each entry is worked out in exact rational arithmetic by the formulas the
header states, so the table depends on nothing but those formulas."""

from fractions import Fraction
from string import Template

from ten_power_tables import aligned_rows, floor_log2, hex64, ten_power

TEN_POWER_MIN = -31
TEN_POWER_MAX = 52

HEAD = Template("""\
#pragma once
// Powers of ten for the digit generation of number text, and the estimate of
// the decimal point from the binary exponent.

#include <array>
#include <cstdint>

namespace conio {

// floor(b * log10(2)): the largest j with 10^j <= 2^b. 78913 / 2^18 is close
// enough to log10(2) for this to hold for every |b| <= 1650; a Single needs
// only -149 <= b <= 127.
constexpr int FloorLog10Pow2(int binary_exponent) {
  return (binary_exponent * 78913) >> 18;
}

// 10^q as a 128-bit multiplier: 10^q <= (high * 2^64 + low) * 2^exponent2,
// the multiplier in [2^127, 2^128) and rounded up, that is
//   exponent2 = floor(log2(10^q)) - 127,
//   multiplier = ceil(10^q / 2^exponent2).
// For q >= 0 the multiplier is exact, since 5^q < 2^128 for every q here.
struct TenPower {
  std::uint64_t high;
  std::uint64_t low;
  int exponent2;
};

// Scaling a Single by 10^q brings its eight leading digits before the point;
// its decimal points run from -44 to 39, so q runs from -31 to 52.
inline constexpr int TEN_POWER_MIN = $minimum;
inline constexpr int TEN_POWER_MAX = $maximum;

// Generated with exact rational arithmetic (Python's fractions module) by the
// formulas above; the unit test recomputes every entry with big integers.
// This file is the output of tools/number_text_powers.py: regenerate, never edit.
inline constexpr std::array<TenPower, TEN_POWER_MAX - TEN_POWER_MIN + 1> TEN_POWERS = {{
""")

TAIL = """\
}};

}  // namespace conio
"""


def row(q):
    """The entry for 10^q: the multiplier's two words and its exponent."""
    exponent2 = floor_log2(ten_power(q)) - 127
    scaled = ten_power(q) / Fraction(2) ** exponent2
    multiplier = -(-scaled.numerator // scaled.denominator)  # the ceiling
    assert 2**127 <= multiplier < 2**128
    high, low = divmod(multiplier, 2**64)
    return f"{{{hex64(high)}, {hex64(low)}, {exponent2}}},", f"10^{q}"


def main():
    rows = [row(q) for q in range(TEN_POWER_MIN, TEN_POWER_MAX + 1)]
    print(HEAD.substitute(minimum=TEN_POWER_MIN, maximum=TEN_POWER_MAX), end="")
    print("\n".join(aligned_rows(rows, "    ")))
    print(TAIL, end="")


if __name__ == "__main__":
    main()
