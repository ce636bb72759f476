#include "conio/data/channel_bytes.h"

namespace conio {

ChannelBytes::ChannelBytes(host::Files& files, int handle, Medium medium,
                           const KeysTyped& keys_typed)
    : files_(files),
      keys_typed_(keys_typed),
      handle_(handle),
      medium_(medium),
      buffer_((medium == Medium::kDisk ? DISK_BLOCK : 1) + 1) {}

// Makes one host read and returns false when it delivered nothing. A device
// read that gave way to keys typed on the terminal is made again once they
// are looked at.
bool ChannelBytes::Refill(CodeAddress at) {
  const std::span<unsigned char> block = std::span(buffer_).first(buffer_.size() - 1);
  auto transfer = files_.Read(handle_, block);
  while (transfer.keys_typed) {
    keys_typed_();
    transfer = files_.Read(handle_, block);
  }
  if (transfer.error) RaiseRunError(*transfer.error, at);
  count_ = transfer.count;
  position_ = 0;
  buffer_[count_] = 0;
  return count_ > 0;
}

// Take comes here when the buffer is used up, when its next byte is a
// Ctrl-Z, or when the end has been met (the buffer then reads as used up).
int ChannelBytes::TakeSlowly(CodeAddress at) {
  if (!more_data_) return END_OF_DATA;
  if (position_ == count_ && !Refill(at)) {
    more_data_ = false;
    return END_OF_DATA;
  }
  const unsigned char byte = buffer_[position_++];
  if (byte == CTRL_Z && medium_ == Medium::kDisk) {
    // Nothing from the first Ctrl-Z of a disk file on is data.
    --position_;
    more_data_ = false;
    return END_OF_DATA;
  }
  return byte;
}

}  // namespace conio
