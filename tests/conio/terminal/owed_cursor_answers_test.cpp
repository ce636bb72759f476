// The answers a terminal owes to cursor queries, taken out of its bytes as a
// slow link hands them over: late, in pieces, cut short, among keys.

#include "conio/terminal/owed_cursor_answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using conio::host::ANSWER_OWED_MS;
using conio::host::ANSWER_REST_MS;
using conio::host::OwedCursorAnswers;
using conio::host::Position;

// What the terminal sent at a time after the query at 0, or, with no bytes,
// a wait that ended there with nothing.
struct Step {
  long at;
  std::string bytes;
};

struct Case {
  const char* what;
  int queries;  // all sent at 0
  std::vector<Step> steps;
  std::string keys;
  std::vector<std::optional<Position>> answers;  // one per query
  bool owed_after;                               // an answer is owed after the last step
};

// Feeds the steps as the host does: a wait that ends settles, and after bytes
// that may start an answer the host waits for the rest before it goes on.
void Play(const Case& c) {
  OwedCursorAnswers owed;
  std::vector<int> asks;
  for (int q = 0; q < c.queries; ++q)
    asks.push_back(owed.Ask(0));
  bool owed_now = true;
  for (const Step& step : c.steps) {
    if (!step.bytes.empty()) owed.Feed(step.bytes, step.at);
    owed_now = owed.Settle(step.at);
  }
  EXPECT_EQ(owed.TakeKeys(), c.keys) << c.what;
  for (int q = 0; q < c.queries; ++q) {
    if (c.answers[q]) {
      EXPECT_TRUE(owed.Settled(asks[q])) << c.what;
    }
    EXPECT_EQ(owed.TakeAnswer(asks[q]), c.answers[q]) << c.what << ", query " << q + 1;
  }
  EXPECT_EQ(owed_now, c.owed_after) << c.what;
}

const long REST = ANSWER_REST_MS;
const long OWED = ANSWER_OWED_MS;

TEST(OwedCursorAnswers, AnswersOverASlowLink) {
  const Case cases[] = {
      {"keys typed before a late answer stay keys, in order",
       1,
       {{100, "n\r"}, {700, "1"}, {1200, "\x1b[4;1R"}, {1300, "\r3"}},
       "n\r1\r3",
       {Position{4, 1}},
       false},
      {"an answer whose bytes come 120 ms apart is one answer",
       1,
       {{100, "\x1b"},
        {220, "["},
        {340, "4"},
        {460, ";"},
        {580, "1"},
        {699, ""},
        {700, "R"},
        {800, "x"}},
       "x",
       {Position{4, 1}},
       false},
      {"an answer cut short is dropped and the next key is a key",
       1,
       {{100, "\x1b[1;5"}, {100 + REST, ""}, {100 + REST + 10, "n"}},
       "n",
       {std::nullopt},
       false},
      {"answers cut short with keys right behind them: they are keys",
       2,
       {{100, "\x1b[1;5n\r"}, {200, "\x1b[1;5\r"}},
       "n\r\r",
       {std::nullopt, std::nullopt},
       false},
      {"a start of an answer that a key's bytes go on is that key",
       1,
       {{100, "\x1b[27;5;13~\x1b[3~\x1b[1;5D"}},
       "\x1b[27;5;13~\x1b[3~\x1b[1;5D",
       {std::nullopt},
       true},
      {"a start that has not rested long enough still goes on",
       1,
       {{100, "\x1b[1;5"}, {100 + REST - 1, ""}, {100 + REST - 1, "R"}},
       "",
       {Position{1, 5}},
       false},
      {"a lone Esc that rests is the Esc key, and the answer is still owed",
       1,
       {{100, "\x1b"}, {100 + REST, ""}},
       "\x1b",
       {std::nullopt},
       true},
      {"Esc, then the answer right behind it",
       1,
       {{100, "\x1b\x1b[3;4R"}},
       "\x1b",
       {Position{3, 4}},
       false},
      {"keys of the answer's form that break off are keys",
       1,
       {{100, "\x1b[A\x1b[1;5D"}, {300, "\x1b[2;2R"}},
       "\x1b[A\x1b[1;5D",
       {Position{2, 2}},
       false},
      {"an answer later than the start's wait is still taken out of the keys",
       1,
       {{OWED - 900, ""}, {OWED - 800, "x"}, {OWED - 200, "\x1b[2;3R"}, {OWED - 100, "y"}},
       "xy",
       {Position{2, 3}},
       false},
      {"an answer owed too long is given up, and its form is a key again",
       1,
       {{OWED, ""}, {OWED + 100, "\x1b[1;5R"}},
       "\x1b[1;5R",
       {std::nullopt},
       false},
      {"after the answer the same bytes are a key",
       1,
       {{100, "\x1b[1;5R\x1b[1;5R"}},
       "\x1b[1;5R",
       {Position{1, 5}},
       false},
      {"two queries, answered in order among keys",
       2,
       {{100, "a\x1b[4;1Rb"}, {200, "\x1b[4;"}, {300, "3Rc"}},
       "abc",
       {Position{4, 1}, Position{4, 3}},
       false},
      {"the first of two answers cut short, the second whole",
       2,
       {{100, "\x1b[4"}, {100 + REST, ""}, {700, "\x1b[4;3R"}},
       "",
       {std::nullopt, Position{4, 3}},
       false},
  };
  for (const Case& c : cases)
    Play(c);
}

// The host waits for the rest of a held start as long as HoldLeftMs says,
// and for an owed answer as long as OwedLeftMs says.
TEST(OwedCursorAnswers, TellsHowLongToWait) {
  OwedCursorAnswers owed;
  const int ask = owed.Ask(1000);
  EXPECT_EQ(owed.OwedLeftMs(1000), OWED);
  owed.Feed("\x1b[1", 1200);
  EXPECT_TRUE(owed.Holding());
  EXPECT_EQ(owed.HoldLeftMs(1300), REST - 100);
  owed.Feed(";1", 1400);
  EXPECT_EQ(owed.HoldLeftMs(1400), REST);
  owed.Feed("R", 1500);
  EXPECT_FALSE(owed.Holding());
  EXPECT_TRUE(owed.Settled(ask));
  EXPECT_FALSE(owed.Settle(1500));
  EXPECT_EQ(owed.TakeAnswer(ask), (Position{1, 1}));
}

// With nothing owed every byte is a key at once, Esc included.
TEST(OwedCursorAnswers, NothingAskedEverythingIsKeys) {
  OwedCursorAnswers owed;
  owed.Feed("\x1b", 0);
  EXPECT_FALSE(owed.Holding());
  owed.Feed("[1;5R", 0);
  EXPECT_EQ(owed.TakeKeys(), "\x1b[1;5R");
  EXPECT_FALSE(owed.Settle(0));
}

}  // namespace
