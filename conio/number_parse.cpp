#include "conio/number_parse.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace conio {
namespace {

bool IsFieldBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsNumberBlank(char c) {
  return IsFieldBlank(c) || c == '\r';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr double DOUBLE_OVERFLOW = 0x1.fffffffffffffp1023;
constexpr double SINGLE_OVERFLOW = 0x1.fffffep127 + 0x1p103;

// Collects the decimal number at pos with its blanks left out.
std::string ScanDecimal(std::string_view text, std::size_t& pos) {
  std::string number;
  auto skip = [&] {
    while (pos < text.size() && IsNumberBlank(text[pos]))
      ++pos;
  };
  auto take_digits = [&] {
    for (skip(); pos < text.size() && IsDigit(text[pos]); skip())
      number += text[pos++];
  };
  skip();
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) number += text[pos++];
  take_digits();
  skip();
  if (pos < text.size() && text[pos] == '.') {
    number += text[pos++];
    take_digits();
  }
  skip();
  if (pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    ++pos;
    std::string exponent = "e";
    skip();
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) exponent += text[pos++];
    const std::size_t digits_at = exponent.size();
    for (skip(); pos < text.size() && IsDigit(text[pos]); skip()) {
      if (exponent.size() < digits_at + 6) exponent += text[pos];
      ++pos;
    }
    if (exponent.size() > digits_at) number += exponent;
  }
  return number;
}

double ToTarget(double value, NumberKind kind, CodeAddress at) {
  const double magnitude = std::fabs(value);
  switch (kind) {
    case NumberKind::kSingle:
      if (magnitude >= SINGLE_OVERFLOW) RaiseRunError(ERR_OVERFLOW, at);
      return static_cast<float>(value);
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
  std::size_t pos = start;
  while (pos < text.size() && IsFieldBlank(text[pos]))
    ++pos;
  const std::string number = ScanDecimal(text, pos);
  const double parsed = std::strtod(number.c_str(), nullptr);
  if (!(std::fabs(parsed) <= DOUBLE_OVERFLOW)) RaiseRunError(ERR_OVERFLOW, at);

  NumberField field;
  field.value = parsed == 0 ? 0.0 : ToTarget(parsed, kind, at);
  while (pos < text.size() && IsFieldBlank(text[pos]))
    ++pos;
  if (pos < text.size()) {
    field.terminator = static_cast<unsigned char>(text[pos]);
    field.next = pos + 1;
  } else {
    field.next = pos;
  }
  return field;
}

}  // namespace conio
