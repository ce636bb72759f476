#include "conio/console/key_reader.h"

namespace conio {
namespace {

// The bytes of one escape sequence arrive together; an ESC that nothing
// follows within this time is the Esc key.
constexpr int SEQUENCE_REST_MS = 50;

}  // namespace

std::optional<Key> ReadKey(host::Console& console, KeyDecoder& decoder) {
  for (;;) {
    if (decoder.HasGivenBack()) {
      if (const auto key = decoder.FeedGivenBack()) return key;
      continue;
    }
    if (decoder.Pending() && !console.InputWaiting(SEQUENCE_REST_MS)) return decoder.Expire();
    const auto byte = console.ReadInputByte();
    if (!byte) return std::nullopt;
    if (const auto key = decoder.Feed(*byte)) return key;
  }
}

bool KeyWaiting(host::Console& console, const KeyDecoder& decoder) {
  return decoder.HasGivenBack() || console.InputWaiting(0);
}

}  // namespace conio
