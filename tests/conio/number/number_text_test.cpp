#include "conio/number/number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "conio/number/number_text_powers.h"
#include "tests/support/exact_number_text.h"

namespace {

using kavlorn_test::BigNat;
using kavlorn_test::ExactNumberText;

std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}
float FromBits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

std::string Hex(std::uint32_t bits) {
  static const char* const DIGITS = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 28; shift >= 0; shift -= 4)
    text.push_back(DIGITS[(bits >> shift) & 0xF]);
  return text;
}

struct TextCase {
  std::uint32_t bits;
  const char* text;
};

// Values written as literals are the Singles nearest to them.
const TextCase KNOWN_TEXTS[] = {
    // Plain and exponent forms, whole numbers, fractions, the sign position.
    {Bits(0.0f), " 0"},
    {Bits(-0.0f), " 0"},
    {Bits(1.0f), " 1"},
    {Bits(6.0f), " 6"},
    {Bits(-1.0f), "-1"},
    {Bits(0.5f), " .5"},
    {Bits(-1.25f), "-1.25"},
    {Bits(1.5f), " 1.5"},
    {Bits(1.0f / 3.0f), " .3333333"},
    {Bits(-0.3333333f), "-.3333333"},
    {Bits(2.0f / 3.0f), " .6666667"},
    {Bits(0.1f), " .1"},
    {Bits(3.1415927f), " 3.141593"},
    {Bits(123.456f), " 123.456"},
    {Bits(1000000.0f), " 1000000"},
    {Bits(9999999.0f), " 9999999"},
    {Bits(10000000.0f), " 1E+07"},
    {Bits(12345678.0f), " 1.234568E+07"},
    {Bits(0.0123456f), " .0123456"},
    {Bits(0.01234567f), " 1.234567E-02"},
    {Bits(1.5e-5f), " .000015"},
    {Bits(0.00001234f), " 1.234E-05"},
    {Bits(1e-7f), " .0000001"},
    {Bits(1.2e-7f), " 1.2E-07"},
    {Bits(1e-8f), " 1E-08"},
    {Bits(-2.5e-30f), "-2.5E-30"},
    {Bits(999999.9375f), " 999999.9"},
    {0x3F7FFFFF, " .9999999"},      // 0.99999994
    {0x3DCCCCCC, " 9.999999E-02"},  // 0.099999994: its last digit stands in the eighth place
    // The range ends.
    {0x7F7FFFFF, " 3.402823E+38"},  // largest Single
    {0xFF7FFFFF, "-3.402823E+38"},
    {0x00800000, " 1.175494E-38"},  // smallest normal Single
    {0x00000001, " 1.401298E-45"},  // smallest Single above zero
    // Denormals.
    {0x80000001, "-1.401298E-45"},
    {0x00000002, " 2.802597E-45"},
    {0x00000003, " 4.203895E-45"},
    {0x00400000, " 5.877472E-39"},
    {0x007FFFFF, " 1.175494E-38"},
    // An eighth digit 5 rounds up even with nothing after it, not to even.
    {Bits(16777215.0f), " 1.677722E+07"},
    {Bits(1234566.5f), " 1234567"},
    {Bits(10000005.0f), " 1.000001E+07"},
    // The carry out of the first digit, changing the form.
    {0x3C23D70A, " .01"},           // 0.0099999998, the Single just below 0.01
    {0x3C23D709, " 9.999999E-03"},  // 0.0099999988
    {0x358637BD, " .000001"},       // 0.00000099999999747, just below 1E-6
    {0x358637BC, " 9.999999E-07"},
    {0x3727C5AC, " .00001"},  // 0.0000099999997
    {0x7E967699, " 1E+38"},   // 9.9999997E37
    {0x7E967698, " 9.999999E+37"},
    // Infinities and NaNs: the sign position shows the sign bit.
    {0x7F800000, " 1.#INF"},
    {0xFF800000, "-1.#INF"},
    {0xFFC00000, "-1.#IND"},  // the NaN of an invalid operation
    {0x7FC00000, " 1.#NAN"},  // its positive twin is an ordinary NaN
    {0xFFC00001, "-1.#NAN"},
    {0xFFE00000, "-1.#NAN"},
    {0xFF800001, "-1.#NAN"},  // signalling
    {0x7F800001, " 1.#NAN"},
    {0xFFFFFFFF, "-1.#NAN"},
};

