/*
 * Reads standard input byte by byte and serves two kinds of output: plain bytes, written at once,
 * and drawing for the display, gathered in a buffer. The buffer goes out before a read, a wait for
 * input, a pause and at destruction, so that the user sees what was drawn before the program
 * waits. The constructor settles which descriptor shows the display.
 */
#include "conio/host/posix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace conio::host {
namespace {

constexpr int STDIN = 0;
constexpr int STDOUT = 1;

// Writes all of bytes unless the descriptor fails; what fails is lost.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool WaitReadable(int fd, int timeout_ms) {
  pollfd request{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&request, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    // A hang-up or an error counts as readable too, since poll reports those unasked; the read
    // that follows finds out which.
    return ready > 0;
  }
}

}  // namespace

PosixConsole::PosixConsole() {
  flags_.input_is_console = ::isatty(STDIN) == 1;
  flags_.output_is_console = ::isatty(STDOUT) == 1;
  if (flags_.output_is_console) {
    display_fd_ = STDOUT;
  } else if (flags_.input_is_console) {
    display_fd_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    owns_display_fd_ = display_fd_ >= 0;
  }
  winsize window{};
  // A terminal that does not know its size may report zeros; the defaults of ScreenSize then stay.
  if (display_fd_ >= 0 && ::ioctl(display_fd_, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 &&
      window.ws_row > 0) {
    size_ = {window.ws_col, window.ws_row};
  }
}

PosixConsole::~PosixConsole() {
  Flush();
  if (owns_display_fd_) ::close(display_fd_);
}

std::optional<unsigned char> PosixConsole::ReadInputByte() {
  Flush();
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = ::read(STDIN, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    // On a non-blocking descriptor EAGAIN means no byte yet, not the end of the input, so wait
    // without limit and read again.
    if (got < 0 && errno == EAGAIN && WaitReadable(STDIN, -1)) continue;
    return std::nullopt;
  }
}

bool PosixConsole::InputWaiting(int timeout_ms) {
  Flush();
  return WaitReadable(STDIN, timeout_ms);
}

void PosixConsole::DiscardWaitingInput() {
  if (flags_.input_is_console) ::tcflush(STDIN, TCIFLUSH);
}

void PosixConsole::WriteOutput(std::string_view bytes) {
  // When both go to one terminal, drawing still in the buffer must go first to keep the order of
  // the calls.
  if (display_fd_ == STDOUT) Flush();
  WriteAll(STDOUT, bytes);
}

void PosixConsole::WriteDisplay(std::string_view bytes) {
  if (display_fd_ >= 0) display_pending_.append(bytes);
}

void PosixConsole::Flush() {
  if (display_pending_.empty()) return;
  WriteAll(display_fd_, display_pending_);
  display_pending_.clear();
}

void PosixConsole::Pause(int milliseconds) {
  Flush();
  // 1500 ms becomes 1 s and 500000000 ns. nanosleep puts the time left back into rest, so an
  // interrupted pause goes on for the remainder only.
  timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace conio::host
