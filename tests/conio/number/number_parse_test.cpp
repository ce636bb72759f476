#include "conio/number/number_parse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "conio/number/number_parse_powers.h"
#include "tests/support/exact_decimal.h"
#include "tests/support/raised.h"

namespace {

using conio::END_OF_TEXT;
using conio::NumberKind;
using conio::RunErrorNumber;
using kavlorn_test::BinaryNumber;
using kavlorn_test::DecimalNumber;
using kavlorn_test::Format;

constexpr conio::CodeAddress AT{0x0ABC};

// What one conversion gave: a field, or the number of the error it raised.
struct Outcome {
  conio::NumberField field;
  std::optional<RunErrorNumber> error = std::nullopt;
};

Outcome Convert(std::string_view text, NumberKind kind = NumberKind::kSingle,
                std::size_t start = 0) {
  Outcome outcome;
  const auto error = kavlorn_test::Raised(
      [&] { outcome.field = conio::ConvertNumberField(text, start, kind, AT); });
  if (error) {
    EXPECT_EQ(error->at.offset, AT.offset);
    outcome.error = error->number;
  }
  return outcome;
}

// Equal to the bit, so that -0 and +0 differ.
bool Same(double left, double right) {
  return std::bit_cast<std::uint64_t>(left) == std::bit_cast<std::uint64_t>(right);
}

std::string Hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// The expected outcome of a conversion: a value and its terminator, or an error.
struct Expected {
  double value = 0;
  int terminator = END_OF_TEXT;
  std::optional<RunErrorNumber> error = std::nullopt;
};

void ExpectOutcome(std::string_view text, NumberKind kind, const Expected& expected) {
  SCOPED_TRACE("text \"" + std::string(text) + "\"");
  const Outcome got = Convert(text, kind);
  EXPECT_EQ(got.error, expected.error);
  if (got.error || expected.error) return;
  EXPECT_TRUE(Same(got.field.value, expected.value))
      << Hex(got.field.value) << " instead of " << Hex(expected.value);
  EXPECT_EQ(got.field.terminator, expected.terminator);
}

struct Case {
  const char* text;
  Expected expected;
  NumberKind kind = NumberKind::kSingle;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    ExpectOutcome(c.text, c.kind, c.expected);
}

constexpr Expected OVERFLOW_ERROR{0, END_OF_TEXT, RunErrorNumber::kOverflow};
constexpr Expected MISMATCH_ERROR{0, END_OF_TEXT, RunErrorNumber::kTypeMismatch};

TEST(NumberField, EdgeCasesGiveValueTerminatorOrError) {
  ExpectCases({
      {"", {0}},
      {" \t\n ", {0}},
      {"12", {12}},
      {"-12.5", {-12.5}},
      {".5", {0.5}},
      {"5.", {5}},
      {"1.5E2", {150}},
      {"1.5e2", {150}},
      {"1.5D2", {150}},
      {"1.5d+2", {150}},
      {"1 2", {12}},
      {"- 1 . 5 e 2", {-150}},
      {"1e", {1}},
      {"1e+", {1}},
      {"E5", {0}},
      {"+", {0}},
      {"-", {0}},
      {".", {0}},
      {"E", {0}},
      {"-0", {0.0}},
      {"-0.0", {0.0}},
      {"1e-50", {0.0}},
      {"1e-40", {1e-40f}},
      {"1e39", OVERFLOW_ERROR},
      {"1e400", OVERFLOW_ERROR},
      {"3.4028235e38", {FLT_MAX}},
      {"12abc", {12, 'a'}},
      {"abc", {0, 'a'}},
      {"1,2", {1, ','}},
      {"1.2.3", {1.2f, '.'}},
      {"..", {0}},
      {"5%", {5}},
      {"5&", {5}},
      {"5!", {5}},
      {"5#", {5}},
      {"5.5%", MISMATCH_ERROR},
      {"40000%", MISMATCH_ERROR},
      {"1e2%", MISMATCH_ERROR},
      {"&H1F", {31}},
      {"&h1f", {31}},
      {"&O17", {15}},
      {"&17", {15}},
      {"&18", {1, '8'}},
      {"&HFFFF", {-1}},
      {"&HFFFF&", {65535}},
      {"&H-10", {-16}},
      {"&", {0}},
      {"&H", {0}},
      {"&O", {0}},
      {"1.00000000000000000009", {1}},
  });
  EXPECT_EQ(std::fpclassify(static_cast<float>(Convert("1e-40").field.value)), FP_SUBNORMAL);
}

TEST(NumberField, OverflowAtTheDoubleStageComesBeforeTheSuffixCheck) {
  ExpectCases({
      {"1e39", {1e39}, NumberKind::kDouble},
      {"1e400", OVERFLOW_ERROR, NumberKind::kDouble},
      {"1e400%", OVERFLOW_ERROR},
      // The Single stage comes after the suffix.
      {"1e39%", MISMATCH_ERROR},
      {"1e39!", OVERFLOW_ERROR},
      {"-1e39", OVERFLOW_ERROR},
      {"1.7976931348623157e308", {DBL_MAX}, NumberKind::kDouble},
      {"1.797693134862316e308", OVERFLOW_ERROR, NumberKind::kDouble},
  });
}

TEST(NumberField, TinyValuesFadeWithTheirSign) {
  ExpectCases({
      {"-1e-50", {-0.0}},
      {"-1e-400", {-0.0}, NumberKind::kDouble},
      {"1e-320", {1e-320}, NumberKind::kDouble},
      {"4.9406564584124654e-324", {0x1p-1074}, NumberKind::kDouble},
      {"2.4703282292062328e-324", {0x1p-1074}, NumberKind::kDouble},
      {"2.4703282292062327e-324", {0.0}, NumberKind::kDouble},
      {"1.401298464324817e-45", {0x1p-149f}},
      {"7e-46", {0.0}},  // below half the smallest Single
      {"7.1e-46", {0x1p-149f}},
      // A zero mantissa is +0 whatever the sign and the exponent.
      {"-0e-999", {0.0}, NumberKind::kDouble},
      {"-000.000e5", {0.0}, NumberKind::kDouble},
  });
}

TEST(NumberField, PointsLeadingZerosAndTheEighteenDigitMantissa) {
  ExpectCases({
      {"0.005", {0.005f}},
      {"000123.4500", {123.45f}},
      {"00.000", {0}},
      // A second point: ends the mantissa, and is consumed only when no
      // digit came before it.
      {"..5", {0, '5'}},
      {". . 5", {0, '5'}},
      {"..e2", {0}},
      {"0..5", {0, '.'}},
      {"-..", {0}},
      {"..%", MISMATCH_ERROR},
      {"...", {0, '.'}},
      // Digits past the eighteenth are cut off, not rounded: the exact value
      // lies above the double halfway point 1 + 2^-53, its first eighteen
      // digits below it.
      {"1.000000000000000115", {1.0}, NumberKind::kDouble},
      {"1.00000000000000012", {1.0 + 0x1p-52}, NumberKind::kDouble},
      // Exponent letters, signs and their digits.
      {"1e--5", {1, '-'}},
      {"1e+-5", {1, '-'}},
      {"1E0000000000000000000000003", {1000}},
      {"1e99999999999", OVERFLOW_ERROR},
      {"1e-99999999999", {0}},
      {"2.5 E - 1", {0.25}},
      {"1e2.5", {100, '.'}},
      {"1 e 2 e 3", {100, 'e'}},
  });
}

// The in-place scan of a plain number must find the parts the full scan
// finds: the significant digits and the point decide which powers of ten
// scale the mantissa, and so the rounding, even where the value looks equal.
TEST(PlainDecimal, FindsTheMantissaItsDigitsAndThePoint) {
  const struct {
    const char* text;
    std::size_t length;
    bool negative;
    std::uint64_t mantissa;
    int significant;
    int point;
    bool point_seen;
  } cases[] = {
      {"184.630 ", 7, false, 184630, 6, 3, true},
      {"-000.0125,", 9, true, 125, 3, -1, true},
      {"+.5", 3, false, 5, 1, 0, true},
      {"5.", 2, false, 5, 1, 1, true},
      {"-0", 2, true, 0, 0, 0, false},
      {"0.0", 3, false, 0, 0, -1, true},
      {"1200\r", 4, false, 1200, 4, 4, false},
      {"1.2.3", 3, false, 12, 2, 1, true},
      {"123456789012345678", 18, false, 123456789012345678, 18, 18, false},
      {".000000000000000001", 19, false, 1, 1, -17, true},
      // Digits past the eighteenth are cut off but still count in the point.
      {"1234567890123456789", 19, false, 123456789012345678, 18, 19, false},
      {"0.0000000000000000001", 21, false, 1, 1, -18, true},
      {"1234567890.123456789,", 20, false, 123456789012345678, 18, 10, true},
      {"-0.0012345678901234567890 ", 25, true, 123456789012345678, 18, -2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    conio::DecimalText number;
    ASSERT_EQ(conio::ScanPlainDecimal(c.text, number), c.length);
    EXPECT_EQ(number.negative, c.negative);
    EXPECT_EQ(number.mantissa, c.mantissa);
    EXPECT_EQ(number.significant, c.significant);
    EXPECT_EQ(number.point, c.point);
    EXPECT_EQ(number.point_or_letter, c.point_seen);
    EXPECT_EQ(number.exponent, 0);
    EXPECT_TRUE(number.any_digit);
  }
  // Without a digit there is no plain number.
  for (const char* text : {"-", ".", "x1"}) {
    conio::DecimalText number;
    EXPECT_EQ(conio::ScanPlainDecimal(text, number), 0u) << text;
  }
}

// Decimal texts that must give the same value to the bit: each pair reaches
// the same mantissa and decimal exponent.
TEST(NumberField, TextsThatReachTheSameMantissaAndExponentReadAlike) {
  const struct {
    const char* text;
    const char* same_as;
  } pairs[] = {
      {"1234567890123456789", "1234567890123456780"},
      {"1234567890123456789999", "1234567890123456780000"},
      {"0.0000001234567890123456789", "1.234567890123456780e-7"},
      {"12345678901234567890123.e-5", "123456789012345678"},
      {"00001.5", "1.5"},
      // Runs of eight digits and more, zeros leading them or not.
      {"0000000000000012.5", "12.5"},
      {"0.0000000000000125", "1.25e-14"},
      {"000000000.000000001", "1e-9"},
      {"00000000.00000000", "0"},
      {"12345678.12345678", "1234567812345678e-8"},
      {"123456789012345678901", "123456789012345678e3"},
      {"98765432109876543.21", "987654321098765432e-1"},
      {"1 2 3 . 4 5 e 1", "1234.5"},
      {"1.5\tE\n2\r", "150"},
      {"\r\n1.5d2", "+1.5E+2"},
      {"1e99999", "1e32767"},
      {"3.3e-32767", "3.3e-99999"},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.text);
    const Outcome left = Convert(pair.text, NumberKind::kDouble);
    const Outcome right = Convert(pair.same_as, NumberKind::kDouble);
    EXPECT_EQ(left.error, right.error);
    EXPECT_TRUE(Same(left.field.value, right.field.value));
    EXPECT_EQ(left.field.terminator, END_OF_TEXT);
  }
}

// A Single is reached through the double, so text extremely close to a point
// halfway between two Singles can give the Single next to the nearest one.
TEST(NumberField, SinglesComeThroughTheDouble) {
  ExpectCases({
      // 1 + 2^-24 is halfway between 1 and 1 + 2^-23; both texts lie within
      // a double's reach of it and round to the even Single.
      {"1.00000005960464477", {1.0f}},
      {"1.00000005960464478", {1.0f}},           // nearest: 1 + 2^-23
      {"1.00000005960464479", {1.0f}},           // the same
      {"1.000000059604645", {1.0f + 0x1p-23f}},  // far enough above
      // 1 + 3 * 2^-24, halfway between 1 + 2^-23 and 1 + 2^-22.
      {"1.00000017881393432", {1.0f + 0x1p-22f}},  // nearest: 1 + 2^-23
  });
}

TEST(NumberField, SuffixesCheckTheIntegerReading) {
  ExpectCases({
      {"32767%", {32767}},
      {"-32768%", {-32768}},
      {"32768%", MISMATCH_ERROR},
      {"-32769%", MISMATCH_ERROR},
      {"2147483647&", {2147483648.0f}},
      {"-2147483648&", {-2147483648.0f}},
      {"2147483648&", MISMATCH_ERROR},
      {"-2147483649&", MISMATCH_ERROR},
      {"99999999999999999999&", MISMATCH_ERROR},
      {"0000000000000000000012%", {12}},
      {"1 2 %", {12}},
      {"-0%", {0.0}},
      {"5.%", MISMATCH_ERROR},
      {"5e0&", MISMATCH_ERROR},
      {"%", MISMATCH_ERROR},  // no digit, no integer
      {"-&", MISMATCH_ERROR},
      {"5.5!", {5.5}},
      {"5.5 # x", {5.5, 'x'}},
      {"5%%", {5, '%'}},
      {"1e39#", OVERFLOW_ERROR},
  });
}

TEST(NumberField, RadixForms) {
  ExpectCases({
      {"&HFFFFFFFF", {-1}},
      {"&HFFFFFFFF&", MISMATCH_ERROR},
      {"&H7FFF", {32767}},
      {"&H8000", {-32768}},
      {"&O177777", {-1}},
      {"&H10000", {65536}},
      {"&H7FFFFFFF", {2147483648.0f}},
      {"&H80000000", {-2147483648.0f}},
      {"&H-FFFFFFFF", {1}},
      {"&H+1f", {31}},
      {"&hAbC", {2748}},
      {"&o777", {511}},
      // The suffix "&" checks the digits with their sign.
      {"&H-1&", {-1}},
      {"&H-80000000&", {-2147483648.0f}},
      {"&H80000000&", MISMATCH_ERROR},
      {"&H7FFFFFFF&", {2147483648.0f}},
      {"&HFFFF%", {-1}},
      {"&H10000%", MISMATCH_ERROR},
      {"&HFFFFFFFF%", {-1}},
      {"&H1F!", {31}},
      // No blanks anywhere in a radix form.
      {"& H1", {0, 'H'}},
      {"&H 1", {0, '1'}},
      {"&H1 &", {1, '&'}},
      {"&H-", {0}},
      {"&HG", {0, 'G'}},
      {"&O8", {0, '8'}},
      {"&1.5", {1, '.'}},
      {" \t\n&H10", {16}},
      // A carriage return first makes the field decimal, and there "&" is
      // the suffix, on a number without digits.
      {"\r&H10", MISMATCH_ERROR},
      // Digits past 32 bits: "Overflow".
      {"&H00000000FFFFFFFF", {-1}},
      {"&O37777777777", {-1}},
      {"&H100000000", OVERFLOW_ERROR},
      {"&HFFFFFFFF0", OVERFLOW_ERROR},
      {"&O40000000000", OVERFLOW_ERROR},
      {"&H-100000000", OVERFLOW_ERROR},
      {"&H123456789%", OVERFLOW_ERROR},
  });
}

TEST(NumberField, TheTerminatorAndTheNextPosition) {
  const struct {
    const char* text;
    std::size_t start;
    double value;
    int terminator;
    std::size_t next;
  } cases[] = {
      {"1,2", 0, 1, ',', 2},         {"1,2", 2, 2, END_OF_TEXT, 3}, {" 12 \t,x", 0, 12, ',', 6},
      {"12", 0, 12, END_OF_TEXT, 2}, {"12", 2, 0, END_OF_TEXT, 2},  {"12", 7, 0, END_OF_TEXT, 2},
      {"5 %x", 0, 5, 'x', 4},        {"&H5 %", 0, 5, '%', 5},       {"abc", 0, 0, 'a', 1},
      {"7\r x", 0, 7, 'x', 4},       {"&H7\r", 0, 7, '\r', 4},      {"1.2.3", 0, 1.2f, '.', 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome got = Convert(c.text, NumberKind::kSingle, c.start);
    ASSERT_FALSE(got.error);
    EXPECT_EQ(got.field.value, c.value);
    EXPECT_EQ(got.field.terminator, c.terminator);
    EXPECT_EQ(got.field.next, c.next);
  }
}

TEST(NumberField, AtMost255CharactersFromTheStartOfTheNumberAreExamined) {
  const std::string zeros(252, '0');
  // "0." and 252 zeros are 254 characters: the 255th is examined, the 256th not.
  ExpectOutcome("0." + zeros + "1", NumberKind::kDouble, {1e-253});
  ExpectOutcome("0." + zeros + "01", NumberKind::kDouble, {0});
  // Blanks before the number and the "&" do not count; blanks inside it do.
  ExpectOutcome(" \t\n" + ("0." + zeros + "1"), NumberKind::kDouble, {1e-253});
  ExpectOutcome("0 ." + zeros + "1", NumberKind::kDouble, {0});
  ExpectOutcome("&H" + std::string(253, '0') + "1F", NumberKind::kSingle, {1});
  // A suffix or terminator past the limit is not seen either.
  const std::string blanks(251, ' ');
  ExpectOutcome("1.5" + blanks + "%", NumberKind::kSingle, MISMATCH_ERROR);
  ExpectOutcome("1.5 " + blanks + "%", NumberKind::kSingle, {1.5});
  const Outcome cut = Convert("1" + std::string(254, ' ') + "x");
  EXPECT_EQ(cut.field.terminator, END_OF_TEXT);
  EXPECT_EQ(cut.field.next, 255u);
}

TEST(NumberField, IntegerTargetsTakeTheNearestInteger) {
  ExpectCases({
      {"2.5", {2}, NumberKind::kInt16},
      {"-3.5", {-4}, NumberKind::kInt16},
      {"32767.4", {32767}, NumberKind::kInt16},
      {"32767.5", OVERFLOW_ERROR, NumberKind::kInt16},
      {"&HFFFF", {-1}, NumberKind::kInt16},
      {"-2147483648", {-2147483648.0}, NumberKind::kInt32},
      {"2147483648", OVERFLOW_ERROR, NumberKind::kInt32},
  });
}

// The tables hold the 64-bit-significand values nearest to the powers.
TEST(TenPowerTables, EveryEntryIsTheNearestSixtyFourBitValue) {
  const auto check = [](const conio::TenPowerTable& table, int sign) {
    const auto expect_entry = [sign](const conio::TenPowerParts& entry, int power) {
      const BinaryNumber nearest = kavlorn_test::NearestTenPower64(sign * power);
      EXPECT_EQ(entry.significand, nearest.significand) << "10^" << sign * power;
      EXPECT_EQ(entry.exponent2, nearest.exponent2) << "10^" << sign * power;
    };
    for (int i = 0; i < 7; ++i)
      expect_entry(table.units[i], i + 1);
    for (int i = 0; i < 7; ++i)
      expect_entry(table.eights[i], 8 * (i + 1));
    for (int i = 0; i < 5; ++i)
      expect_entry(table.sixty_fours[i], 64 * (i + 1));
  };
  check(conio::TEN_POWERS_UP, 1);
  check(conio::TEN_POWERS_DOWN, -1);
}

// --- The decimal path against exact arithmetic ----------------------------

// A decimal text and what its scan must find, worked out from how the text
// was built rather than by reading it.
struct DecimalCase {
  std::string text;
  bool negative = false;
  std::uint64_t mantissa = 0;  // eighteen digits, or 0
  int exponent10 = 0;          // of the mantissa's last digit, before any limit
};

// Scatters blanks of every kind between (and around) the characters.
std::string WithBlanks(const std::string& text, std::mt19937_64& random) {
  static constexpr char BLANKS[] = {' ', '\t', '\n', '\r'};
  std::string out;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    while (random() % 10 == 0)
      out += BLANKS[random() % 4];
    if (i < text.size()) out += text[i];
  }
  return out;
}

std::string SignText(bool negative, std::mt19937_64& random) {
  if (negative) return "-";
  return random() % 2 == 0 ? "+" : "";
}

// An exponent part of value x, with a random letter and sign spelling.
std::string ExponentText(int x, std::mt19937_64& random) {
  static constexpr char LETTERS[] = {'E', 'e', 'D', 'd'};
  std::string text(1, LETTERS[random() % 4]);
  text += x < 0 ? "-" : SignText(false, random);
  text += std::string(random() % 3, '0') + std::to_string(std::abs(x));
  return text;
}

// digits (the first one not zero) standing `point` places before the point,
// written with the point placed among them and the rest in the exponent.
DecimalCase DecimalText(const std::string& significant, int leading_zeros, int point, bool negative,
                        std::mt19937_64& random) {
  const std::string digits = std::string(leading_zeros, '0') + significant;
  // The point, if any, stands after `before` of the written digits.
  const bool has_point = random() % 4 != 0;
  const std::size_t before = has_point ? random() % (digits.size() + 1) : digits.size();
  const int x = point - (static_cast<int>(before) - leading_zeros);
  std::string body = digits;
  if (has_point) body.insert(before, ".");
  DecimalCase c;
  c.text = SignText(negative, random) + body;
  if (x != 0 || random() % 4 == 0) c.text += ExponentText(x, random);
  c.text = WithBlanks(c.text, random);
  c.negative = negative;
  if (significant.empty()) return c;
  const std::string eighteen = (significant + std::string(18, '0')).substr(0, 18);
  c.mantissa = std::stoull(eighteen);
  c.exponent10 = point - 18;
  return c;
}

std::string RandomDigits(std::size_t count, std::mt19937_64& random) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i)
    digits += static_cast<char>('0' + (i == 0 ? 1 + random() % 9 : random() % 10));
  return digits;
}

