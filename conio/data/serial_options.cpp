/*
 * Cuts the text at its commas and lets each field's position decide which option it sets; an empty
 * field leaves that option at its initial value.
 */
#include "conio/data/serial_options.h"

#include <charconv>

#include "conio/base/ascii_case.h"

namespace conio {
namespace {

constexpr std::size_t FIELD_COUNT = 4;
constexpr std::string_view PARITIES = "NEOSM";

std::optional<unsigned> Decimal(std::string_view field) {
  unsigned value = 0;
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  // A number must fill the whole field: "96x" stops early, and a value too large for unsigned
  // gives an error.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool SetField(host::SerialOptions& options, std::size_t index, std::string_view field) {
  if (field.empty()) return true;
  if (index == 1) {
    const char parity = UpperLetter(field.front());
    if (field.size() != 1 || PARITIES.find(parity) == std::string_view::npos) return false;
    options.parity = parity;
    return true;
  }
  const auto value = Decimal(field);
  if (!value) return false;
  switch (index) {
    case 0:
      options.speed = *value;
      // The option is written before its range is checked, which is harmless because
      // ParseSerialOptions drops all the options on false.
      return *value > 0;
    case 2:
      options.data_bits = static_cast<int>(*value);
      return *value >= 5 && *value <= 8;
    default:
      options.stop_bits = static_cast<int>(*value);
      return *value == 1 || *value == 2;
  }
}

}  // namespace

std::optional<host::SerialOptions> ParseSerialOptions(std::string_view text) {
  host::SerialOptions options;
  for (std::size_t index = 0;; ++index) {
    const std::size_t comma = text.find(',');
    // The count is tested before SetField, whose default case would take a fifth field as stop
    // bits; so "1200,N,8,1," is refused although its fifth field is empty.
    if (index == FIELD_COUNT || !SetField(options, index, text.substr(0, comma))) {
      return std::nullopt;
    }
    if (comma == std::string_view::npos) return options;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace conio
