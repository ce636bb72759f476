/*
 * Produces number text from the bit pattern of a Single by integer and string work alone.
 * ExactNumberText settles the special patterns first, then has ExactDecimalOf write out the full
 * decimal expansion with BigNat, rounds that digit string to seven digits and passes them with the
 * place of the decimal point to Body, which picks fixed or exponent form. BigNat works in a fixed
 * array whose limbs above size_ stay zero, and Add depends on that.
 */
#include "tests/support/exact_number_text.h"

#include <cstdlib>

namespace kavlorn_test {

BigNat::BigNat(std::uint64_t value) {
  limbs_[0] = static_cast<std::uint32_t>(value);
  limbs_[1] = static_cast<std::uint32_t>(value >> 32);
  size_ = 2;
  Trim();
}

BigNat BigNat::Power(std::uint32_t base, int exponent) {
  // Factors are gathered while they fit in one limb, to multiply less often.
  BigNat result(1);
  std::uint64_t factor = 1;
  for (int i = 0; i < exponent; ++i) {
    // With base 5, factor grows to 5^13 = 1220703125 and is flushed before 5^14, which needs more
    // than 32 bits.
    if (factor * base > 0xFFFFFFFFu) {
      result.MultiplySmall(static_cast<std::uint32_t>(factor));
      factor = 1;
    }
    factor *= base;
  }
  return result.MultiplySmall(static_cast<std::uint32_t>(factor));
}

BigNat& BigNat::MultiplySmall(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (int i = 0; i < size_; ++i) {
    const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
    limbs_[i] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) {
    if (size_ == LIMBS) std::abort();
    limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }
  Trim();
  return *this;
}

BigNat& BigNat::ShiftLeft(int bits) {
  for (; bits >= 32; bits -= 32) {
    if (size_ == 0) return *this;
    if (size_ == LIMBS) std::abort();
    // Limbs move from the top down, so each is copied before it is overwritten.
    for (int i = size_; i > 0; --i)
      limbs_[i] = limbs_[i - 1];
    limbs_[0] = 0;
    ++size_;
  }
  return bits == 0 ? *this : MultiplySmall(std::uint32_t{1} << bits);
}

BigNat& BigNat::Add(const BigNat& other) {
  const int size = size_ > other.size_ ? size_ : other.size_;
  std::uint64_t carry = 0;
  for (int i = 0; i < size; ++i) {
    const std::uint64_t sum = std::uint64_t{limbs_[i]} + other.limbs_[i] + carry;
    limbs_[i] = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
  }
  size_ = size;
  if (carry != 0) {
    if (size_ == LIMBS) std::abort();
    limbs_[size_++] = 1;
  }
  return *this;
}

BigNat& BigNat::Multiply(const BigNat& other) {
  // The sum is built apart from *this, so a number can be multiplied by itself.
  BigNat product;
  for (int i = 0; i < size_; ++i) {
    BigNat part = other;
    part.MultiplySmall(limbs_[i]);
    part.ShiftLeft(32 * i);
    product.Add(part);
  }
  return *this = product;
}

std::uint32_t BigNat::DivideSmall(std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (int i = size_ - 1; i >= 0; --i) {
    // The remainder is below the divisor, so each partial quotient fits in one limb.
    const std::uint64_t part = (remainder << 32) | limbs_[i];
    limbs_[i] = static_cast<std::uint32_t>(part / divisor);
    remainder = part % divisor;
  }
  Trim();
  return static_cast<std::uint32_t>(remainder);
}

void BigNat::Trim() {
  while (size_ > 0 && limbs_[size_ - 1] == 0)
    --size_;
}

std::string BigNat::Decimal() const {
  // Nine digits at a time, lowest group first, then reversed.
  std::string reversed;
  BigNat rest = *this;
  // The body runs once even for zero, whose nine zeros are then cut to one.
  do {
    std::uint32_t group = rest.DivideSmall(1000000000);
    for (int i = 0; i < 9; ++i) {
      reversed.push_back(static_cast<char>('0' + group % 10));
      group /= 10;
    }
  } while (rest.size_ > 0);
  while (reversed.size() > 1 && reversed.back() == '0')
    reversed.pop_back();
  return std::string(reversed.rbegin(), reversed.rend());
}

std::strong_ordering operator<=>(const BigNat& left, const BigNat& right) {
  if (left.size_ != right.size_) return left.size_ <=> right.size_;
  for (int i = left.size_ - 1; i >= 0; --i) {
    if (left.limbs_[i] != right.limbs_[i]) return left.limbs_[i] <=> right.limbs_[i];
  }
  return std::strong_ordering::equal;
}

ExactDecimal ExactDecimalOf(std::uint32_t bits) {
  const std::uint32_t field = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  // |v| = significand * 2^exponent2.
  const std::uint32_t significand = field == 0 ? fraction : (fraction | 0x800000);
  // 150 is the bias 127 plus the 23 fraction bits. 1.5 has field 127 and significand 12582912, so
  // exponent2 is -23, and 12582912 * 5^23 gives 15 and 22 zeros with exponent10 -23.
  const int exponent2 = field == 0 ? -149 : static_cast<int>(field) - 150;
  if (exponent2 >= 0) return {BigNat(significand).ShiftLeft(exponent2).Decimal(), 0};
  // m * 2^-n = m * 5^n / 10^n.
  BigNat scaled = BigNat::Power(5, -exponent2);
  return {scaled.MultiplySmall(significand).Decimal(), exponent2};
}

namespace {

// Lays out significant digits (no trailing zero) whose decimal point stands
// point places from their left end.
std::string Body(const std::string& digits, int point) {
  const int length = static_cast<int>(digits.size());
  const int scale = point - length;
  std::string body;
  // Fixed form holds while at most seven places are needed on either side of the point: 1234567 at
  // point 0 gives .1234567, at point -1 it gives 1.234567E-02, and 1 at point 8 gives 1E+07.
  if (scale >= -7 && point <= 7) {
    if (point <= 0) {
      body.append(".").append(-point, '0').append(digits);
    } else if (point < length) {
      body.append(digits, 0, point).append(".").append(digits, point);
    } else {
      body.append(digits).append(point - length, '0');
    }
    return body;
  }
  body.append(digits, 0, 1);
  if (length > 1) body.append(".").append(digits, 1);
  const int exponent = point - 1;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  body += exponent < 0 ? "E-" : "E+";
  // Two digits are enough, as a Single's decimal exponent runs from -45 to 38.
  body.push_back(static_cast<char>('0' + magnitude / 10));
  body.push_back(static_cast<char>('0' + magnitude % 10));
  return body;
}

}  // namespace

std::string ExactNumberText(std::uint32_t bits) {
  const bool negative = (bits >> 31) != 0;
  const std::string sign = negative ? "-" : " ";
  const std::uint32_t field = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field == 0xFF) {
    // The stored digit texts, laid out with the point after the first character.
    std::string text = "1#NAN";
    if (fraction == 0) text = "1#INF";
    if (negative && fraction == 0x400000) text = "1#IND";
    return sign + Body(text, 1);
  }
  // Both zeros print with a space, so the sign of -0 is dropped.
  if (field == 0 && fraction == 0) return " 0";

  const ExactDecimal exact = ExactDecimalOf(bits);
  // |v| = 0.d1 d2 d3 ... * 10^point.
  int point = static_cast<int>(exact.digits.size()) + exact.exponent10;
  const std::string first_eight = (exact.digits + "00000000").substr(0, 8);
  std::string digits = first_eight.substr(0, 7);
  // The eighth digit alone decides, so an exact tie goes away from zero. 9999999 followed by 6
  // carries through every digit and becomes 1000000 with the point one place further right.
  if (first_eight[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[i] == '9')
      digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits = "1000000";
      ++point;
    }
  }
  // Body needs the trailing zeros gone; the loop stops at the first digit at the latest, which is
  // nonzero.
  while (digits.back() == '0')
    digits.pop_back();
  return sign + Body(digits, point);
}

}  // namespace kavlorn_test
