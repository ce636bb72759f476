#!/usr/bin/env python3
"""Prints conio/number_parse_powers.h, byte for byte:

    python3 tools/number_parse_powers.py > conio/number_parse_powers.h

Each entry is the 64-bit-significand value nearest to its power of ten,
worked out in exact rational arithmetic."""

from fractions import Fraction

from ten_power_tables import aligned_rows, floor_log2, hex64, ten_power

HEAD = """\
#pragma once
// The powers of ten by which the number field conversion scales a decimal
// mantissa: three factors at the most, from three small tables per direction.

#include <array>
#include <cstdint>

namespace conio {

// significand * 2^exponent2, the significand's top bit set.
struct TenPowerParts {
  std::uint64_t significand;
  int exponent2;
};

// The factors for a decimal exponent of magnitude n: units[n % 8 - 1],
// eights[n / 8 % 8 - 1] and sixty_fours[n / 64 - 1], each skipped when its
// index would be -1.
struct TenPowerTable {
  std::array<TenPowerParts, 7> units;        // 10^1 to 10^7
  std::array<TenPowerParts, 7> eights;       // 10^8 to 10^56 in steps of 8
  std::array<TenPowerParts, 5> sixty_fours;  // 10^64 to 10^320 in steps of 64
};

// Each entry is the 64-bit-significand value nearest to the exact power,
// generated with exact rational arithmetic (Python's fractions module); the
// unit test recomputes every entry with big integers. Up to 10^27 the powers
// are exact. The last entry of TEN_POWERS_UP lies past the largest decimal
// exponent the conversion uses (314); it is kept so that both directions have
// the same shape.
// This file is the output of tools/number_parse_powers.py: regenerate, never edit.
"""

TAIL = """\

}  // namespace conio
"""

# The magnitudes of the three parts of each table, in the header's order.
PARTS = (
    range(1, 8),
    range(8, 64, 8),
    range(64, 384, 64),
)


def nearest(q):
    """10^q as the nearest significand * 2^exponent2 with a 64-bit significand
    whose top bit is set; ties go to the even significand."""
    exponent2 = floor_log2(ten_power(q)) - 63
    significand = round(ten_power(q) / Fraction(2) ** exponent2)
    if significand == 2**64:  # rounded up to the next binade
        significand, exponent2 = 2**63, exponent2 + 1
    return significand, exponent2


def part_lines(magnitudes, sign):
    rows = []
    for n in magnitudes:
        significand, exponent2 = nearest(sign * n)
        rows.append((f"{{{hex64(significand)}, {exponent2}}},", f"10^{sign * n}"))
    return ["    {{", *aligned_rows(rows, "        "), "    }},"]


def table_lines(name, sign):
    lines = [f"inline constexpr TenPowerTable {name} = {{"]
    for magnitudes in PARTS:
        lines += part_lines(magnitudes, sign)
    return lines + ["};"]


def main():
    print(HEAD, end="")
    print("\n".join(table_lines("TEN_POWERS_UP", 1)))
    print()
    print("\n".join(table_lines("TEN_POWERS_DOWN", -1)))
    print(TAIL, end="")


if __name__ == "__main__":
    main()
