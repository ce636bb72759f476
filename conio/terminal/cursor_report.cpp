/*
 * A state machine takes the terminal's input one byte at a time and sorts it into a cursor
 * position and typed keys. Bytes that fit the expected sequence are held; when it breaks off, the
 * held bytes join the typed ones, so none is lost or reordered. Once an answer is complete the
 * state stays done, and later bytes go straight to the typed ones.
 */
#include "conio/terminal/cursor_report.h"

#include <algorithm>
#include <utility>

namespace conio::host {
namespace {

constexpr unsigned char ESC = 0x1B;
// Larger numbers than any screen has are cut here, so they cannot overflow.
constexpr int NUMBER_MAX = 9999;

bool IsDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

void AddDigit(int& number, unsigned char digit) {
  // At most 9999 * 10 + 9 is formed before the cut, which fits an int.
  number = std::min(number * 10 + (digit - '0'), NUMBER_MAX);
}

}  // namespace

// Digits of one number of the answer, then the byte that ends it.
bool CursorReportScanner::TakeNumber(unsigned char byte, int& number, unsigned char end,
                                     State in_number, State after) {
  // The end byte counts only after at least one digit: "ESC [ ;" breaks off here, while "ESC [ 5
  // ;" goes on.
  if (byte == end && state_ == in_number) {
    state_ = after;
    return true;
  }
  if (!IsDigit(byte)) return false;
  AddDigit(number, byte);
  state_ = in_number;
  return true;
}

bool CursorReportScanner::Continues(unsigned char byte) {
  bool continues = false;
  switch (state_) {
    case State::kIdle:
      continues = byte == ESC;
      if (continues) state_ = State::kEscape;
      break;
    case State::kEscape:
      continues = byte == '[';
      if (continues) state_ = State::kBracket;
      break;
    case State::kBracket:
    case State::kRow:
      continues = TakeNumber(byte, answer_.row, ';', State::kRow, State::kSemicolon);
      break;
    case State::kSemicolon:
    case State::kColumn:
      continues = TakeNumber(byte, answer_.column, 'R', State::kColumn, State::kDone);
      break;
    case State::kDone:
      break;
  }
  if (continues) held_ += static_cast<char>(byte);
  return continues;
}

std::optional<Position> CursorReportScanner::Feed(unsigned char byte) {
  if (state_ == State::kDone) {
    typed_ += static_cast<char>(byte);
    return std::nullopt;
  }
  if (Continues(byte)) {
    if (state_ != State::kDone) return std::nullopt;
    held_.clear();
    return answer_;
  }
  const bool was_idle = state_ == State::kIdle;
  // The held bytes came before this one, so they are typed first. After ESC ESC the first is typed
  // and the second is held as a new start.
  typed_ += held_;
  held_.clear();
  state_ = State::kIdle;
  answer_ = {0, 0};
  // A byte that broke off a started answer may start the answer itself.
  if (was_idle || !Continues(byte)) typed_ += static_cast<char>(byte);
  return std::nullopt;
}

std::string CursorReportScanner::TakeTyped() {
  return std::exchange(typed_, {});
}

std::string CursorReportScanner::TakeHeld() {
  // After a complete answer the state must stay done, or a later byte could start a second one.
  if (state_ != State::kDone) {
    state_ = State::kIdle;
    answer_ = {0, 0};
  }
  return std::exchange(held_, {});
}

}  // namespace conio::host
