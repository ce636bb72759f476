// Arbitrary bytes through the number field conversion. The first byte picks
// the target kind (its value mod 4) and the starting position (its value / 4,
// mod 4); the rest is the text. Every outcome must be a field within the
// text with a value the kind can hold, or "Overflow" or "Type mismatch"; and
// a Single target must get the double target's value rounded, or "Overflow"
// exactly where that rounding would pass the largest Single.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "conio/number/number_parse.h"
#include "tests/support/raised.h"

namespace {

using conio::NumberKind;

constexpr conio::CodeAddress AT{0x0001};
constexpr NumberKind KINDS[] = {NumberKind::kSingle, NumberKind::kInt16, NumberKind::kInt32,
                                NumberKind::kDouble};
// From 2^128 - 2^103 on a value rounds beyond the largest Single.
constexpr double SINGLE_OVERFLOW = 0x1.fffffep127 + 0x1p103;

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Outcome {
  conio::NumberField field;
  std::optional<conio::RunErrorNumber> error = std::nullopt;
};

Outcome Convert(std::string_view text, std::size_t start, NumberKind kind) {
  Outcome outcome;
  const auto error = kavlorn_test::Raised(
      [&] { outcome.field = conio::ConvertNumberField(text, start, kind, AT); });
  if (error) {
    Require(error->number == conio::RunErrorNumber::kOverflow ||
            error->number == conio::RunErrorNumber::kTypeMismatch);
    Require(error->at.offset == AT.offset);
    outcome.error = error->number;
  }
  return outcome;
}

bool HoldsValue(NumberKind kind, double value) {
  switch (kind) {
    case NumberKind::kSingle:
      return static_cast<double>(static_cast<float>(value)) == value;
    case NumberKind::kInt16:
      return value == std::trunc(value) && value >= -32768 && value <= 32767;
    case NumberKind::kInt32:
      return value == std::trunc(value) && value >= -2147483648.0 && value <= 2147483647.0;
    case NumberKind::kDouble:
      break;
  }
  return true;
}

void CheckField(std::string_view text, std::size_t start, NumberKind kind,
                const conio::NumberField& field) {
  Require(field.next <= text.size());
  Require(field.next >= std::min(start, text.size()));
  if (field.terminator != conio::END_OF_TEXT) {
    Require(field.next >= 1);
    Require(static_cast<unsigned char>(text[field.next - 1]) == field.terminator);
  }
  Require(std::isfinite(field.value));
  Require(HoldsValue(kind, field.value));
}

// The Single target against the double target on the same text.
void CheckSingleAgainstDouble(const Outcome& single, const Outcome& wide) {
  if (wide.error) {
    Require(single.error == wide.error);
    return;
  }
  if (std::fabs(wide.field.value) >= SINGLE_OVERFLOW) {
    Require(single.error == conio::RunErrorNumber::kOverflow);
    return;
  }
  Require(!single.error);
  Require(single.field.value == static_cast<float>(wide.field.value));
  Require(single.field.terminator == wide.field.terminator);
  Require(single.field.next == wide.field.next);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const NumberKind kind = KINDS[data[0] % 4];
  const std::size_t start = data[0] / 4 % 4;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome outcome = Convert(text, start, kind);
  if (!outcome.error) CheckField(text, start, kind, outcome.field);
  if (kind == NumberKind::kSingle) {
    CheckSingleAgainstDouble(outcome, Convert(text, start, NumberKind::kDouble));
  }
  return 0;
}
