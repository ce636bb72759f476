// The waits for the cursor's answers as a host runs them: the start's
// question, keys read while an answer is owed, the discard before a key
// wait, and the end, against a terminal whose bytes come at set times.

#include "conio/terminal/cursor_answer_waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using conio::host::ANSWER_OWED_MS;
using conio::host::CURSOR_ANSWER_MS;
using conio::host::CursorAnswerWaits;
using conio::host::Position;
using conio::host::TerminalInput;

// Bytes the terminal sends at a time after the query, which goes out at 0.
struct Step {
  long at;
  std::string bytes;
};

// A terminal that sends the steps, and then nothing, or has gone; its clock
// moves only by the waits.
class ScriptedTerminal final : public TerminalInput {
 public:
  ScriptedTerminal(std::vector<Step> steps, bool goes) : steps_(std::move(steps)), goes_(goes) {}

  bool Readable(int timeout_ms) override {
    const long until = timeout_ms < 0 ? LONG_MAX : now_ + timeout_ms;
    if (next_ == steps_.size()) {
      if (!goes_) now_ = until;
      return goes_;
    }
    if (steps_[next_].at > until) {
      now_ = until;
      return false;
    }
    now_ = std::max(now_, steps_[next_].at);
    return true;
  }
  std::string ReadWaiting() override {
    std::string bytes;
    for (; next_ < steps_.size() && steps_[next_].at <= now_; ++next_)
      bytes += steps_[next_].bytes;
    return bytes;
  }
  long NowMs() override { return now_; }

  // What no wait ever read: left for whatever reads the terminal next.
  std::string Unread() const {
    std::string bytes;
    for (std::size_t s = next_; s < steps_.size(); ++s)
      bytes += steps_[s].bytes;
    return bytes;
  }

 private:
  std::vector<Step> steps_;
  bool goes_;
  std::size_t next_ = 0;
  long now_ = 0;
};

struct StartCase {
  const char* what;
  std::vector<Step> steps;
  bool goes;  // the terminal goes after its last step
  std::optional<Position> answer;
  std::string keys;    // typed meanwhile, in order
  std::string unread;  // typed after the answer, for the program's next read
  long end_by;         // the end's wait is over by then
};

// The start asks, then the program ends at once: every byte of an answer is
// taken by then, and nothing of it is a key or is left unread.
TEST(CursorAnswerWaits, StartAndEnd) {
  const std::string ANSWER = "\x1b[4;1R";
  const StartCase cases[] = {
      {"an answer at once", {{10, ANSWER}}, false, Position{4, 1}, "", "", 10},
      {"keys typed before an answer that takes a long-haul round trip",
       {{300, "n\r"}, {1200, ANSWER}, {1300, "1"}},
       false,
       Position{4, 1},
       "n\r",
       "1",
       1200},
      {"an answer whose bytes come 120 ms apart",
       {{100, "\x1b"}, {220, "["}, {340, "4"}, {460, ";"}, {580, "1"}, {700, "R"}},
       false,
       Position{4, 1},
       "",
       "",
       700},
      {"an answer later than the start waits: awaited at the end and dropped",
       {{400, "n"}, {CURSOR_ANSWER_MS + 500, ANSWER}},
       false,
       std::nullopt,
       "n",
       "",
       CURSOR_ANSWER_MS + 500},
      {"an answer cut short right before a key: the key is that key",
       {{100, "\x1b[4;1"}, {300, "n"}},
       false,
       std::nullopt,
       "n",
       "",
       300},
      {"a terminal that never answers costs the end the time an answer is owed",
       {},
       false,
       std::nullopt,
       "",
       "",
       ANSWER_OWED_MS},
      {"a terminal that goes in the middle of an answer",
       {{100, "\x1b[4"}},
       true,
       std::nullopt,
       "",
       "",
       100},
  };
  for (const StartCase& c : cases) {
    ScriptedTerminal terminal(c.steps, c.goes);
    std::string typed;
    CursorAnswerWaits waits(terminal, typed);
    EXPECT_EQ(waits.AwaitAnswers(waits.Ask(1)).front(), c.answer) << c.what;
    waits.AwaitOwedAnswers();
    EXPECT_EQ(terminal.Unread(), c.unread) << c.what;
    EXPECT_EQ(typed, c.keys) << c.what;
    EXPECT_LE(terminal.NowMs(), c.end_by) << c.what;
    EXPECT_FALSE(waits.Owed()) << c.what;
  }
}

// After the start gave up waiting: a late answer read with the keys is no
// key, and a discard takes it rather than drop it.
TEST(CursorAnswerWaits, LateAnswerAmongKeys) {
  const long LATE = CURSOR_ANSWER_MS + 100;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool key_waiting;
    std::string keys;
  } const cases[] = {
      {"the answer alone", {{LATE, "\x1b[4;1R"}}, false, ""},
      {"a key behind the answer", {{LATE, "\x1b[4;1Rx"}}, true, "x"},
      {"a key before the answer", {{LATE, "x\x1b[4;1R"}}, true, "x"},
      {"the answer's rest after a pause", {{LATE, "\x1b[4"}, {LATE + 300, ";1Rx"}}, true, "x"},
  };
  for (const Case& c : cases) {
    ScriptedTerminal terminal(c.steps, false);
    std::string typed;
    CursorAnswerWaits waits(terminal, typed);
    EXPECT_EQ(waits.AwaitAnswers(waits.Ask(1)).front(), std::nullopt) << c.what;
    ASSERT_TRUE(waits.Owed()) << c.what;
    ASSERT_TRUE(terminal.Readable(-1)) << c.what;
    EXPECT_EQ(waits.KeyWaiting(), c.key_waiting) << c.what;
    EXPECT_EQ(typed, c.keys) << c.what;
    EXPECT_FALSE(waits.Owed()) << c.what;
    EXPECT_EQ(terminal.Unread(), "") << c.what;
  }
}

TEST(CursorAnswerWaits, DiscardTakesTheAnswerWaitingAmongKeys) {
  const long LATE = CURSOR_ANSWER_MS + 100;
  ScriptedTerminal terminal({{LATE, "ab\x1b[4;1Rc"}}, false);
  std::string typed;
  CursorAnswerWaits waits(terminal, typed);
  waits.AwaitAnswers(waits.Ask(1));
  ASSERT_TRUE(terminal.Readable(LATE));
  waits.TakeWaitingAnswers();
  EXPECT_EQ(typed, "abc");
  EXPECT_FALSE(waits.Owed());
  // So the end has nothing to await.
  const long before = terminal.NowMs();
  waits.AwaitOwedAnswers();
  EXPECT_EQ(terminal.NowMs(), before);
}

}  // namespace
