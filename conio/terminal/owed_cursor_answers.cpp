#include "conio/terminal/owed_cursor_answers.h"

#include <algorithm>

namespace conio::host {
namespace {

constexpr std::string_view LONE_ESCAPE = "\x1b";
// Enough for the queries one caller has out at a time.
constexpr std::size_t ANSWERS_KEPT = 4;

// Whether a key's sequence may go on with this byte after the start of an
// answer: its parameters and intermediates, and the final bytes that keys
// send (the cursor and function keys, ~ and its rxvt forms, CSI u, Sun's z).
bool GoesOnAKey(unsigned char byte) {
  constexpr std::string_view KEY_FINALS = "@$^~uz";
  return (byte >= 0x20 && byte <= 0x3F) || (byte >= 'A' && byte <= 'Z') ||
         KEY_FINALS.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

int OwedCursorAnswers::Ask(long now) {
  owed_until_ = now + ANSWER_OWED_MS;
  return ++asked_;
}

void OwedCursorAnswers::Answered(std::optional<Position> answer) {
  ++settled_;
  if (answer) answers_.emplace_back(settled_, *answer);
  if (answers_.size() > ANSWERS_KEPT) answers_.pop_front();
  // The next answer starts afresh; bytes behind this one are keys unless
  // another is owed.
  scanner_ = CursorReportScanner();
}

void OwedCursorAnswers::FeedAfresh(unsigned char byte) {
  if (!Owed()) {
    keys_ += static_cast<char>(byte);
    return;
  }
  scanner_.Feed(byte);
  keys_ += scanner_.TakeTyped();
}

void OwedCursorAnswers::FeedByte(unsigned char byte) {
  if (!Holding()) {
    FeedAfresh(byte);
    return;
  }
  const std::string held(scanner_.Held());
  const std::optional<Position> answer = scanner_.Feed(byte);
  if (answer) {
    Answered(answer);
    return;
  }
  const std::string typed = scanner_.TakeTyped();
  // A start broken off by a byte that goes on no key was an answer cut
  // short: the byte is the next key, and the start is dropped, so that it
  // cannot swallow that key.
  if (!typed.empty() && held != LONE_ESCAPE && !GoesOnAKey(byte)) {
    Answered(std::nullopt);
    FeedAfresh(byte);
    return;
  }
  keys_ += typed;
}

void OwedCursorAnswers::Feed(std::string_view bytes, long now) {
  if (!Holding()) Settle(now);
  last_byte_ = now;
  for (const char byte : bytes)
    FeedByte(static_cast<unsigned char>(byte));
}

bool OwedCursorAnswers::Settle(long now) {
  if (Holding() && HoldLeftMs(now) <= 0) {
    const std::string held = scanner_.TakeHeld();
    if (held == LONE_ESCAPE) {
      keys_ += held;
    } else {
      Answered(std::nullopt);  // cut short: no key sends a start and stops
    }
  }
  if (!Holding() && Owed() && OwedLeftMs(now) <= 0) {
    settled_ = asked_;
    scanner_ = CursorReportScanner();
  }
  return Owed();
}

long OwedCursorAnswers::OwedLeftMs(long now) const {
  return std::max(0L, owed_until_ - now);
}

std::optional<Position> OwedCursorAnswers::TakeAnswer(int ask) {
  std::optional<Position> answer;
  while (!answers_.empty() && answers_.front().first <= ask) {
    if (answers_.front().first == ask) answer = answers_.front().second;
    answers_.pop_front();
  }
  return answer;
}

}  // namespace conio::host