std::string DigitsOf(std::uint64_t value) {
  return std::to_string(value);
}

// The outcome the text must have for each target kind, by the reference.
struct Reference {
  std::optional<double> double_value;  // nothing: "Overflow"
  std::optional<double> single_value;
};

Reference ReferenceFor(const DecimalCase& c) {
  const std::optional<double> magnitude = kavlorn_test::ScaledToDouble(c.mantissa, c.exponent10);
  Reference r;
  if (!magnitude) return r;
  r.double_value = c.negative && c.mantissa != 0 ? -*magnitude : *magnitude;
  if (const std::optional<float> single = kavlorn_test::DoubleToSingle(*r.double_value)) {
    r.single_value = *single;
  }
  return r;
}

void ExpectKind(const DecimalCase& c, NumberKind kind, const std::optional<double>& expected) {
  const Outcome got = Convert(c.text, kind);
  if (!expected) {
    EXPECT_EQ(got.error, RunErrorNumber::kOverflow);
    return;
  }
  ASSERT_FALSE(got.error);
  EXPECT_TRUE(Same(got.field.value, *expected))
      << Hex(got.field.value) << " instead of " << Hex(*expected);
  EXPECT_EQ(got.field.terminator, END_OF_TEXT);
  EXPECT_EQ(got.field.next, c.text.size());
}

