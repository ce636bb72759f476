"""What the two power-table generators share: exact powers of ten, their
binary exponents, and table rows laid out as clang-format lays them out, so
that a generated header passes the format check unchanged."""

from fractions import Fraction


def ten_power(q):
    """10^q exactly, for any integer q."""
    return Fraction(10) ** q


def floor_log2(value):
    """The largest e with 2^e <= value, for a positive Fraction."""
    e = value.numerator.bit_length() - value.denominator.bit_length()
    return e if Fraction(2) ** e <= value else e - 1


def hex64(word):
    """A 64-bit word as the headers write it."""
    assert 0 <= word < 2**64
    return f"0x{word:016X}"


def aligned_rows(rows, indent):
    """(code, comment) pairs as lines, the comments of one block aligned two
    columns past its longest code, which is where clang-format puts them."""
    width = max(len(code) for code, _ in rows)
    return [f"{indent}{code.ljust(width)}  // {comment}" for code, comment in rows]
