#pragma once
// The field reader cuts the bytes of a channel into the fields of numeric
// targets.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "conio/base/run_error.h"
#include "conio/data/channel_bytes.h"
#include "conio/number/number_parse.h"

namespace conio {

// Whether the byte after the CR that ends a field is looked at.
enum class AfterCr {
  kTakeLineFeed,   // a disk file or a character device: an LF goes with the CR
  kLeaveLineFeed,  // a named device: the next byte is left alone
};

// What the conversion can see of one field's text, in a few hundred bytes
// whatever the field's length: the blanks before the number are passed
// over, and of the rest no more is kept than an "&" and the characters the
// conversion examines after it. The bytes past those would read as the end
// of the text, which is where the kept text ends.
class FieldText {
 public:
  // Adds the field's next bytes, in order.
  void Add(std::span<const unsigned char> bytes) {
    if (length_ == 0) bytes = WithoutLeadingBlanks(bytes);
    const std::size_t count = std::min(bytes.size(), KEPT_MAX - length_);
    std::copy_n(bytes.data(), count, text_.data() + length_);
    length_ += count;
  }
  std::string_view view() const { return {text_.data(), length_}; }

 private:
  static constexpr std::size_t KEPT_MAX = 1 + EXAMINED_MAX;
  static std::span<const unsigned char> WithoutLeadingBlanks(std::span<const unsigned char> bytes);

  std::array<char, KEPT_MAX> text_;
  std::size_t length_ = 0;
};

// Takes the text of the next field for a numeric target, and the separators
// after it. Raises "Input past end of file" when the data ends before
// any byte of a field; nothing is taken from beyond the field's line end.
// A field has no length limit of its own: it is taken to its end, however
// long, and converts as its whole text would.
FieldText TakeNumberField(ChannelBytes& bytes, AfterCr after_cr, CodeAddress at);

// Takes the usual field, a plain decimal number that the buffer holds whole
// with the blank, comma or CR that ends it, by scanning it in place. It
// returns true with the number, the field and its separators taken as
// TakeNumberField takes them; for every other field it returns false and
// takes no more than the blanks before it that the buffer holds.
bool TakePlainNumberField(ChannelBytes& bytes, AfterCr after_cr, DecimalText& number,
                          CodeAddress at);

}  // namespace conio
