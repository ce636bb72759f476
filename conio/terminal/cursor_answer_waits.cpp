/*
 * Bytes read here go through Keep into answers_, which parts cursor answers from keys, and the
 * keys are appended to typed_. The waits are bounded by the host's clock and stop early when a
 * read comes back empty, the sign that the terminal has gone.
 */
#include "conio/terminal/cursor_answer_waits.h"

namespace conio::host {

void CursorAnswerWaits::Keep(std::string_view bytes) {
  answers_.Feed(bytes, input_.NowMs());
  // Must come before TakeKeys, so that an answer split across reads is whole or given up first.
  AwaitAnswerInProgress();
  typed_ += answers_.TakeKeys();
}

void CursorAnswerWaits::AwaitAnswerInProgress() {
  while (answers_.Holding()) {
    const long left = answers_.HoldLeftMs(input_.NowMs());
    if (left <= 0 || !input_.Readable(static_cast<int>(left))) {
      answers_.Settle(input_.NowMs());
      continue;
    }
    const std::string more = input_.ReadWaiting();
    if (more.empty()) {
      // A terminal that has gone sends no rest.
      answers_.Settle(input_.NowMs() + ANSWER_REST_MS);
    } else {
      answers_.Feed(more, input_.NowMs());
    }
  }
}

bool CursorAnswerWaits::ReadWaiting() {
  const std::string bytes = input_.ReadWaiting();
  if (bytes.empty()) return false;
  Keep(bytes);
  return true;
}

bool CursorAnswerWaits::KeyWaiting() {
  // The order matters: with nothing owed, no byte is consumed here.
  return !Owed() || !ReadWaiting() || !typed_.empty();
}

std::vector<int> CursorAnswerWaits::Ask(int queries) {
  std::vector<int> asks;
  asks.reserve(static_cast<std::size_t>(queries));
  for (int q = 0; q < queries; ++q)
    asks.push_back(answers_.Ask(input_.NowMs()));
  return asks;
}

std::vector<std::optional<Position>> CursorAnswerWaits::AwaitAnswers(const std::vector<int>& asks) {
  // One deadline serves all the queries: after 1500 ms spent on the first, 500 ms remain.
  const long deadline = input_.NowMs() + CURSOR_ANSWER_MS;
  while (!asks.empty() && !answers_.Settled(asks.back())) {
    const long left = deadline - input_.NowMs();
    if (left <= 0 || !input_.Readable(static_cast<int>(left)) || !ReadWaiting()) break;
  }
  std::vector<std::optional<Position>> answers;
  answers.reserve(asks.size());
  for (const int ask : asks)
    answers.push_back(answers_.TakeAnswer(ask));
  return answers;
}

void CursorAnswerWaits::TakeWaitingAnswers() {
  while (Owed() && input_.Readable(0) && ReadWaiting()) {
  }
}

void CursorAnswerWaits::AwaitOwedAnswers() {
  while (Owed()) {
    // A timeout does not leave the loop; Owed checks the clock again and ends it.
    if (input_.Readable(static_cast<int>(answers_.OwedLeftMs(input_.NowMs()))) && !ReadWaiting())
      return;
  }
}

}  // namespace conio::host
