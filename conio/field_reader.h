#pragma once
// Cutting the bytes of a channel into the fields of numeric targets.

#include <string>

#include "conio/channel_bytes.h"
#include "conio/run_error.h"

namespace conio {

// What follows the CR that ends a field.
enum class AfterCr {
  kTakeLineFeed,   // a disk file or a character device: an LF goes with the CR
  kLeaveLineFeed,  // a named device: the next byte is left alone
};

// The text of the next field for a numeric target, with the separators
// after it taken. Raises "Input past end of file" when the data ends before
// any byte of a field; nothing is taken from beyond the field's line end.
// A field has no length limit of its own: a number longer than 255
// characters is collected whole, and the conversion decides what counts.
std::string TakeNumberField(ChannelBytes& bytes, AfterCr after_cr, CodeAddress at);

}  // namespace conio
