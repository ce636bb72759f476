#pragma once
// The waits that the answers a terminal owes to cursor queries need, the
// same for every host that reads a terminal's bytes: the host tells how to
// wait for its terminal and read it, and gets the keys typed, in order,
// none of an answer (OwedCursorAnswers says which bytes are which).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conio/host/host.h"
#include "conio/terminal/owed_cursor_answers.h"

namespace conio::host {

// A terminal answers the query at once, but over a long-haul link the
// answer takes the round trip, which is often half a second and can reach
// more than a second. One that stays silent this long at the start may
// never answer, and the display starts on the bottom row; an answer that
// comes later is still taken out of the keys.
inline constexpr long CURSOR_ANSWER_MS = 2000;

// The host's side: the terminal's bytes, and its steady clock.
class TerminalInput {
 public:
  virtual ~TerminalInput() = default;
  // Whether the terminal has sent bytes, or has gone, within timeout_ms.
  virtual bool Readable(int timeout_ms) = 0;
  // What the terminal has sent, once it was readable; nothing at its end.
  virtual std::string ReadWaiting() = 0;
  virtual long NowMs() = 0;
};

class CursorAnswerWaits {
 public:
  // The keys go to the end of typed.
  CursorAnswerWaits(TerminalInput& input, std::string& typed) : input_(input), typed_(typed) {}

  // Whether an answer is still owed, so that a byte read is no key before
  // Keep has seen it.
  bool Owed() { return answers_.Settle(input_.NowMs()); }
  // Bytes read from the terminal: an answer begun in them is awaited to its
  // end, or until it has rested so long that it was cut short.
  void Keep(std::string_view bytes);
  // Once the terminal is readable: whether a key is waiting (what it sent
  // is read when an answer is owed, and a late answer alone is no key), or
  // the terminal has gone, which the next read tells.
  bool KeyWaiting();
  // The numbers of this many queries that go out now, for AwaitAnswers.
  std::vector<int> Ask(int queries);
  // Awaits the answers to the queries up to CURSOR_ANSWER_MS; gives each,
  // in order, where it came whole.
  std::vector<std::optional<Position>> AwaitAnswers(const std::vector<int>& asks);
  // Answers owed among the bytes already waiting are taken, so that
  // dropping the keys drops none of an answer.
  void TakeWaitingAnswers();
  // At an end: every answer still owed is awaited as long as it is owed,
  // and taken, so that none of it reaches what reads the terminal next.
  void AwaitOwedAnswers();

 private:
  // What the terminal has sent, through Keep; false at its end.
  bool ReadWaiting();
  void AwaitAnswerInProgress();

  TerminalInput& input_;
  std::string& typed_;
  OwedCursorAnswers answers_;
};

}  // namespace conio::host
