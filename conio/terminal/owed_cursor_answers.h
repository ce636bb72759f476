#pragma once
// The answers the terminal still owes to the cursor queries sent to it,
// picked out of everything it sends; the other bytes are keys the user
// typed, kept in order. A terminal answers the queries in the order they
// went out.
//
// Over a slow link an answer can come late, long after the keys typed
// behind the query, and its bytes can come in pieces. So once an answer has
// begun it is awaited to its end. A start that nothing continues for
// ANSWER_REST_MS, or that a byte breaks off which goes on no key's sequence
// (a letter such as n, a control code), was cut short on the way and is
// dropped, so that it cannot swallow the next key; a lone ESC that rests is
// the Esc key, and a start that a key's bytes go on is that key. An answer
// is owed for ANSWER_OWED_MS after its query: a terminal that has not
// answered by then answers no query, and its bytes are keys again.
//
// Time is the caller's steady clock in milliseconds; nothing here waits.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "conio/host/host.h"
#include "conio/terminal/cursor_report.h"

namespace conio::host {

// The pieces of one answer come this close together, even over a link that
// delays each of them by a second.
inline constexpr long ANSWER_REST_MS = 500;
// No link in use is slower than this from the query to its answer (a round
// trip of 2.2 s, 1.1 s each way, is taken in time); a terminal that never
// answers costs the end at most this long after the start.
inline constexpr long ANSWER_OWED_MS = 3000;

class OwedCursorAnswers {
 public:
  // A query went out at now; gives its number, to ask for its answer.
  int Ask(long now);
  // Bytes the terminal sent, read at now.
  void Feed(std::string_view bytes, long now);
  // Nothing more came up to now: a start of an answer that has rested too
  // long is decided, and answers owed too long are given up. Tells whether
  // an answer is still owed.
  bool Settle(long now);

  // Whether the last bytes may be the start of an answer, so that the next
  // ones decide: the caller waits for them up to HoldLeftMs, then settles.
  bool Holding() const { return scanner_.Holding(); }
  long HoldLeftMs(long now) const { return last_byte_ + ANSWER_REST_MS - now; }
  // How long an answer may still be awaited.
  long OwedLeftMs(long now) const;
  // Whether the query's answer came, was cut short or was given up.
  bool Settled(int ask) const { return settled_ >= ask; }
  // The query's answer, when it came whole; answers to earlier queries are
  // forgotten with it.
  std::optional<Position> TakeAnswer(int ask);
  // The keys typed so far, in order, none of an answer.
  std::string TakeKeys() { return std::exchange(keys_, {}); }

 private:
  bool Owed() const { return settled_ < asked_; }
  void FeedByte(unsigned char byte);
  // A byte while nothing is held: the start of the next answer owed, or a
  // key.
  void FeedAfresh(unsigned char byte);
  void Answered(std::optional<Position> answer);

  int asked_ = 0;
  int settled_ = 0;      // the queries whose answers are settled, oldest first
  long owed_until_ = 0;  // when the last query's answer is given up
  long last_byte_ = 0;   // when the last byte came
  CursorReportScanner scanner_;
  // The latest answers that came whole, by the number of their query; a few
  // are enough for one caller waiting on one query at a time.
  std::deque<std::pair<int, Position>> answers_;
  std::string keys_;
};

}  // namespace conio::host