TEST(NumberText, KnownValues) {
  for (const TextCase& known : KNOWN_TEXTS) {
    EXPECT_EQ(conio::NumberToText(FromBits(known.bits)), known.text) << Hex(known.bits);
  }
}

// The reference is only as good as its agreement with values worked by hand.
TEST(NumberText, ReferenceAgreesWithKnownValues) {
  for (const TextCase& known : KNOWN_TEXTS) {
    EXPECT_EQ(ExactNumberText(known.bits), known.text) << Hex(known.bits);
  }
}

TEST(NumberText, WriteGivesTheSameTextAndLength) {
  for (const TextCase& known : KNOWN_TEXTS) {
    std::array<char, conio::NUMBER_TEXT_MAX> out{};
    const std::size_t length = conio::WriteNumberText(FromBits(known.bits), out.data());
    EXPECT_EQ(std::string(out.data(), length), known.text) << Hex(known.bits);
  }
}

TEST(NumberText, LeftTrimRemovesLeadingBlanksOnly) {
  const struct {
    std::string_view text;
    std::string_view trimmed;
  } CASES[] = {
      {" 6", "6"},
      {"   12 ", "12 "},  // nothing is removed at the end
      {"\t 1", "\t 1"},   // a tab ends the removal
      {" \t1", "\t1"},
      {"", ""},
      {"    ", ""},
      {"x", "x"},
      {std::string_view(" \0a", 3), std::string_view("\0a", 2)},
  };
  for (const auto& c : CASES) {
    EXPECT_EQ(conio::LeftTrim(c.text), c.trimmed) << '"' << c.text << '"';
  }
}

TEST(NumberText, IndexLabelsHaveNothingAroundThem) {
  EXPECT_EQ(conio::LeftTrim(conio::NumberToText(1.0f)), "1");
  EXPECT_EQ(conio::LeftTrim(conio::NumberToText(10.0f)), "10");
  EXPECT_EQ(conio::LeftTrim(conio::NumberToText(1000.0f)), "1000");
}

// Bit patterns that reach every branch of the digit generation: every
// exponent field with edge and random fractions, denormals of every length,
// neighbours of every power of ten, and Singles next to the values halfway
// between two seven-digit results.
std::vector<std::uint32_t> SweepPatterns() {
  std::mt19937 random(20240611);
  std::vector<std::uint32_t> patterns;
  auto add = [&patterns](std::uint32_t bits) {
    // Every other pattern negative, so both signs meet every family.
    patterns.push_back(bits | static_cast<std::uint32_t>(patterns.size() & 1) << 31);
  };
  auto add_neighbours = [&add](float value, int count) {
    const auto centre = static_cast<std::int64_t>(Bits(value));
    for (std::int64_t bits = centre - count; bits <= centre + count; ++bits) {
      if (bits >= 0 && bits <= 0x7F7FFFFF) add(static_cast<std::uint32_t>(bits));
    }
  };

  for (std::uint32_t field = 0; field <= 0xFF; ++field) {
    for (std::uint32_t fraction :
         {0x000000u, 0x000001u, 0x000002u, 0x3FFFFFu, 0x400000u, 0x400001u, 0x7FFFFEu, 0x7FFFFFu}) {
      add(field << 23 | fraction);
    }
    for (int i = 0; i < 600; ++i)
      add(field << 23 | (random() & 0x7FFFFF));
  }
  for (int width = 1; width <= 23; ++width) {
    add(std::uint32_t{1} << (width - 1));
    add((std::uint32_t{1} << width) - 1);
  }
  for (int power = -45; power <= 38; ++power) {
    add_neighbours(static_cast<float>(std::pow(10.0L, power)), 16);
  }
  std::uniform_int_distribution<std::uint32_t> seven_digits(1000000, 9999999);
  std::uniform_int_distribution<int> scale(-53, 31);
  for (int i = 0; i < 40000; ++i) {
    const long double halfway = (seven_digits(random) * 10.0L + 5) * std::pow(10.0L, scale(random));
    if (halfway > std::numeric_limits<float>::max()) continue;
    add_neighbours(static_cast<float>(halfway), 3);
  }
  return patterns;
}

