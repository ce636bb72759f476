/*
 * Checks the software 80-bit extended arithmetic at three levels. Fixed tables pin exact result
 * bits for arithmetic, rounding, conversion and comparison, and run on every platform. Random
 * operands then compare each listed operation with the hardware format, and finally whole
 * computations, number parsing and line fitting, run once under each selection and must end in the
 * same bits or the same error. The random tests skip themselves where no hardware extended format
 * exists. They use fixed seeds and draw their input before the two runs start, so both selections
 * see identical data.
 */
#include "conio/number/soft_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "conio/number/extended.h"
#include "conio/number/number_parse.h"
#include "fit/fit_line.h"
#include "tests/support/extended_differential.h"
#include "tests/support/raised.h"

namespace {

using conio::soft::ExtendedBits;
namespace soft = conio::soft;

// The format stores its leading bit explicitly, so a normal significand has this bit set and a
// denormal has it clear.
constexpr std::uint64_t TOP = soft::INTEGER_BIT;

// sign_exponent and significand, as the bits are usually written.
constexpr ExtendedBits X(std::uint16_t sign_exponent, std::uint64_t significand) {
  // The struct holds the significand first, so the arguments change places here. Bit 15 of
  // sign_exponent is the sign and the other 15 bits are the exponent, biased by 0x3FFF.
  return {significand, sign_exponent};
}

constexpr ExtendedBits ONE = X(0x3FFF, TOP);
constexpr ExtendedBits SMALLEST_NORMAL = X(0x0001, TOP);
// Exponent field 0 has the same scale as field 1, so one unit here is also one unit in the last
// place of SMALLEST_NORMAL: 2^-16445 against a value of 2^-16382.
constexpr ExtendedBits SMALLEST_DENORMAL = X(0x0000, 1);
constexpr ExtendedBits LARGEST = X(0x7FFE, ~std::uint64_t{0});
constexpr ExtendedBits INFINITY_BITS = X(0x7FFF, TOP);

::testing::AssertionResult Same(ExtendedBits got, ExtendedBits expected) {
  // Comparing the stored fields is stricter than soft::Compare: it tells +0 from -0 and one NaN
  // from another, where Compare answers equal or unordered.
  if (got.sign_exponent == expected.sign_exponent && got.significand == expected.significand) {
    return ::testing::AssertionSuccess();
  }
  // One stream, so that the hexadecimal setting holds for every value.
  std::ostringstream text;
  text << std::hex << got.sign_exponent << ":" << got.significand << " expected "
       << expected.sign_exponent << ":" << expected.significand;
  return ::testing::AssertionFailure() << text.str();
}

using Operation = ExtendedBits (*)(ExtendedBits, ExtendedBits);

struct Known {
  const char* what;
  Operation operation;
  ExtendedBits left;
  ExtendedBits right;
  ExtendedBits expected;
};

// Exponents are chosen by their distance from 0x3FFF. For example 0x3FBF is 64 lower, so X(0x3FBF,
// TOP) is 2^-64, exactly half of the last place of ONE, and the sum is a tie. In the denormal sum,
// 3 + (TOP - 1) gives TOP + 2, which sets the integer bit, so the exponent field must become 1
// although nothing is shifted.
TEST(SoftExtendedArithmetic, RoundsToNearestEvenInEveryRange) {
  const Known cases[] = {
      {"a tie below an even significand stays", soft::Add, ONE, X(0x3FBF, TOP), ONE},
      {"a tie below an odd significand goes up", soft::Add, X(0x3FFF, TOP | 1), X(0x3FBF, TOP),
       X(0x3FFF, TOP | 2)},
      {"just above a tie goes up", soft::Add, ONE, X(0x3FBF, TOP | 1), X(0x3FFF, TOP | 1)},
      {"a far operand only rounds", soft::Subtract, ONE, X(0x3000, TOP), ONE},
      {"a carry out of all ones", soft::Add, X(0x3FFF, ~std::uint64_t{0}), X(0x3FBF, TOP),
       X(0x4000, TOP)},
      {"a difference cancels to +0", soft::Subtract, ONE, ONE, X(0, 0)},
      {"-0 plus -0 is -0", soft::Add, X(0x8000, 0), X(0x8000, 0), X(0x8000, 0)},
      {"(2^64-1)^2 rounds up", soft::Multiply, X(0x403E, ~std::uint64_t{0}),
       X(0x403E, ~std::uint64_t{0}), X(0x407E, ~std::uint64_t{0} - 1)},
      {"one third", soft::Divide, ONE, X(0x4000, 0xC000000000000000),
       X(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
      {"beyond the largest: infinity", soft::Multiply, LARGEST, X(0x4000, TOP), INFINITY_BITS},
      {"half the smallest normal: a denormal", soft::Multiply, SMALLEST_NORMAL, X(0x3FFE, TOP),
       X(0, TOP >> 1)},
      {"a denormal tie to even: zero", soft::Multiply, SMALLEST_DENORMAL, X(0x3FFE, TOP), X(0, 0)},
      {"above the denormal tie: the smallest", soft::Multiply, SMALLEST_DENORMAL,
       X(0x3FFE, 0xC000000000000000), SMALLEST_DENORMAL},
      {"a denormal rounds up to normal", soft::Multiply, X(0x0001, ~std::uint64_t{0}),
       X(0x3FFE, TOP), SMALLEST_NORMAL},
      {"denormals add exactly", soft::Add, X(0, 3), X(0, TOP - 1), X(1, TOP | 2)},
      {"inf - inf is invalid", soft::Subtract, INFINITY_BITS, INFINITY_BITS,
       X(0xFFFF, 0xC000000000000000)},
      {"0 * inf is invalid", soft::Multiply, X(0, 0), INFINITY_BITS, X(0xFFFF, 0xC000000000000000)},
      {"0 / 0 is invalid", soft::Divide, X(0, 0), X(0x8000, 0), X(0xFFFF, 0xC000000000000000)},
      {"x / 0 is infinite", soft::Divide, ONE, X(0x8000, 0), X(0xFFFF, TOP)},
      {"a NaN subtrahend comes out quiet, not negated", soft::Subtract, ONE,
       X(0x7FFF, 0xA000000000000000), X(0x7FFF, 0xE000000000000000)},
  };
  for (const Known& c : cases) {
    EXPECT_TRUE(Same(c.operation(c.left, c.right), c.expected)) << c.what;
  }
}

// Normal operands at most 63 places apart: the sums, differences, products
// and quotients that round at each place a result can take (a tie at the
// last bit before and after a carry or a move up, a carry out of the
// rounding) and those that leave the normal range.
TEST(SoftExtendedArithmetic, RoundsNormalOperandsAtEveryPlace) {
  // With exponent 0x3FC0, 63 below ONE, this significand is worth one and a half units in ONE's
  // last place. Added to TOP it gives TOP + 1.5, a tie that goes to the even TOP + 2; added to TOP
  // + 1 it gives TOP + 2.5, which falls back to the same TOP + 2.
  constexpr std::uint64_t ONE_AND_HALF = 0xC000000000000000;
  const Known cases[] = {
      {"a tie 63 places down, odd: up", soft::Add, ONE, X(0x3FC0, ONE_AND_HALF),
       X(0x3FFF, TOP | 2)},
      {"a tie 63 places down, even: stays", soft::Add, X(0x3FFF, TOP | 1), X(0x3FC0, ONE_AND_HALF),
       X(0x3FFF, TOP | 2)},
      {"a tie after the carry, even: stays", soft::Add, ONE, X(0x3FFF, TOP | 1), X(0x4000, TOP)},
      {"a tie after the carry, odd: up", soft::Add, X(0x3FFF, TOP | 1), X(0x3FFF, TOP | 2),
       X(0x4000, TOP | 2)},
      {"a rounding carry to the next power", soft::Add, X(0x3FFF, ~std::uint64_t{1}),
       X(0x3FC0, ONE_AND_HALF), X(0x4000, TOP)},
      {"a rounding carry beyond the largest", soft::Add, X(0x7FFE, ~std::uint64_t{1}),
       X(0x7FBF, ONE_AND_HALF), INFINITY_BITS},
      {"a tie after the difference moves up", soft::Subtract, ONE, X(0x3FFD, TOP | 1),
       X(0x3FFE, ONE_AND_HALF)},
      {"a difference from the lower word", soft::Subtract, X(0x3FFF, TOP | 1),
       X(0x3FFE, ~std::uint64_t{0}), X(0x3FC0, ONE_AND_HALF)},
      {"-1 + 1 is +0", soft::Add, X(0xBFFF, TOP), ONE, X(0, 0)},
      {"a difference below the normal range", soft::Subtract, X(0x0001, TOP | 1), SMALLEST_NORMAL,
       SMALLEST_DENORMAL},
      {"a product tie below 2^127, odd: up", soft::Multiply, X(0x3FFF, TOP | 1),
       X(0x3FFF, ONE_AND_HALF), X(0x3FFF, ONE_AND_HALF | 2)},
      {"a product tie below 2^127, even: stays", soft::Multiply, X(0x3FFF, TOP | 3),
       X(0x3FFF, ONE_AND_HALF), X(0x3FFF, ONE_AND_HALF | 4)},
      {"a product rounding up to 2", soft::Multiply, X(0x3FFF, TOP | 1),
       X(0x3FFF, ~std::uint64_t{1}), X(0x4000, TOP)},
      {"a product rounding up beyond the largest", soft::Multiply, X(0x3FFF, TOP | 1),
       X(0x7FFE, ~std::uint64_t{1}), INFINITY_BITS},
      {"two thirds", soft::Divide, X(0x4000, TOP), X(0x4000, ONE_AND_HALF),
       X(0x3FFE, 0xAAAAAAAAAAAAAAAB)},
      {"a quotient below the normal range", soft::Divide, SMALLEST_NORMAL, X(0x4000, TOP),
       X(0, TOP >> 1)},
      {"a quotient beyond the largest", soft::Divide, LARGEST, X(0x3FFE, TOP), INFINITY_BITS},
  };
  for (const Known& c : cases) {
    EXPECT_TRUE(Same(c.operation(c.left, c.right), c.expected)) << c.what;
  }
}

// A double drops the low 11 bits of the significand and a Single the low 40, so bits 10 and 39 are
// the halfway bits. Each format must be rounded from the extended value directly:
// 0xFFFFFF7FFFFFFFFF at 2^127 rounds up as a double to the Single halfway point, and rounding that
// again would give infinity instead of the largest Single.
TEST(SoftExtendedArithmetic, RoundsToTheIeeeFormatsWithGradualUnderflow) {
  const struct {
    ExtendedBits value;
    double as_double;
    float as_single;
  } cases[] = {
      {X(0x3FFF, TOP | 1 << 10), 1.0, 1.0f},                         // a tie, kept even
      {X(0x3FFF, TOP | 3 << 10), 1 + 0x1p-51, 1.0f},                 // a tie, rounded up
      {X(0x3FFF, TOP | std::uint64_t{1} << 39), 1 + 0x1p-24, 1.0f},  // a Single tie
      {X(0x3FFF, TOP | std::uint64_t{3} << 39), 1 + 0x1.8p-23, 1 + 0x1p-22f},
      {X(0x3FFF - 1075, TOP), 0.0, 0.0f},                     // half the smallest denormal
      {X(0xBFFF - 1075, TOP | 1), -0x1p-1074, -0.0f},         // just above it
      {X(0x3FFF - 1023, TOP | TOP >> 1), 0x1.8p-1023, 0.0f},  // a double denormal
      {X(0x3FFF - 127, 0xFFFFFF8000000000), 0x1.ffffffp-127, 0x1p-126f},  // up to normal
      {X(0x3FFF - 149, TOP), 0x1p-149, 0x1p-149f},
      {X(0x3FFF + 127, 0xFFFFFF8000000000), 0x1.ffffffp127, INFINITY},  // 2^128 - 2^103
      {X(0x3FFF + 127, 0xFFFFFF7FFFFFFFFF), 0x1.ffffffp127,
       std::numeric_limits<float>::max()},  // the Single below, the double above
      {X(0x3FFF + 1023, 0xFFFFFFFFFFFFFC00), INFINITY, INFINITY},  // 2^1024 - 2^970
      {X(0x3FFF + 1023, 0xFFFFFFFFFFFFFBFF), std::numeric_limits<double>::max(), INFINITY},
      {X(0x8000, 0), -0.0, -0.0f},
      {INFINITY_BITS, INFINITY, INFINITY},
  };
  for (const auto& c : cases) {
    // The bits are compared because -0.0 == 0.0 would hide a lost sign when a negative value
    // underflows to zero.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(soft::RoundToDouble(c.value)),
              std::bit_cast<std::uint64_t>(c.as_double))
        << std::hexfloat << c.as_double;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(soft::RoundToSingle(c.value)),
              std::bit_cast<std::uint32_t>(c.as_single))
        << std::hexfloat << c.as_single;
  }
}

// Every finite Single and double, denormals included, is a normal number in the wider exponent
// range, so 2^-149 arrives with TOP set and exponent 0x3FFF - 149. The minimum int64 matters
// because its magnitude, 2^63, has no positive int64 counterpart.
TEST(SoftExtendedConversions, AreExact) {
  const struct {
    ExtendedBits value;
    ExtendedBits expected;
  } cases[] = {
      {soft::FromSingle(1.0f), ONE},
      {soft::FromSingle(-0x1p-149f), X(0x8000 | (0x3FFF - 149), TOP)},
      {soft::FromSingle(-0.0f), X(0x8000, 0)},
      {soft::FromSingle(-0x1.fffffep127f), X(0xC07E, 0xFFFFFF0000000000)},
      {soft::FromDouble(-0x1.8p-1022), X(0xBC01, 0xC000000000000000)},
      {soft::FromDouble(0x0.fffffffffffffp-1022), X(0x3FFF - 1023, 0xFFFFFFFFFFFFF000)},
      {soft::FromDouble(-INFINITY), X(0xFFFF, TOP)},
      {soft::FromInt64(std::numeric_limits<std::int64_t>::min()), X(0xC03E, TOP)},
      {soft::FromInt64(-3), X(0xC000, 0xC000000000000000)},
      {soft::FromUint64(~std::uint64_t{0}), X(0x403E, ~std::uint64_t{0})},
      {soft::FromUint64(0), X(0, 0)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(Same(c.value, c.expected));
  EXPECT_TRUE(soft::IsNan(soft::FromDouble(std::nan(""))));
  // The only fraction bit set lies among the 11 that a double drops. Cutting it off would leave
  // the pattern of infinity, so the conversion has to keep the value a NaN by other means.
  EXPECT_TRUE(std::isnan(soft::RoundToDouble(X(0x7FFF, TOP | 1))));
}

// Bit order is not value order: the two zeros are equal, and among negative values the larger
// pattern is the smaller number, as with -1 and -0.5. A NaN is unordered even against itself.
TEST(SoftExtendedComparison, OrdersByValue) {
  using soft::Order;
  const ExtendedBits nan = X(0x7FFF, 0xC000000000000000);
  const struct {
    ExtendedBits left;
    ExtendedBits right;
    Order order;
  } cases[] = {
      {X(0, 0), X(0x8000, 0), Order::kEqual},
      {X(0x8000, 1), X(0, 0), Order::kLess},
      {SMALLEST_DENORMAL, SMALLEST_NORMAL, Order::kLess},
      {X(0xBFFF, TOP), X(0xBFFE, TOP), Order::kLess},
      {LARGEST, INFINITY_BITS, Order::kLess},
      {X(0xFFFF, TOP), X(0x8000, 0), Order::kLess},
      {ONE, ONE, Order::kEqual},
      {nan, nan, Order::kUnordered},
      {ONE, nan, Order::kUnordered},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(soft::Compare(c.left, c.right), c.order);
  }
}

// The software arithmetic against the x87 unit on random operands of every
// family, for every operation and every rounding.
TEST(SoftExtendedAgainstHardware, EveryOperationBitForBit) {
  if (!conio::HARDWARE_EXTENDED_EXISTS) GTEST_SKIP() << "no hardware extended format here";
  constexpr int CASES = 40000;
  std::mt19937_64 random(20261221);
  for (const auto operation : kavlorn_test::EXTENDED_OPERATIONS) {
    int mismatches = 0;
    // Five mismatches end an operation's loop to keep the output short. The generator is shared,
    // so an early stop also changes the operands that later operations receive.
    for (int i = 0; i < CASES && mismatches < 5; ++i) {
      const std::string mismatch = kavlorn_test::DifferentialCase(operation, random);
      if (mismatch.empty()) continue;
      ADD_FAILURE() << mismatch;
      ++mismatches;
    }
  }
}

// What a conversion or a fit gave: the bits of its values, or its error.
struct PathOutcome {
  // Both values stay zero if the computation raises before storing them, so two runs that fail
  // alike still compare equal.
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::optional<conio::RunErrorNumber> error = std::nullopt;
  bool operator==(const PathOutcome&) const = default;
};

template <typename Compute>
PathOutcome Outcome(Compute compute) {
  PathOutcome outcome;
  // The computation fills the outcome through the reference while RaisedNumber runs it, and the
  // number that call reports is stored afterwards.
  outcome.error = kavlorn_test::RaisedNumber([&] { compute(outcome); });
  return outcome;
}

constexpr conio::CodeAddress AT{0x4321};

// Decimal text of every length, point position and exponent, and the
// shortest texts of random Singles and doubles, which lie near the points
// where the roundings turn.
std::string RandomNumberText(std::mt19937_64& random) {
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // The longest text has 20 digits, a sign, a point and an exponent such as e-308, well within the
  // buffer.
  char text[64];
  switch (pick(0, 2)) {
    case 0: {
      std::string digits;
      for (int i = pick(1, 24); i > 0; --i)
        digits += static_cast<char>('0' + pick(0, 9));
      // The upper bound is the size itself, so the point can also come first or last: "12" may
      // become ".12", "1.2" or "12.".
      digits.insert(static_cast<std::size_t>(pick(0, static_cast<int>(digits.size()))), ".");
      // These exponents reach past both ends of the double range, so overflow and underflow occur
      // too.
      if (pick(0, 1) == 0) digits += "e" + std::to_string(pick(-370, 340));
      return (pick(0, 1) == 0 ? "-" : "") + digits;
    }
    case 1:
      // Nine digits are enough to tell any two Singles apart, so this range covers both inexact
      // and identifying texts. Random bits can also print as an infinity or a NaN.
      std::snprintf(
          text, sizeof text, "%.*g", pick(6, 10),
          static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(random()))));
      return text;
    default:
      std::snprintf(text, sizeof text, "%.*g", pick(15, 20), std::bit_cast<double>(random()));
      return text;
  }
}

TEST(SoftExtendedPaths, NumberTextGivesTheSameSinglesAndErrors) {
  if (!conio::HARDWARE_EXTENDED_EXISTS) GTEST_SKIP() << "no hardware extended format here";
  std::mt19937_64 random(1221);
  for (int i = 0; i < 40000; ++i) {
    const std::string text = RandomNumberText(random);
    // The text is drawn outside the lambda; drawing it inside would give each selection a
    // different one.
    const auto [soft, hard] = kavlorn_test::UnderBothSelections<PathOutcome>([&] {
      return Outcome([&](PathOutcome& outcome) {
        const conio::NumberField field =
            conio::ConvertNumberField(text, 0, conio::NumberKind::kSingle, AT);
        outcome.first = std::bit_cast<std::uint64_t>(field.value);
        // The second slot makes both selections agree on the field's next as well as on its value.
        outcome.second = field.next;
      });
    });
    ASSERT_EQ(soft, hard) << text;
  }
}

float RandomCoordinate(std::mt19937_64& random, int family) {
  const std::uint32_t bits = static_cast<std::uint32_t>(random());
  switch (family) {
    case 0:
      // The remainder 0 to 6 becomes -3 to 3, so repeated x values are frequent.
      return static_cast<float>(bits % 7) -
             3;  // small whole numbers: exact sums, zero denominators
    case 1:
      return static_cast<float>(static_cast<int>(bits % 20001) - 10000) * 0.37f;
    case 2:  // any magnitude up to about 2^±40, with every significand
      // The mask keeps the sign and fraction, and the exponent field is set to 87 through 166,
      // which means 2^-40 through 2^39.
      return std::bit_cast<float>((bits & 0x807FFFFF) | ((87 + bits % 80) << 23));
    default:  // all the Singles, overflow and denormals included
      // Infinities and NaNs are replaced by 1, so the fit starts from finite coordinates.
      return std::isfinite(std::bit_cast<float>(bits)) ? std::bit_cast<float>(bits) : 1.0f;
  }
}

TEST(SoftExtendedPaths, FitsGiveTheSameLinesAndErrors) {
  if (!conio::HARDWARE_EXTENDED_EXISTS) GTEST_SKIP() << "no hardware extended format here";
  std::mt19937_64 random(8087);
  for (int run = 0; run < 4000; ++run) {
    fit::Points x{}, y{};
    const int family = run % 4;
    // Counts run from 0 to 59, so empty and single-point fits are compared too. Points are stored
    // from index 1, and element 0 stays zero.
    const auto count = static_cast<int>(random() % 60);
    for (int i = 1; i <= count; ++i) {
      x[static_cast<std::size_t>(i)] = RandomCoordinate(random, family);
      y[static_cast<std::size_t>(i)] = RandomCoordinate(random, family);
    }
    const float n = static_cast<float>(count);
    const auto [soft, hard] = kavlorn_test::UnderBothSelections<PathOutcome>([&] {
      return Outcome([&](PathOutcome& outcome) {
        float a = 0, b = 0;
        fit::FitLine(x, y, n, a, b);
        outcome.first = std::bit_cast<std::uint32_t>(a);
        outcome.second = std::bit_cast<std::uint32_t>(b);
      });
    });
    ASSERT_EQ(soft, hard) << "run " << run;
  }
}

}  // namespace
