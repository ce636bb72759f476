#include "conio/number_parse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <type_traits>

#include "conio/ascii_case.h"
#include "conio/extended.h"
#include "conio/number_parse_powers.h"

namespace conio {
namespace {

// At most this many characters from the start of the number (after the
// blanks before it and after an "&") are examined. What stands beyond them is
// treated as if the text ended there, in a long data-file field as anywhere:
// it is neither digits, nor a suffix, nor the terminator.
constexpr std::size_t EXAMINED_MAX = 255;

// Digits of the decimal mantissa from the first non-zero one on; digits past
// the eighteenth are read and ignored (cut off, not used for rounding).
constexpr int MAX_SIGNIFICANT_DIGITS = 18;
// Further exponent digits are read without effect once this is reached.
constexpr int EXPONENT_MAGNITUDE_MAX = 32767;
// Every mantissa reaches the overflow point at the top of this range and
// rounds to zero at its bottom, so the limits change no result.
constexpr int DECIMAL_EXPONENT_MIN = -346;
constexpr int DECIMAL_EXPONENT_MAX = 314;
// The digits read as an integer stop growing here: past the 32-bit range
// whatever the sign.
constexpr std::int64_t INTEGER_READING_CAP = (std::int64_t{1} << 31) + 1;

// 10^n for n = 0 .. 17: fills a mantissa of fewer digits up to eighteen.
constexpr std::array<std::uint64_t, MAX_SIGNIFICANT_DIGITS> FILL_TO_EIGHTEEN_DIGITS = [] {
  std::array<std::uint64_t, MAX_SIGNIFICANT_DIGITS> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// The blanks before a field and before its terminator.
bool IsFieldBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n';
}
// A decimal number ignores these wherever they stand.
bool IsNumberBlank(int c) {
  return IsFieldBlank(c) || c == '\r';
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// The characters still to be examined and the position of the next one.
struct Cursor {
  std::string_view text;
  std::size_t pos;

  int Peek() const {
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : END_OF_TEXT;
  }
  void Advance() { ++pos; }
  void SkipFieldBlanks() {
    while (IsFieldBlank(Peek()))
      Advance();
  }
  int PeekPastNumberBlanks() {
    while (IsNumberBlank(Peek()))
      Advance();
    return Peek();
  }
  // The number starts here: nothing past the examination limit is seen.
  void LimitExamined() { text = text.substr(0, std::min(text.size(), pos + EXAMINED_MAX)); }
};

// Consumes an optional sign that is the next character c; true for "-".
bool TakeSign(Cursor& in, int c) {
  if (c != '+' && c != '-') return false;
  in.Advance();
  return c == '-';
}

// What the scan of a decimal number found.
struct DecimalText {
  bool negative = false;
  std::uint64_t mantissa = 0;    // the significant digits taken, at most eighteen
  int significant = 0;           // how many digits mantissa holds
  int point = 0;                 // digits before the point minus leading zeros after it
  int exponent = 0;              // the exponent's value, capped in magnitude
  bool any_digit = false;        // a digit of the mantissa, zeros included
  bool point_or_letter = false;  // a decimal point or an exponent letter
  std::int64_t integer = 0;      // the mantissa digits as an integer, capped
};

void TakeMantissaDigit(int digit, bool after_point, DecimalText& d) {
  d.any_digit = true;
  d.integer = std::min(d.integer * 10 + digit, INTEGER_READING_CAP);
  if (d.significant == 0 && digit == 0) {  // a leading zero
    if (after_point) --d.point;
    return;
  }
  if (!after_point) ++d.point;  // counts even past the eighteenth digit
  if (d.significant < MAX_SIGNIFICANT_DIGITS) {
    d.mantissa = d.mantissa * 10 + static_cast<std::uint64_t>(digit);
    ++d.significant;
  }
}

// Digits with at most one point among them. A second point ends the
// mantissa; when no digit came before it, it is consumed as well, and the
// number still ends there: ".." is 0 with nothing left, "..5" is 0 with the
// terminator 5.
void ScanMantissa(Cursor& in, DecimalText& d) {
  bool after_point = false;
  for (int c = in.PeekPastNumberBlanks();; c = in.PeekPastNumberBlanks()) {
    if (IsDigit(c)) {
      TakeMantissaDigit(c - '0', after_point, d);
    } else if (c == '.' && !after_point) {
      after_point = true;
      d.point_or_letter = true;
    } else {
      if (c == '.' && !d.any_digit) in.Advance();
      return;
    }
    in.Advance();
  }
}

// E or D, an optional sign and digits; a letter alone gives 0.
void ScanExponent(Cursor& in, DecimalText& d) {
  const int letter = UpperLetter(in.PeekPastNumberBlanks());
  if (letter != 'E' && letter != 'D') return;
  in.Advance();
  d.point_or_letter = true;
  const bool negative = TakeSign(in, in.PeekPastNumberBlanks());
  int magnitude = 0;
  for (int c = in.PeekPastNumberBlanks(); IsDigit(c); c = in.PeekPastNumberBlanks()) {
    magnitude = std::min(magnitude * 10 + (c - '0'), EXPONENT_MAGNITUDE_MAX);
    in.Advance();
  }
  d.exponent = negative ? -magnitude : magnitude;
}

// Leaves the cursor past the blanks after the number.
DecimalText ScanDecimal(Cursor& in) {
  DecimalText d;
  d.negative = TakeSign(in, in.PeekPastNumberBlanks());
  ScanMantissa(in, d);
  ScanExponent(in, d);
  return d;
}

// significand * 2^exponent2 with the significand's top bit set.
template <typename E>
E Normalized(const TenPowerParts& parts) {
  const auto biased = static_cast<std::uint16_t>(parts.exponent2 + 63 + soft::EXTENDED_BIAS);
  return E::FromBits({parts.significand, biased});
}

// 2^1024 - 2^970: from here on an extended value rounds beyond the largest
// double.
constexpr TenPowerParts DOUBLE_OVERFLOW_THRESHOLD = {0xFFFFFFFFFFFFFC00, 960};

// mantissa * 10^exponent10 with at most three table factors, in this order,
// each product rounded to the 64-bit significand. The products lie well
// inside the extended range, so no step can fault.
template <typename E>
E ScaleByTenPower(std::uint64_t mantissa, int exponent10) {
  const TenPowerTable& powers = exponent10 < 0 ? TEN_POWERS_DOWN : TEN_POWERS_UP;
  const int magnitude = std::abs(exponent10);
  E value = E::FromUint64(mantissa);
  if (magnitude % 8 != 0) value = value * Normalized<E>(powers.units[magnitude % 8 - 1]);
  if (magnitude / 8 % 8 != 0) value = value * Normalized<E>(powers.eights[magnitude / 8 % 8 - 1]);
  if (magnitude / 64 != 0) value = value * Normalized<E>(powers.sixty_fours[magnitude / 64 - 1]);
  return value;
}

// The double value of a decimal number. Raises "Overflow" from
// 2^1024 - 2^970 on, where the extended value would round beyond the largest
// double; below the double range it fades to a denormal or zero silently.
double DecimalValue(const DecimalText& d, CodeAddress at) {
  if (d.mantissa == 0) return 0;  // +0 whatever the sign and the exponent
  const int exponent10 = std::clamp(d.exponent + d.point - MAX_SIGNIFICANT_DIGITS,
                                    DECIMAL_EXPONENT_MIN, DECIMAL_EXPONENT_MAX);
  const std::uint64_t mantissa =
      d.mantissa * FILL_TO_EIGHTEEN_DIGITS[MAX_SIGNIFICANT_DIGITS - d.significant];
  const double magnitude = InSelectedArithmetic([&]<typename E>(std::type_identity<E>) {
    const E scaled = ScaleByTenPower<E>(mantissa, exponent10);
    if (Normalized<E>(DOUBLE_OVERFLOW_THRESHOLD) <= scaled) RaiseRunError(ERR_OVERFLOW, at);
    return scaled.RoundedToDouble();
  });
  // The sign comes last, so a negative number too small for a double is -0.
  return d.negative ? -magnitude : magnitude;
}

// The same text read as a signed 32-bit integer: present for digits with no
// point and no exponent letter whose value is in range.
std::optional<std::int64_t> IntegerReading(const DecimalText& d) {
  const std::int64_t value = d.negative ? -d.integer : d.integer;
  if (!d.any_digit || d.point_or_letter || value < INT32_MIN || value > INT32_MAX) {
    return std::nullopt;
  }
  return value;
}

// The integers that the suffixes "%" and "&" check.
struct SuffixIntegers {
  std::optional<std::int64_t> short_form;
  std::optional<std::int64_t> long_form;
};

// "!" and "#" are consumed without effect; "%" and "&" are consumed and
// require an integer of 16 or 32 bits; anything else is left alone.
void TakeSuffix(Cursor& in, int c, const SuffixIntegers& integers, CodeAddress at) {
  if (c == '!' || c == '#') {
    in.Advance();
    return;
  }
  if (c != '%' && c != '&') return;
  in.Advance();
  const std::optional<std::int64_t>& integer = c == '%' ? integers.short_form : integers.long_form;
  const std::int64_t limit = c == '%' ? std::int64_t{1} << 15 : std::int64_t{1} << 31;
  if (!integer || *integer < -limit || *integer >= limit) RaiseRunError(ERR_TYPE_MISMATCH, at);
}

double ConvertDecimal(Cursor& in, CodeAddress at) {
  const DecimalText number = ScanDecimal(in);
  const double value = DecimalValue(number, at);
  const std::optional<std::int64_t> integer = IntegerReading(number);
  TakeSuffix(in, in.PeekPastNumberBlanks(), {integer, integer}, at);
  return value;
}

// What the scan of a radix number found.
struct RadixText {
  bool negative = false;
  std::uint32_t digits = 0;   // the digits' value
  bool past_32_bits = false;  // the digits make 2^32 or more
};

// The value of c as a digit of base, or -1.
int DigitValue(int c, int base) {
  int value = base;
  if (IsDigit(c)) value = c - '0';
  if (UpperLetter(c) >= 'A' && UpperLetter(c) <= 'F') value = UpperLetter(c) - 'A' + 10;
  return value < base ? value : -1;
}

// &H hexadecimal, &O or a bare & octal, an optional sign, digits; no blanks.
// The scan stops at a digit that takes the value to 2^32 or more, and the
// conversion refuses the number with "Overflow", as it refuses a decimal
// number too large for its target, rather than give a value that is not the
// value of the digits.
RadixText ScanRadix(Cursor& in) {
  const int letter = UpperLetter(in.Peek());
  const int base = letter == 'H' ? 16 : 8;
  if (letter == 'H' || letter == 'O') in.Advance();
  RadixText r;
  r.negative = TakeSign(in, in.Peek());
  std::uint64_t value = 0;
  for (int digit = DigitValue(in.Peek(), base); digit >= 0; digit = DigitValue(in.Peek(), base)) {
    in.Advance();
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > UINT32_MAX) {
      r.past_32_bits = true;
      break;
    }
  }
  r.digits = static_cast<std::uint32_t>(value);
  return r;
}

// The 32 bits, negated for "-", as a signed integer; when that is not
// negative, fits in 16 bits and no "&" suffix follows, as a signed 16-bit
// integer (&HFFFF is -1, &HFFFF& is 65535).
std::int32_t RadixValue(const RadixText& r, bool long_suffix) {
  const auto value = static_cast<std::int32_t>(r.negative ? 0u - r.digits : r.digits);
  if (long_suffix || value < 0 || value > 0xFFFF) return value;
  return static_cast<std::int16_t>(value);
}

// The suffix "&" checks the digits' value with its sign before the 32 bits are
// read as a signed integer: &HFFFFFFFF& is refused, and &H-1& is -1, since
// minus one is a 32-bit integer.
double ConvertRadix(Cursor& in, CodeAddress at) {
  const RadixText number = ScanRadix(in);
  if (number.past_32_bits) RaiseRunError(ERR_OVERFLOW, at);
  const std::int32_t value = RadixValue(number, in.Peek() == '&');
  const std::int64_t digits = number.digits;
  TakeSuffix(in, in.Peek(), {value, number.negative ? -digits : digits}, at);
  return value;
}

double ToTarget(double value, NumberKind kind, CodeAddress at) {
  switch (kind) {
    case NumberKind::kSingle:
      // Through the double: text extremely close to a point halfway between
      // two Singles can give the Single next to the nearest one.
      return StoreSingleFromDouble(value, at);
    case NumberKind::kInt16:
    case NumberKind::kInt32: {
      const double nearest = std::nearbyint(value);
      const double limit = kind == NumberKind::kInt16 ? 32768.0 : 2147483648.0;
      if (nearest < -limit || nearest >= limit) RaiseRunError(ERR_OVERFLOW, at);
      return nearest;
    }
    case NumberKind::kDouble:
      break;
  }
  return value;
}

}  // namespace

NumberField ConvertNumberField(std::string_view text, std::size_t start, NumberKind kind,
                               CodeAddress at) {
  // Carriage returns are not skipped here: "\r&H1" is a decimal field, in
  // which the "&" is a type suffix.
  Cursor in{text, std::min(start, text.size())};
  in.SkipFieldBlanks();
  const bool radix = in.Peek() == '&';
  if (radix) in.Advance();
  in.LimitExamined();
  const double value = ToTarget(radix ? ConvertRadix(in, at) : ConvertDecimal(in, at), kind, at);

  in.SkipFieldBlanks();
  NumberField field;
  field.value = value;
  field.terminator = in.Peek();
  field.next = field.terminator == END_OF_TEXT ? in.pos : in.pos + 1;
  return field;
}

}  // namespace conio
