#pragma once
// Timed waits that end at their deadline on the monotonic clock however
// many signals interrupt them: a wait begun again with its whole time after
// each signal grows without bound under a storm of them (a resize dragged,
// a timer), and every restart of a sleep adds the timer's slack.

#include <poll.h>
#include <time.h>

#include <cerrno>

namespace conio::host {

struct Deadline {
  timespec at;
};

inline Deadline DeadlineAfter(int milliseconds) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  constexpr long NS_PER_S = 1000000000L;
  long nanoseconds = now.tv_nsec + (milliseconds % 1000) * 1000000L;
  const time_t seconds = now.tv_sec + milliseconds / 1000 + nanoseconds / NS_PER_S;
  nanoseconds %= NS_PER_S;
  return {{seconds, nanoseconds}};
}

// What is left of the wait, rounded up to whole milliseconds; 0 once the
// deadline has passed.
inline int MillisecondsLeft(const Deadline& deadline) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long long left_ns =
      (static_cast<long long>(deadline.at.tv_sec) - now.tv_sec) * 1000000000LL +
      (deadline.at.tv_nsec - now.tv_nsec);
  return left_ns <= 0 ? 0 : static_cast<int>((left_ns + 999999) / 1000000);
}

// Sleeps until the deadline; a signal's handler runs and the sleep goes on
// to the same instant.
inline void SleepUntil(const Deadline& deadline) {
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline.at, nullptr) == EINTR) {
  }
}

// Whether fd has a byte, or its end, before the deadline. Even a look that
// does not wait is interrupted while signals keep coming; once the deadline
// has passed, an interrupted look is a wait that found nothing.
inline bool WaitReadableUntil(int fd, const Deadline& deadline) {
  pollfd request{fd, POLLIN, 0};
  for (;;) {
    const int left = MillisecondsLeft(deadline);
    const int result = ::poll(&request, 1, left);
    if (result >= 0) return result > 0;
    if (errno != EINTR || left == 0) return false;
  }
}

}  // namespace conio::host
