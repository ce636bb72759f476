#include "conio/console/key_reader.h"

namespace conio {
namespace {

// The bytes of one escape sequence arrive together; an ESC that nothing
// follows within this time is the Esc key.
constexpr int SEQUENCE_REST_MS = 50;

}  // namespace

std::optional<Key> ReadKey(host::Console& console, KeyDecoder& decoder) {
  for (;;) {
    if (decoder.Pending() && !console.InputWaiting(SEQUENCE_REST_MS)) return decoder.Expire();
    const auto byte = console.ReadInputByte();
    if (!byte) return std::nullopt;
    if (const auto key = decoder.Feed(*byte)) return key;
  }
}

}  // namespace conio
