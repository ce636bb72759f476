#include "conio/number/number_parse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <type_traits>

#include "conio/base/ascii_case.h"
#include "conio/number/extended.h"
#include "conio/number/number_parse_powers.h"

namespace conio {
namespace {

// Digits of the decimal mantissa from the first non-zero one on; digits past
// the eighteenth are read and ignored (cut off, not used for rounding).
constexpr int MAX_SIGNIFICANT_DIGITS = 18;
// Further exponent digits are read without effect once this is reached.
constexpr int EXPONENT_MAGNITUDE_MAX = 32767;
// Every mantissa reaches the overflow point at the top of this range and
// rounds to zero at its bottom, so the limits change no result.
constexpr int DECIMAL_EXPONENT_MIN = -346;
constexpr int DECIMAL_EXPONENT_MAX = 314;
// An eighteen-digit mantissa scaled by at most 10^290 stays below 10^308,
// well below the double's overflow point, so only larger exponents are
// tested against it.
constexpr int DECIMAL_EXPONENT_BELOW_OVERFLOW = 290;
// The digits read as an integer are taken no larger than this: past the
// 32-bit range whatever the sign.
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

// Digits and the mantissa's point from the cursor on, up to the first
// character that is neither, a blank or a second point among them; after
// the point tells whether the mantissa's point has been met. All of it in
// locals, since this is where most of the time of a conversion goes.
void TakeMantissaRun(Cursor& in, bool& after_point, DecimalText& d) {
  const std::string_view text = in.text;
  std::size_t pos = in.pos;
  std::uint64_t mantissa = d.mantissa;
  int significant = d.significant;
  int point = d.point;
  bool any_digit = d.any_digit;  // also true once significant is
  bool fraction = after_point;
  int before_point = fraction ? 0 : 1;  // what a digit adds to point
  for (; pos < text.size(); ++pos) {
    const unsigned digit = static_cast<unsigned char>(text[pos]) - unsigned{'0'};
    if (digit > 9) {
      if (text[pos] != '.' || fraction) break;
      fraction = true;
      before_point = 0;
      continue;
    }
    if (significant != 0) [[likely]] {
      point += before_point;  // counts even past the eighteenth digit
      if (significant < MAX_SIGNIFICANT_DIGITS) {
        mantissa = mantissa * 10 + digit;
        ++significant;
      }
    } else if (digit != 0) {  // the first significant digit
      mantissa = digit;
      significant = 1;
      point += before_point;
    } else {  // a leading zero
      any_digit = true;
      point -= 1 - before_point;
    }
  }
  any_digit = any_digit || significant != 0;
  in.pos = pos;
  d.mantissa = mantissa;
  d.significant = significant;
  d.point = point;
  d.any_digit = any_digit;
  d.point_or_letter = d.point_or_letter || fraction;
  after_point = fraction;
}

// Digits with at most one point among them, blanks anywhere. A second point
// ends the mantissa; when no digit came before it, it is consumed as well,
// and the number still ends there: ".." is 0 with nothing left, "..5" is 0
// with the terminator 5.
void ScanMantissa(Cursor& in, DecimalText& d) {
  bool after_point = false;
  for (int c = in.PeekPastNumberBlanks(); IsDigit(c) || (c == '.' && !after_point);
       c = in.PeekPastNumberBlanks()) {
    TakeMantissaRun(in, after_point, d);
  }
  if (in.Peek() == '.' && !d.any_digit) in.Advance();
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
constexpr E Normalized(const TenPowerParts& parts) {
  const auto biased = static_cast<std::uint16_t>(parts.exponent2 + 63 + soft::EXTENDED_BIAS);
  return E::FromBits({parts.significand, biased});
}

template <typename E, std::size_t N>
constexpr std::array<E, N> NormalizedAll(const std::array<TenPowerParts, N>& parts) {
  std::array<E, N> values{};
  for (std::size_t i = 0; i < N; ++i)
    values[i] = Normalized<E>(parts[i]);
  return values;
}

// A table of powers of ten as values of E, formed when the program is
// compiled.
template <typename E>
struct TenPowerFactors {
  explicit constexpr TenPowerFactors(const TenPowerTable& table)
      : units(NormalizedAll<E>(table.units)),
        eights(NormalizedAll<E>(table.eights)),
        sixty_fours(NormalizedAll<E>(table.sixty_fours)) {}
  std::array<E, 7> units;
  std::array<E, 7> eights;
  std::array<E, 5> sixty_fours;
};
template <typename E>
constexpr TenPowerFactors<E> TEN_FACTORS_UP(TEN_POWERS_UP);
template <typename E>
constexpr TenPowerFactors<E> TEN_FACTORS_DOWN(TEN_POWERS_DOWN);

// 2^1024 - 2^970: from here on an extended value rounds beyond the largest
// double.
template <typename E>
constexpr E DOUBLE_OVERFLOW_THRESHOLD = Normalized<E>({0xFFFFFFFFFFFFFC00, 960});

// mantissa * 10^exponent10 with at most three table factors, in this order,
// each product rounded to the 64-bit significand. The products lie well
// inside the extended range, so no step can fault. The mantissa has at most
// eighteen digits, below 2^63.
template <typename E>
E ScaleByTenPower(std::uint64_t mantissa, int exponent10) {
  const TenPowerFactors<E>& powers = exponent10 < 0 ? TEN_FACTORS_DOWN<E> : TEN_FACTORS_UP<E>;
  const int magnitude = std::abs(exponent10);
  E value = E::FromInt64(static_cast<std::int64_t>(mantissa));
  if (magnitude % 8 != 0) value = value * powers.units[magnitude % 8 - 1];
  if (magnitude / 8 % 8 != 0) value = value * powers.eights[magnitude / 8 % 8 - 1];
  if (magnitude / 64 != 0) value = value * powers.sixty_fours[magnitude / 64 - 1];
  return value;
}

// mantissa * 10^exponent10 rounded to a double; "Overflow" from
// 2^1024 - 2^970 on.
template <typename E>
double ScaledMagnitude(std::uint64_t mantissa, int exponent10, CodeAddress at) {
  const E scaled = ScaleByTenPower<E>(mantissa, exponent10);
  if (exponent10 > DECIMAL_EXPONENT_BELOW_OVERFLOW && DOUBLE_OVERFLOW_THRESHOLD<E> <= scaled) {
    RaiseRunError(RunErrorNumber::kOverflow, at);
  }
  return scaled.RoundedToDouble();
}

// The software arithmetic's steps stay out of line, so that the hardware
// path beside them saves no registers: 14 instructions less a number
// (callgrind).
[[gnu::noinline]] double ScaledInSoftware(std::uint64_t mantissa, int exponent10, CodeAddress at) {
  return ScaledMagnitude<SoftwareExtended>(mantissa, exponent10, at);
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
    if constexpr (std::is_same_v<E, SoftwareExtended>) {
      return ScaledInSoftware(mantissa, exponent10, at);
    } else {
      return ScaledMagnitude<E>(mantissa, exponent10, at);
    }
  });
  // The sign comes last, so a negative number too small for a double is -0.
  return d.negative ? -magnitude : magnitude;
}

// The same text read as a signed 32-bit integer: present for digits with no
// point and no exponent letter whose value is in range. Without a point
// every digit from the first nonzero one counts in point, so the mantissa
// holds them all unless there are more than eighteen.
std::optional<std::int64_t> IntegerReading(const DecimalText& d) {
  if (!d.any_digit || d.point_or_letter) return std::nullopt;
  const std::int64_t magnitude =
      d.point > MAX_SIGNIFICANT_DIGITS
          ? INTEGER_READING_CAP
          : std::min(static_cast<std::int64_t>(d.mantissa), INTEGER_READING_CAP);
  const std::int64_t value = d.negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return value;
}

// The integers that the suffixes "%" and "&" check.
struct SuffixIntegers {
  std::optional<std::int64_t> short_form;
  std::optional<std::int64_t> long_form;
};

// "!" and "#" are consumed without effect; "%" and "&" are consumed and
// require an integer of 16 or 32 bits, which integers() gives only then;
// anything else is left alone.
template <typename Integers>
void TakeSuffix(Cursor& in, int c, const Integers& integers, CodeAddress at) {
  if (c == '!' || c == '#') {
    in.Advance();
    return;
  }
  if (c != '%' && c != '&') return;
  in.Advance();
  const SuffixIntegers forms = integers();
  const std::optional<std::int64_t>& integer = c == '%' ? forms.short_form : forms.long_form;
  const std::int64_t limit = c == '%' ? std::int64_t{1} << 15 : std::int64_t{1} << 31;
  if (!integer || *integer < -limit || *integer >= limit)
    RaiseRunError(RunErrorNumber::kTypeMismatch, at);
}

double ConvertDecimal(Cursor& in, CodeAddress at) {
  const DecimalText number = ScanDecimal(in);
  const double value = DecimalValue(number, at);
  TakeSuffix(
      in, in.PeekPastNumberBlanks(),
      [&] {
        const std::optional<std::int64_t> integer = IntegerReading(number);
        return SuffixIntegers{integer, integer};
      },
      at);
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
  if (number.past_32_bits) RaiseRunError(RunErrorNumber::kOverflow, at);
  const std::int32_t value = RadixValue(number, in.Peek() == '&');
  const std::int64_t digits = number.digits;
  TakeSuffix(
      in, in.Peek(),
      [&] {
        return SuffixIntegers{value, number.negative ? -digits : digits};
      },
      at);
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
      if (nearest < -limit || nearest >= limit) RaiseRunError(RunErrorNumber::kOverflow, at);
      return nearest;
    }
    case NumberKind::kDouble:
      break;
  }
  return value;
}