// The exact value lies within a relative 2^-bits of the one the algorithm
// scaled (the double: 2^-61, six roundings of 2^-64 at most; the Single via
// the double: 2^-52). Unless a rounding boundary of the format lies that
// close, the result is the value of the format nearest to the exact one.
void ExpectNearExact(const DecimalCase& c, Format format, int bits,
                     const std::optional<double>& result) {
  const auto below = kavlorn_test::NearestInFormat(c.mantissa, c.exponent10, format, -1, bits);
  const auto above = kavlorn_test::NearestInFormat(c.mantissa, c.exponent10, format, 1, bits);
  const std::optional<double> magnitude =
      result ? std::optional<double>(std::fabs(*result)) : std::nullopt;
  if (below == above) {
    EXPECT_EQ(magnitude, below) << "the reference algorithm strays from the exact value";
  } else {
    EXPECT_TRUE(magnitude == below || magnitude == above)
        << "the reference algorithm strays from the exact value";
  }
}

// Checks the conversion against the reference, and the reference against
// the exact value. Returns whether the Single differs from the one nearest
// to the exact value of the mantissa and exponent.
bool CheckDecimal(const DecimalCase& c) {
  SCOPED_TRACE("text \"" + c.text + "\"");
  const Reference r = ReferenceFor(c);
  ExpectKind(c, NumberKind::kDouble, r.double_value);
  ExpectKind(c, NumberKind::kSingle, r.single_value);
  if (c.mantissa == 0) return false;
  ExpectNearExact(c, Format::kDouble, 61, r.double_value);
  ExpectNearExact(c, Format::kSingle, 52, r.single_value);
  const auto nearest = kavlorn_test::NearestInFormat(c.mantissa, c.exponent10, Format::kSingle);
  return r.single_value && nearest && std::fabs(*r.single_value) != *nearest;
}