TEST(NumberText, AgreesWithTheExactReference) {
  const std::vector<std::uint32_t> patterns = SweepPatterns();
  ASSERT_GT(patterns.size(), 200000u);
  int mismatches = 0;
  for (const std::uint32_t bits : patterns) {
    std::array<char, 16> out;
    out.fill('#');
    const std::size_t length = conio::WriteNumberText(FromBits(bits), out.data());
    ASSERT_LE(length, conio::NUMBER_TEXT_MAX) << Hex(bits);
    for (std::size_t i = conio::NUMBER_TEXT_MAX; i < out.size(); ++i) {
      ASSERT_EQ(out[i], '#') << "written past the text's room: " << Hex(bits);
    }
    const std::string expected = ExactNumberText(bits);
    if (std::string(out.data(), length) != expected) {
      ADD_FAILURE() << Hex(bits) << ": got \"" << std::string(out.data(), length)
                    << "\", expected \"" << expected << '"';
      if (++mismatches == 20) FAIL() << "too many mismatches";
    }
  }
}

// a * 2^a2 * 10^a10 against b * 2^b2 * 10^b10, exponents of either sign.
std::strong_ordering CompareScaled(BigNat a, int a2, int a10, BigNat b, int b2, int b10) {
  const int twos = std::min(a2, b2);
  const int tens = std::min(a10, b10);
  a.ShiftLeft(a2 - twos).Multiply(BigNat::Power(10, a10 - tens));
  b.ShiftLeft(b2 - twos).Multiply(BigNat::Power(10, b10 - tens));
  return a <=> b;
}

TEST(NumberTextPowers, EveryMultiplierIsTenToThePowerRoundedUp) {
  const BigNat one(1);
  const BigNat lowest = BigNat(1).ShiftLeft(127);
  const BigNat beyond = BigNat(1).ShiftLeft(128);
  for (int q = conio::TEN_POWER_MIN; q <= conio::TEN_POWER_MAX; ++q) {
    const conio::TenPower& power = conio::TEN_POWERS[q - conio::TEN_POWER_MIN];
    const BigNat multiplier = BigNat(power.high).ShiftLeft(64).Add(BigNat(power.low));
    BigNat below = BigNat(power.low == 0 ? power.high - 1 : power.high).ShiftLeft(64);
    below.Add(BigNat(power.low - 1));  // multiplier - 1, the low word wrapping
    EXPECT_TRUE(lowest <= multiplier && multiplier < beyond) << "10^" << q;
    // (multiplier - 1) * 2^e < 10^q <= multiplier * 2^e.
    EXPECT_TRUE(CompareScaled(below, power.exponent2, 0, one, 0, q) < 0) << "10^" << q;
    EXPECT_TRUE(CompareScaled(multiplier, power.exponent2, 0, one, 0, q) >= 0) << "10^" << q;
  }
}

TEST(NumberTextPowers, PointEstimateHoldsForEveryBinaryExponent) {
  const BigNat one(1);
  for (int b = -149; b <= 127; ++b) {
    const int j = conio::FloorLog10Pow2(b);
    // 10^j <= 2^b < 10^(j+1).
    EXPECT_TRUE(CompareScaled(one, 0, j, one, b, 0) <= 0) << b;
    EXPECT_TRUE(CompareScaled(one, b, 0, one, 0, j + 1) < 0) << b;
  }
}

}  // namespace
