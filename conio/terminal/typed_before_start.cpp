/*
 * Replaces bytes in place in its own copy, so the length stays the same.
 */
#include "conio/terminal/typed_before_start.h"

namespace conio::host {

std::string KeysTypedBeforeStart(std::string bytes, bool enter_was_mapped) {
  if (!enter_was_mapped) return bytes;
  for (char& byte : bytes) {
    if (byte == '\n') byte = '\r';
  }
  return bytes;
}

}  // namespace conio::host