TEST(DecimalExactness, RandomTextsOverTheWholeExponentRange) {
  std::mt19937_64 random(20240603);
  for (int i = 0; i < 20000; ++i) {
    const std::string significant = RandomDigits(random() % 26, random);
    // Decimal exponents from beyond the lower limit to beyond the upper one.
    const int point = static_cast<int>(random() % 720) - 370;
    const int leading_zeros = static_cast<int>(random() % 4);
    CheckDecimal(DecimalText(significant, leading_zeros, point, random() % 2 == 0, random));
  }
}

// The first eighteen digits of halfway points between neighbouring normal
// Singles, moved by a few units of the last, with the last dropped or a
// digit past the eighteenth added: the double rounding shows here, and some
// of these must give the Single next to the nearest.
TEST(DecimalExactness, TextsNearPointsHalfwayBetweenSingles) {
  std::mt19937_64 random(77);
  int differing = 0;
  for (int i = 0; i < 4000; ++i) {
    const auto bits = static_cast<std::uint32_t>(0x00800000 + random() % 0x7EFFFFFF);
    const float single = std::bit_cast<float>(bits);
    int exponent2 = 0;
    const double fraction = std::frexp(static_cast<double>(single), &exponent2);
    // single = m * 2^(exponent2 - 24); halfway up is (2m + 1) * 2^(exponent2 - 25).
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
    const BinaryNumber halfway{2 * m + 1, exponent2 - 25};
    const DecimalNumber digits = kavlorn_test::DecimalPrefix(halfway, 18);
    const std::int64_t moved =
        static_cast<std::int64_t>(digits.digits) + static_cast<std::int64_t>(random() % 7) - 3;
    std::string text = DigitsOf(static_cast<std::uint64_t>(moved));
    const int point = static_cast<int>(text.size()) + digits.exponent10;
    const std::uint64_t cut = random() % 3;
    if (cut == 0) text.pop_back();
    if (cut == 2) text += static_cast<char>('0' + random() % 10);
    if (CheckDecimal(DecimalText(text, 0, point, random() % 2 == 0, random))) ++differing;
  }
  EXPECT_GT(differing, 0) << "no text near a halfway point showed the double rounding";
}

