#pragma once
// ChannelBytes gives the bytes of one open channel. Its buffer is filled
// one host read at a time; a disk file's data end at its first Ctrl-Z; the
// byte just taken can be put back; and once the data have ended, they stay
// ended.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "conio/base/run_error.h"
#include "conio/host/host.h"

namespace conio {

inline constexpr int END_OF_DATA = -1;
inline constexpr std::size_t DISK_BLOCK = 512;

// Looks at the keys typed on the terminal while a device is read; it may
// end the program (the break), else the read goes on.
using KeysTyped = std::function<void()>;

class ChannelBytes {
 public:
  enum class Medium {
    kDisk,    // read in 512-byte blocks; the first Ctrl-Z ends the data
    kDevice,  // read one byte per request; Ctrl-Z is an ordinary byte
  };
  ChannelBytes(host::Files& files, int handle, Medium medium, const KeysTyped& keys_typed);

  // The next byte, or END_OF_DATA. Once the end has been met it is met
  // again without asking the host, even if the file grows. The common case,
  // a byte waiting in the buffer, is decided here without a call.
  int Take(CodeAddress at) {
    if (position_ < count_) {
      const unsigned char byte = buffer_[position_];
      if (byte != CTRL_Z || medium_ == Medium::kDevice) {
        ++position_;
        return byte;
      }
    }
    return TakeSlowly(at);
  }
  // Steps back over the byte just taken, which the next Take gives again.
  void PutBack() { --position_; }
  // The bytes in the buffer that the next Takes give, for a caller that
  // takes a run of them at once with Skip. A Ctrl-Z among them may end the
  // data: it is left to Take.
  std::span<const unsigned char> Waiting() const {
    return {buffer_.data() + position_, count_ - position_};
  }
  void Skip(std::size_t count) { position_ += count; }
  // Takes the blanks waiting in the buffer at once. The byte after the
  // filled part of the buffer is never a blank, so the scan needs no bound.
  // The scan runs on a local pointer, which stays in a register: three
  // instructions a blank (callgrind), against five through position_.
  void SkipWaitingBlanks() {
    const unsigned char* const start = buffer_.data();
    const unsigned char* blank = start + position_;
    while (*blank == BLANK)
      ++blank;
    position_ = static_cast<std::size_t>(blank - start);
  }

  int handle() const { return handle_; }

 private:
  static constexpr unsigned char CTRL_Z = 0x1A;
  static constexpr unsigned char BLANK = 0x20;

  int TakeSlowly(CodeAddress at);
  bool Refill(CodeAddress at);

  host::Files& files_;
  const KeysTyped& keys_typed_;
  int handle_;
  Medium medium_;
  // 512 bytes for a disk, 1 for a device, and one more that stays 0 after
  // the bytes filled, where a scan of the buffer stops.
  std::vector<unsigned char> buffer_;
  std::size_t count_ = 0;     // bytes of the buffer filled
  std::size_t position_ = 0;  // the next byte to take
  bool more_data_ = true;     // cleared at the end of the data, never set again
};

}  // namespace conio
