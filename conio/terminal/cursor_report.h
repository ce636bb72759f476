#pragma once
// The terminal's answer to the cursor query CSI 6 n, "ESC [ row ; column R",
// picked out of the bytes that arrive while it is awaited. The other bytes
// are keys the user typed meanwhile; they are kept, in order, for the
// program to read.

#include <optional>
#include <string>
#include <string_view>

#include "conio/host/host.h"

namespace conio::host {

class CursorReportScanner {
 public:
  // The cursor, when this byte completes the answer. Bytes after the answer
  // are typed keys whatever they look like.
  std::optional<Position> Feed(unsigned char byte);
  // The typed keys so far, without a start of the answer still held.
  std::string TakeTyped();
  // Whether the last bytes may be the start of the answer, so that the next
  // ones decide.
  bool Holding() const { return !held_.empty(); }
  std::string_view Held() const { return held_; }
  // The start of an answer that did not go on: keys after all. The next
  // byte may start the answer again.
  std::string TakeHeld();
  bool Answered() const { return state_ == State::kDone; }

 private:
  enum class State { kIdle, kEscape, kBracket, kRow, kSemicolon, kColumn, kDone };

  // Whether the byte continues the answer; it is held if so.
  bool Continues(unsigned char byte);
  bool TakeNumber(unsigned char byte, int& number, unsigned char end, State in_number, State after);

  State state_ = State::kIdle;
  Position answer_{0, 0};
  std::string held_;  // what may be the start of the answer
  std::string typed_;
};

}  // namespace conio::host
