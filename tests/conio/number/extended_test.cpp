/*
 * Checks the extended-precision numbers in which Single expressions are computed, and the stores
 * that round them back to Single. The typed tests run each case on the software type and, where
 * the host has one, on the hardware type, with the same expected results. A fault does not raise
 * at the operation: it travels inside the value until StoreSingle turns it into a run error at the
 * given code address. The plain tests cover stores from doubles, index conversion and the
 * arithmetic chosen at start-up, a shared setting that the last test sets again before it ends.
 */
#include "conio/number/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "conio/program/termination.h"
#include "tests/support/raised.h"
#include "tests/support/test_console.h"

namespace {

using conio::Fault;

constexpr conio::CodeAddress AT{0x1234};

// Every case holds in the hardware and in the software arithmetic alike.
template <typename Extended>
class InBothArithmetics : public ::testing::Test {};

struct ArithmeticName {
  template <typename Extended>
  static std::string GetName(int) {
    return std::is_same_v<Extended, conio::HardwareExtended> ? "hardware" : "software";
  }
};

using Arithmetics =
    std::conditional_t<conio::HARDWARE_EXTENDED_EXISTS,
                       ::testing::Types<conio::HardwareExtended, conio::SoftwareExtended>,
                       ::testing::Types<conio::SoftwareExtended>>;
// Without a hardware format the suite runs for the software type alone. The conditional above
// names both types either way, so HardwareExtended must be declared on every host.
TYPED_TEST_SUITE(InBothArithmetics, Arithmetics, ArithmeticName);

// Gives the number of the error that storing the value raises, or nothing when the store succeeds;
// the stored Single is discarded. It also checks that the error carries the address passed to the
// store.
template <typename Extended>
std::optional<conio::RunErrorNumber> ErrorOfStore(Extended value) {
  const auto error = kavlorn_test::Raised([&] { conio::StoreSingle(value, AT); });
  if (!error) return std::nullopt;
  EXPECT_EQ(error->at.offset, AT.offset);
  return error->number;
}

// The fault and the error differ in kind: 0/0 is an invalid operation, yet its store reports
// "Overflow". The sign of a zero divisor makes no difference.
TYPED_TEST(InBothArithmetics, DivisionsAndTheirErrors) {
  using Extended = TypeParam;
  const auto E = [](float value) { return Extended::FromSingle(value); };
  struct Case {
    Extended value;
    Fault fault;
    std::optional<conio::RunErrorNumber> error = std::nullopt;
  } cases[] = {
      {E(0) / E(0), Fault::kInvalid, conio::RunErrorNumber::kOverflow},
      {E(1) / E(0), Fault::kDivideByZero, conio::RunErrorNumber::kDivisionByZero},
      {E(-2.5f) / E(-0.0f), Fault::kDivideByZero, conio::RunErrorNumber::kDivisionByZero},
      {E(1) / E(4), Fault::kNone, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.fault(), c.fault);
    EXPECT_EQ(ErrorOfStore(c.value), c.error);
  }
}

TYPED_TEST(InBothArithmetics, TheFirstFaultOfAnExpressionWins) {
  using Extended = TypeParam;
  const auto E = [](float value) { return Extended::FromSingle(value); };
  // The left operand's fault is kept. The numeric result could not show this, since infinity minus
  // a NaN is a NaN, which would look like an invalid operation.
  EXPECT_EQ(((E(1) / E(0)) - (E(0) / E(0))).fault(), Fault::kDivideByZero);
  EXPECT_EQ(((E(0) / E(0)) + (E(1) / E(0))).fault(), Fault::kInvalid);
  EXPECT_EQ((E(3) * (E(1) / E(0))).fault(), Fault::kDivideByZero);
  // An overflow of a product comes before a later division by zero, and a
  // division does not hide it, though x/inf is 0.
  const Extended largest = Extended::FromBits({~std::uint64_t{0}, 0x7FFE});
  // All 64 significand bits are set and 0x7FFE is the highest finite exponent, so doubling this
  // value overflows even the extended range.
  EXPECT_EQ(((largest * E(2)) + (E(1) / E(0))).fault(), Fault::kOverflow);
  EXPECT_EQ(((E(1) / E(0)) + (largest * E(2))).fault(), Fault::kDivideByZero);
  EXPECT_EQ((E(1) / (largest * E(2))).fault(), Fault::kOverflow);
  EXPECT_EQ(ErrorOfStore(E(1) / (largest * E(2))), conio::RunErrorNumber::kOverflow);
  EXPECT_EQ(ErrorOfStore((largest * E(2) - largest * E(2)) / E(0)),
            conio::RunErrorNumber::kOverflow);
  EXPECT_EQ(ErrorOfStore(largest * E(2) * E(0)), conio::RunErrorNumber::kOverflow);
}

// 16777216 is 2^24, and adding 1 needs 25 significant bits where a Single has 24. Rounded to
// Single after each step, the first expression would give 0.
TYPED_TEST(InBothArithmetics, IntermediatesKeepSixtyFourBits) {
  using Extended = TypeParam;
  const auto E = [](float value) { return Extended::FromSingle(value); };
  // Lost in Single arithmetic, kept in the extended intermediate.
  EXPECT_EQ(conio::StoreSingle(E(16777216.0f) + E(1) - E(16777216.0f), AT), 1.0f);
  // (1 + 2^-23)^2 - (1 + 2^-22) is 2^-46 exactly: one rounding at the store.
  const float x = 1.0f + 0x1p-23f;
  // The exact square is 1 + 2^-22 + 2^-46, which takes 47 bits. A product rounded to Single would
  // lose the last term, and the difference would be 0.
  EXPECT_EQ(conio::StoreSingle(E(x) * E(x) - E(1.0f + 0x1p-22f), AT), 0x1p-46f);
}

TYPED_TEST(InBothArithmetics, SingleRangeAndGradualUnderflow) {
  using Extended = TypeParam;
  const auto E = [](float value) { return Extended::FromSingle(value); };
  const float largest = std::numeric_limits<float>::max();
  EXPECT_EQ(conio::StoreSingle(E(largest), AT), largest);
  // Just under the halfway point above the largest Single still rounds to it.
  EXPECT_EQ(conio::StoreSingle(Extended::FromDouble(0x1.fffffefffffffp127), AT), largest);
  // This is 2^128 - 2^103, exactly halfway between the largest Single and 2^128. The tie goes to
  // the even neighbour, 2^128, which is out of range.
  EXPECT_EQ(ErrorOfStore(Extended::FromDouble(0x1.ffffffp127)), conio::RunErrorNumber::kOverflow);
  EXPECT_EQ(ErrorOfStore(Extended::FromDouble(-0x1.ffffffp127)), conio::RunErrorNumber::kOverflow);
  EXPECT_EQ(ErrorOfStore(E(largest) * E(2)), conio::RunErrorNumber::kOverflow);
  // 2^-140 lies below the smallest normal Single, 2^-126, but is a multiple of the smallest
  // denormal, 2^-149, so it is stored exactly. The next product, 2^-160, fades to zero without an
  // error.
  EXPECT_EQ(conio::StoreSingle(E(0x1p-100f) * E(0x1p-40f), AT), 0x1p-140f);
  EXPECT_EQ(conio::StoreSingle(E(0x1p-100f) * E(0x1p-60f), AT), 0.0f);
}

// A stored sum of two Singles is taken by the Single addition: it must be
// the extended sum stored, bit for bit and error for error, over Singles of
// every size, near ties, at the end of the range and among the denormals.
float RandomSingle(std::mt19937& random, int family) {
  // One draw supplies everything: the mask 0x807FFFFF keeps the sign and the 23 fraction bits, and
  // a remainder of the same bits fills the exponent field. That field never reaches 255, so no
  // infinity or NaN comes out; bits % 255, for example, ends at 254.
  const std::uint32_t bits = static_cast<std::uint32_t>(random());
  switch (family) {
    case 0:  // any finite Single
      return std::bit_cast<float>((bits & 0x807FFFFF) | (bits % 255) << 23);
    case 1:  // within 2^26 of one another: sums that round, and ties
      return std::bit_cast<float>((bits & 0x807FFFFF) | (120 + bits % 26) << 23);
    case 2:  // at the top of the range
      return std::bit_cast<float>((bits & 0x807FFFFF) | (250 + bits % 5) << 23);
    default:  // denormals and the smallest normals
      return std::bit_cast<float>((bits & 0x807FFFFF) | (bits % 3) << 23);
  }
}

TYPED_TEST(InBothArithmetics, AStoredSumOfTwoSinglesIsTheSingleSum) {
  using Extended = TypeParam;
  const auto E = [](float value) { return Extended::FromSingle(value); };
  // Reduces a store to its bits and its error number. The bits stay 0 when the store raises, so
  // two failures compare equal if their errors do, and comparing bits tells -0 from +0.
  const auto outcome = [](auto store) {
    std::uint32_t bits = 0;
    const auto error =
        kavlorn_test::RaisedNumber([&] { bits = std::bit_cast<std::uint32_t>(store()); });
    return std::pair(bits, error);
  };
  const float largest = std::numeric_limits<float>::max();
  // Chosen edges: the largest Single plus 2^103 is a tie that overflows, and with slightly less it
  // stays the largest. 1 + 2^-24 is a tie that falls back to 1, and with slightly more it rounds
  // up.
  std::vector<std::pair<float, float>> pairs = {
      {largest, largest},      {largest, 0x1p103f}, {largest, 0x1.fffffep102f},
      {16777216.0f, 1.0f},     {1.0f, 0x1p-24f},    {1.0f, 0x1.000002p-24f},
      {0x1p-149f, 0x1p-149f},  {-0.0f, 0.0f},       {-0.0f, -0.0f},
      {0x1p-126f, -0x1p-149f}, {3.0f, -3.0f},       {-largest, -largest},
  };
  std::mt19937 random(1221);
  for (int i = 0; i < 200000; ++i) {
    // Both operands come from one family, so that their sizes are close enough for the family's
    // edge to show in the sum.
    const int family = static_cast<int>(random() % 4);
    pairs.emplace_back(RandomSingle(random, family), RandomSingle(random, family));
  }
  for (const auto& pair : pairs) {
    const float a = pair.first;
    const float b = pair.second;
    const auto single = outcome([&] { return conio::StoreSingleSum(a, b, AT); });
    const auto extended = outcome([&] { return conio::StoreSingle(E(a) + E(b), AT); });
    ASSERT_EQ(single, extended) << a << " + " << b;
    EXPECT_EQ(conio::SinglesAtMost(a, b), E(a) <= E(b)) << a << " <= " << b;
  }
}

TEST(SingleStore, ADoubleReachesTheSingleRangeTheSameWay) {
  const struct {
    double value;
    float single;
    std::optional<conio::RunErrorNumber> error = std::nullopt;
  } cases[] = {
      {0x1.fffffefffffffp127, std::numeric_limits<float>::max(), {}},
      {0x1.ffffffp127, 0, conio::RunErrorNumber::kOverflow},
      {-0x1.ffffffp127, 0, conio::RunErrorNumber::kOverflow},
      {HUGE_VAL, 0, conio::RunErrorNumber::kOverflow},
      {1e-40, 1e-40f, {}},
      {-1e-50, -0.0f, {}},
      {1.0 + 0x1p-24, 1.0f, {}},
  };
  for (const auto& c : cases) {
    float single = 0;
    const auto error =
        kavlorn_test::RaisedNumber([&] { single = conio::StoreSingleFromDouble(c.value, AT); });
    EXPECT_EQ(error, c.error) << c.value;
    if (!error) {
      // The comparison is by bits because -1e-50 must become -0, which == would not tell from +0.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(single), std::bit_cast<std::uint32_t>(c.single))
          << c.value;
    }
  }
}

TEST(SingleIndex, NearestWithTiesToEvenAndTheIntegerRange) {
  struct Case {
    float value;
    // As -1 marks an error, no row can expect the real index -1.
    int index;  // -1: "Overflow"
  } cases[] = {
      {1.0f, 1},          {1.5f, 2},           {2.5f, 2},
      {3.5f, 4},          {0.5f, 0},           {-0.5f, 0},
      {1000.4f, 1000},    {-32768.0f, -32768}, {-32768.5f, -32768},
      {-32768.51f, -1},   {-32769.0f, -1},     {32767.0f, 32767},
      {32767.49f, 32767}, {32767.5f, -1},      {std::numeric_limits<float>::quiet_NaN(), -1},
  };
  for (const Case& c : cases) {
    if (c.index == -1) {
      EXPECT_THROW(conio::ToIndex(c.value, AT), conio::RunError) << c.value;
    } else {
      EXPECT_EQ(conio::ToIndex(c.value, AT), c.index) << c.value;
    }
  }
}

// The value is significand * 2^exponent2, so parts(3, -1) is 1.5. The all-ones significand with
// -64 is 1 - 2^-64, which needs all 64 bits.
TYPED_TEST(InBothArithmetics, FromSignificandKeepsEverySignificandBit) {
  using Extended = TypeParam;
  const auto E = [](float value) { return Extended::FromSingle(value); };
  const auto parts = [](std::uint64_t significand, int exponent2) {
    return Extended::FromSignificand(significand, exponent2);
  };
  const struct {
    Extended value;
    Extended expected;
  } cases[] = {
      {parts(3, -1), E(1.5f)},
      {parts(~std::uint64_t{0}, 0), Extended::FromUint64(~std::uint64_t{0})},
      {parts(~std::uint64_t{0}, -64), E(1) - parts(1, -64)},
      // 2^1024 - 2^970, beyond every double, and the smallest denormal
      // double, a normal number here.
      {parts(0xFFFFFFFFFFFFFC00, 960), Extended::FromDouble(DBL_MAX) + parts(1, 970)},
      {parts(1, -1074), Extended::FromDouble(0x1p-1074)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(c.value == c.expected) << c.expected.RoundedToDouble();
  // Just below 2^1024 - 2^970 a value rounds to the largest double, from
  // there on beyond it.
  EXPECT_EQ(parts(0xFFFFFFFFFFFFFBFF, 960).RoundedToDouble(), DBL_MAX);
  // This value is a tie between DBL_MAX and 2^1024; the even side is 2^1024, which a double can
  // only give as infinity.
  EXPECT_EQ(parts(0xFFFFFFFFFFFFFC00, 960).RoundedToDouble(), HUGE_VAL);
}

// The start-up chooses the software arithmetic for an entry NO87, whatever
// its value; where the host has no extended format it is the only one.
TEST(ArithmeticSelection, No87AtStartUpChoosesTheSoftware) {
  const conio::Arithmetic hardware =
      conio::HARDWARE_EXTENDED_EXISTS ? conio::Arithmetic::kHardware : conio::Arithmetic::kSoftware;
  const struct {
    const char* name;
    const char* value;
    conio::Arithmetic chosen;
  } cases[] = {
      {"NO87", "x", conio::Arithmetic::kSoftware},
      {"NO87", "", conio::Arithmetic::kSoftware},
      {"no87", "x", hardware},
      {"NO8", "x", hardware},
  };
  for (const auto& c : cases) {
    // Starting from the software shows that start-up itself selects the hardware in the rows that
    // expect it.
    conio::SelectArithmetic(conio::Arithmetic::kSoftware);
    kavlorn_test::TestHost host("");
    host.environment.entries[c.name] = c.value;
    conio::host::Host machine = host.Host();
    // Set to the hardware so that a program body that never ran could not pass for a choice of the
    // software.
    conio::Arithmetic seen = conio::Arithmetic::kHardware;
    conio::RunProgram(machine, [&](conio::Runtime&) { seen = conio::SelectedArithmetic(); });
    EXPECT_EQ(seen, c.chosen) << c.name << "=" << c.value;
  }
  // Where the host has no extended format, this request leaves the software selected, as the next
  // line expects.
  conio::SelectArithmetic(conio::Arithmetic::kHardware);
  EXPECT_EQ(conio::SelectedArithmetic(), hardware);
}

}  // namespace
