#pragma once
// One whole key from the terminal: a byte, or every byte of an escape
// sequence, with a lone ESC told from the start of a sequence by time.

#include <optional>

#include "conio/console/keys.h"
#include "conio/host/host.h"

namespace conio {

// The next key, or nothing when the terminal has gone. Bytes after the key
// stay unread, except those of a broken character, which the decoder keeps
// for the next key.
std::optional<Key> ReadKey(host::Console& console, KeyDecoder& decoder);
// A further key is there to be read without waiting.
bool KeyWaiting(host::Console& console, const KeyDecoder& decoder);

}  // namespace conio
