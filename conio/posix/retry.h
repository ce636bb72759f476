#pragma once
// System calls carried through what only delays them: a signal that
// interrupts a call before it did anything (EINTR says nothing about the
// descriptor, only that a handler ran), and a write that takes part of its
// bytes. Both are safe in a signal handler.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "conio/posix/posix_deadline.h"

namespace conio::host {

// call() returns -1 with errno set on failure, as the POSIX calls do.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// Whether fd has a byte, or its end, within the timeout (-1: none). A
// signal does not cut the wait short, nor make it longer.
inline bool WaitReadable(int fd, int timeout_ms) {
  if (timeout_ms >= 0) return WaitReadableUntil(fd, DeadlineAfter(timeout_ms));
  pollfd request{fd, POLLIN, 0};
  return RetryInterrupted([&] { return ::poll(&request, 1, -1); }) > 0;
}

// Whether fd takes bytes again (or has failed, which the next write tells),
// waiting as long as it takes.
inline bool WaitWritable(int fd) {
  pollfd request{fd, POLLOUT, 0};
  return RetryInterrupted([&] { return ::poll(&request, 1, -1); }) > 0;
}

// Writes all of bytes unless the descriptor fails; the rest is then lost.
// Gives the cause of the failure, or 0. A descriptor left non-blocking by
// whoever shares it is waited for while it is full, as a blocking one would
// be. A write that takes nothing fails as a full device does, so a stream
// that stopped cannot hold the program.
inline int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written =
        RetryInterrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (written < 0 && errno == EAGAIN && WaitWritable(fd)) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace conio::host
