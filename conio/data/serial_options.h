#pragma once
// Parses the options that follow a serial port's colon.

#include <optional>
#include <string_view>

#include "conio/host/host.h"

namespace conio {

// "speed,parity,data bits,stop bits", each of them optional and the later
// ones optional as a group: "", "9600", "9600,E", ",,7", "1200,N,8,1".
// Speed: decimal digits, not 0; parity: one of N, E, O, S, M in either
// case; data bits: 5 to 8; stop bits: 1 or 2. No blanks and no further
// field. Nothing when the text breaks these rules.
std::optional<host::SerialOptions> ParseSerialOptions(std::string_view text);

}  // namespace conio
