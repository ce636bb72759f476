#include "conio/number/number_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "conio/base/bit_cast.h"
#include "conio/number/number_text_powers.h"

namespace conio {
namespace {

enum class Kind : std::uint8_t {
  kZero,
  kFinite,  // nonzero, normal or denormal
  kInfinity,
  kIndefinite,  // the NaN an invalid operation gives: sign and quiet bit set, nothing else
  kNan,         // every other NaN
};

// A Single taken apart. For a finite value |v| = significand * 2^exponent2.
struct Decoded {
  Kind kind;
  bool negative;
  std::uint32_t significand;  // below 2^24
  int exponent2;
};

Decoded Decode(float value) {
  const auto bits = BitCast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t field = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field == 0xFF) {
    if (fraction == 0) return {Kind::kInfinity, negative, 0, 0};
    if (negative && fraction == 0x400000) return {Kind::kIndefinite, negative, 0, 0};
    return {Kind::kNan, negative, 0, 0};
  }
  if (field == 0) {
    if (fraction == 0) return {Kind::kZero, negative, 0, 0};
    return {Kind::kFinite, negative, fraction, -149};
  }
  return {Kind::kFinite, negative, fraction | 0x800000, static_cast<int>(field) - 150};
}

// The seven rounded digits and the place of the decimal point:
// |v| rounds to 0.digits * 10^point.
struct Digits {
  std::uint32_t digits;  // 1000000 to 9999999
  int point;
};

// floor(significand * multiplier / 2^shift) for a 128-bit multiplier and
// 96 <= shift < 160, in 32-bit pieces so that every partial product fits in
// 64 bits (significand < 2^24).
std::uint32_t MultiplyShift(std::uint32_t significand, const TenPower& power, int shift) {
  const std::uint64_t m = significand;
  std::uint64_t sum = (m * (power.low & 0xFFFFFFFF)) >> 32;
  sum = (m * (power.low >> 32) + sum) >> 32;
  sum = (m * (power.high & 0xFFFFFFFF) + sum) >> 32;
  sum = m * (power.high >> 32) + sum;  // floor(product / 2^96), below 2^56
  return static_cast<std::uint32_t>(sum >> (shift - 96));
}

// The exact value truncated to eight digits, then rounded half up on the
// eighth digit alone.
//
// With 10^(point-1) <= 2^b <= |v|, point is the true place of the decimal
// point or one short of it, so eight = floor(|v| * 10^(8 - point)) lies in
// [10^7, 10^9); it always needs 98 <= shift <= 128.
//
// The floor is exact. With q = 8 - point >= 0 the multiplier and the product
// are exact. With q < 0 the multiplier is rounded up, but then |v| >= 10^8,
// so |v| * 10^q = N / 5^-q for an integer N (the 2^-q cancels against
// 2^exponent2), and a value that is not a whole number lies at least
// 5^-31 > 2^-73 below the next one. The multiplier's error, below 2^-127
// relative, raises a product below 2^30 by less than 2^-97: never up to the
// next whole number.
// A ninth digit means point was one short: floor(floor(x) / 10) = floor(x / 10).
Digits MakeDigits(std::uint32_t significand, int exponent2) {
  const int binary_exponent = exponent2 + std::bit_width(significand) - 1;
  int point = FloorLog10Pow2(binary_exponent) + 1;
  const TenPower& power = TEN_POWERS[8 - point - TEN_POWER_MIN];
  std::uint32_t eight = MultiplyShift(significand, power, -(exponent2 + power.exponent2));
  if (eight >= 100000000) {
    eight /= 10;
    ++point;
  }
  std::uint32_t digits = eight / 10 + (eight % 10 >= 5 ? 1 : 0);
  if (digits == 10000000) {  // 9999999 + 1 carries out of the first digit
    digits = 1000000;
    ++point;
  }
  return {digits, point};
}

char* WriteZeros(char* out, int count) {
  std::memset(out, '0', static_cast<std::size_t>(count));
  return out + count;
}

char* WriteChars(char* out, const char* text, int count) {
  std::memcpy(out, text, static_cast<std::size_t>(count));
  return out + count;
}

// "00" to "99": two digits per division shorten the chain of divisions.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the seven digits and returns how many remain without trailing zeros.
int WriteSignificantDigits(std::uint32_t digits, char* text) {
  const std::uint32_t low = digits % 1000000;
  text[0] = static_cast<char>('0' + digits / 1000000);
  std::memcpy(text + 1, DIGIT_PAIRS + 2 * (low / 10000), 2);
  std::memcpy(text + 3, DIGIT_PAIRS + 2 * (low / 100 % 100), 2);
  std::memcpy(text + 5, DIGIT_PAIRS + 2 * (low % 100), 2);
  int length = SINGLE_DIGITS;  // the first digit is never zero
  while (text[length - 1] == '0') {
    --length;
  }
  return length;
}

// The body for significant digits with the decimal point at point: plain
// when no digit stands more than seven places before or after the point.
char* WriteBody(Digits rounded, char* out) {
  char text[SINGLE_DIGITS];
  const int length = WriteSignificantDigits(rounded.digits, text);

  const int point = rounded.point;
  const int scale = point - length;  // the value of the last digit is 10^scale
  if (scale >= -SINGLE_DIGITS && point <= SINGLE_DIGITS) {
    if (point <= 0) {
      *out++ = '.';
      out = WriteZeros(out, -point);
      return WriteChars(out, text, length);
    }
    if (point < length) {
      out = WriteChars(out, text, point);
      *out++ = '.';
      return WriteChars(out, text + point, length - point);
    }
    out = WriteChars(out, text, length);
    return WriteZeros(out, point - length);
  }

  *out++ = text[0];
  if (length > 1) {
    *out++ = '.';
    out = WriteChars(out, text + 1, length - 1);
  }
  // A Single's exponent lies between -45 and +38: two digits suffice.
  const int exponent = point - 1;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

std::size_t WriteSpecial(bool negative, const char* body, char* out) {
  out[0] = negative ? '-' : ' ';
  std::memcpy(out + 1, body, 6);
  return 7;
}

}  // namespace

std::size_t WriteNumberText(float value, char* out) {
  const Decoded decoded = Decode(value);
  switch (decoded.kind) {
    case Kind::kZero:  // negative zero too gets the blank
      out[0] = ' ';
      out[1] = '0';
      return 2;
    case Kind::kInfinity:
      return WriteSpecial(decoded.negative, "1.#INF", out);
    case Kind::kIndefinite:
      return WriteSpecial(decoded.negative, "1.#IND", out);
    case Kind::kNan:
      return WriteSpecial(decoded.negative, "1.#NAN", out);
    case Kind::kFinite:
      break;
  }
  out[0] = decoded.negative ? '-' : ' ';
  const char* end = WriteBody(MakeDigits(decoded.significand, decoded.exponent2), out + 1);
  return static_cast<std::size_t>(end - out);
}

std::string NumberToText(float value) {
  char text[NUMBER_TEXT_MAX];
  return std::string(text, WriteNumberText(value, text));
}

std::string LeftTrim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  return std::string(text.substr(first));
}

}  // namespace conio
