#include "conio/posix/posix_window_change.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace conio::host {
namespace {

// Written by the signal handlers, so plain ints set once before the handler
// is installed.
int pipe_read = -1;
int pipe_write = -1;

void OnWindowChange(int) {
  NoteWindowChange();
}

}  // namespace

void NoteWindowChange() {
  if (pipe_write < 0) return;
  const int saved_errno = errno;
  const char byte = 1;
  // A full pipe already says that a change came.
  [[maybe_unused]] const ssize_t written = ::write(pipe_write, &byte, 1);
  errno = saved_errno;
}

int WindowChangeFd() {
  if (pipe_read >= 0) return pipe_read;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  pipe_read = ends[0];
  pipe_write = ends[1];
  struct sigaction action {};
  action.sa_handler = OnWindowChange;
  // No SA_RESTART: the signal ends the key wait's read.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGWINCH, &action, nullptr);
  return pipe_read;
}

bool TakeWindowChange() {
  // One read takes what the changes so far have put in the pipe, or most of
  // it: a loop until the pipe is empty never ends while a storm of changes
  // lasts, and what is left is taken at the next look.
  char bytes[4096];
  return pipe_read >= 0 && ::read(pipe_read, bytes, sizeof bytes) > 0;
}

}  // namespace conio::host
