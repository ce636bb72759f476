#pragma once
// Cutting the bytes of a channel into the fields of numeric targets.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "conio/data/channel_bytes.h"
#include "conio/number/number_parse.h"
#include "conio/base/run_error.h"

namespace conio {

// What follows the CR that ends a field.
enum class AfterCr {
  kTakeLineFeed,   // a disk file or a character device: an LF goes with the CR
  kLeaveLineFeed,  // a named device: the next byte is left alone
};

// The text of one field, kept in place while it is short.
class FieldText {
 public:
  void Add(unsigned char byte) {
    if (length_ < SHORT_LENGTH) [[likely]] {
      short_[length_] = static_cast<char>(byte);
    } else {
      AddToLong(byte);
    }
    ++length_;
  }
  std::string_view view() const {
    return length_ <= SHORT_LENGTH ? std::string_view(short_.data(), length_) : long_;
  }

 private:
  static constexpr std::size_t SHORT_LENGTH = 48;
  void AddToLong(unsigned char byte);

  std::array<char, SHORT_LENGTH> short_;
  std::size_t length_ = 0;
  std::string long_;  // the whole text once it is longer than the short array
};

// The text of the next field for a numeric target, with the separators
// after it taken. Raises "Input past end of file" when the data ends before
// any byte of a field; nothing is taken from beyond the field's line end.
// A field has no length limit of its own: a number longer than 255
// characters is collected whole, and the conversion decides what counts.
FieldText TakeNumberField(ChannelBytes& bytes, AfterCr after_cr, CodeAddress at);

// The usual field, a plain decimal number that the buffer holds whole with
// the blank, comma or CR that ends it, scanned in place: true with the
// number, the field and its separators taken as TakeNumberField takes them.
// False, with nothing taken, for every other field.
bool TakePlainNumberField(ChannelBytes& bytes, AfterCr after_cr, DecimalText& number,
                          CodeAddress at);

}  // namespace conio
