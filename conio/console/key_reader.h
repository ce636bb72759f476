#pragma once
// One whole key from the terminal: a byte, or every byte of an escape
// sequence, with a lone ESC told from the start of a sequence by time.

#include <optional>

#include "conio/console/keys.h"
#include "conio/host/host.h"

namespace conio {

// The next key, or nothing when the terminal has gone. Bytes after the key
// stay unread; the decoder carries nothing over once a key is complete.
std::optional<Key> ReadKey(host::Console& console, KeyDecoder& decoder);

}  // namespace conio
