#include "conio/posix/posix_switched_lines.h"

#include <array>
#include <atomic>

#include "conio/posix/retry.h"

namespace conio::host {
namespace {

// One place per channel the program can open.
constexpr std::size_t MOST_SWITCHED_LINES = 255;

// A place holds its line's fd + 1, 0 while it is free. The settings are
// stored before the fd, and the atomic store keeps that order for a signal
// handler, which then never finds a fd with stale settings. The fds stand
// apart from the settings, so that a look for a line reads one page.
std::array<std::atomic<int>, MOST_SWITCHED_LINES> line_fds_plus_one;
std::array<termios, MOST_SWITCHED_LINES> line_settings;
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the fds");

void PutBack(std::size_t place, int fd) {
  RetryInterrupted([&] { return ::tcsetattr(fd, TCSANOW, &line_settings[place]); });
}

}  // namespace

void RememberSwitchedLine(int fd, const termios& saved) {
  for (std::size_t place = 0; place < MOST_SWITCHED_LINES; ++place) {
    if (line_fds_plus_one[place] != 0) continue;
    line_settings[place] = saved;
    line_fds_plus_one[place] = fd + 1;
    return;
  }
}

void RestoreSwitchedLine(int fd) {
  for (std::size_t place = 0; place < MOST_SWITCHED_LINES; ++place) {
    if (line_fds_plus_one[place] != fd + 1) continue;
    // Put back before forgotten: a signal in between puts it back twice.
    PutBack(place, fd);
    line_fds_plus_one[place] = 0;
  }
}

void RestoreSwitchedLines() {
  for (std::size_t place = 0; place < MOST_SWITCHED_LINES; ++place) {
    const int fd_plus_one = line_fds_plus_one[place];
    if (fd_plus_one != 0) PutBack(place, fd_plus_one - 1);
  }
}

}  // namespace conio::host