// Texts around the rounding boundaries where the formats end: the overflow
// points of the double and of the Single, and the halfway points below and
// above the smallest denormals. Each family must straddle its boundary.
TEST(DecimalExactness, TextsAroundTheRoundingBoundariesAtTheEndsOfTheFormats) {
  const struct {
    BinaryNumber value;
    Format format;
  } boundaries[] = {
      {{(std::uint64_t{1} << 54) - 1, 970}, Format::kDouble},  // 2^1024 - 2^970
      {{(std::uint64_t{1} << 25) - 1, 103}, Format::kSingle},  // 2^128 - 2^103
      {{1, -1075}, Format::kDouble},                           // half the smallest denormal double
      {{1, -150}, Format::kSingle},                            // half the smallest denormal Single
      {{3, -150}, Format::kSingle},                            // halfway between the two smallest
  };
  std::mt19937_64 random(5);
  for (const auto& boundary : boundaries) {
    const BinaryNumber value = boundary.value;
    SCOPED_TRACE(Hex(std::ldexp(static_cast<double>(value.significand), value.exponent2)));
    const DecimalNumber digits = kavlorn_test::DecimalPrefix(value, 18);
    std::set<std::optional<double>> outcomes;
    for (const int delta : {-400, -40, -4, -1, 0, 1, 4, 40, 400}) {
      const std::string text =
          DigitsOf(static_cast<std::uint64_t>(static_cast<std::int64_t>(digits.digits) + delta));
      const int point = static_cast<int>(text.size()) + digits.exponent10;
      const DecimalCase c = DecimalText(text, 0, point, false, random);
      CheckDecimal(c);
      const Reference r = ReferenceFor(c);
      outcomes.insert(boundary.format == Format::kDouble ? r.double_value : r.single_value);
    }
    EXPECT_GE(outcomes.size(), 2u) << "the texts do not straddle the boundary";
  }
}

// --- Allocation ------------------------------------------------------------

int allocations = 0;

}  // namespace

// The replacements are never inlined: once GCC 12 sees the malloc() inside a
// new or the free() inside a delete, it takes the pair for a mismatched one.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
  std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace {

TEST(NumberField, AllocatesNothing) {
  const std::string texts[] = {
      std::string(300, '7'),
      "- 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 . 5 e - 3 7 !",
      "&HFFFF&",
      "40000&",
      "abc",
  };
  for (const std::string& text : texts) {
    const int before = allocations;
    Convert(text, NumberKind::kDouble);
    EXPECT_EQ(allocations, before) << text;
  }
}

}  // namespace