// The plain scan's steps: past the zeros, and past the digits, each added
// to mantissa (modulo 2^64: a mantissa of more than eighteen digits is taken
// again by FirstDigits).
const char* SkipZeros(const char* p, const char* end) {
  while (p != end && *p == '0')
    ++p;
  return p;
}
const char* AccumulateDigits(const char* p, const char* end, std::uint64_t& mantissa) {
  for (unsigned digit = 0;
       p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
    mantissa = mantissa * 10 + digit;
  return p;
}
// The value of the first count digits from p on, passing over a point.
std::uint64_t FirstDigits(const char* p, int count) {
  std::uint64_t mantissa = 0;
  for (; count > 0; ++p) {
    if (*p == '.') continue;
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    --count;
  }
  return mantissa;
}

}  // namespace

std::size_t ScanPlainDecimal(std::string_view text, DecimalText& number) {
  // The field reader's usual field, so each digit costs a compare and a
  // multiply-add: the counts come from positions once the digits are
  // passed, and a mantissa of more than eighteen digits is taken again.
  const char* const start = text.data();
  const char* const end = start + std::min(text.size(), EXAMINED_MAX + 1);
  const char* p = start;
  number = DecimalText{};
  if (p != end && (*p == '-' || *p == '+')) number.negative = *p++ == '-';
  const char* const digits = p;
  std::uint64_t mantissa = 0;
  p = SkipZeros(p, end);
  const char* first = p;  // the first significant digit, once there is one
  p = AccumulateDigits(p, end, mantissa);
  int point = static_cast<int>(p - first);
  int significant = point;
  if (p != end && *p == '.') {
    number.point_or_letter = true;
    ++p;
    if (significant == 0) {
      const char* const zeros = p;
      p = SkipZeros(p, end);
      point -= static_cast<int>(p - zeros);
      first = p;
    }
    const char* const fraction = p;
    p = AccumulateDigits(p, end, mantissa);
    significant += static_cast<int>(p - fraction);
  }
  number.any_digit = p - digits > (number.point_or_letter ? 1 : 0);
  if (!number.any_digit || p - start > static_cast<std::ptrdiff_t>(EXAMINED_MAX)) return 0;
  if (significant > MAX_SIGNIFICANT_DIGITS) {
    significant = MAX_SIGNIFICANT_DIGITS;
    mantissa = FirstDigits(first, significant);
  }
  number.mantissa = mantissa;
  number.significant = significant;
  number.point = point;
  return static_cast<std::size_t>(p - start);
}

double DecimalTarget(const DecimalText& number, NumberKind kind, CodeAddress at) {
  return ToTarget(DecimalValue(number, at), kind, at);
}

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
