#include "conio/posix/posix_switched_lines.h"

#include <signal.h>

#include <array>

#include "conio/posix/retry.h"

namespace conio::host {
namespace {

// One place per channel the program can open.
constexpr std::size_t MOST_SWITCHED_LINES = 255;

// A place holds its line's fd + 1, 0 while it is free. The settings are
// written before the fd, so a signal handler never sees half of them; the
// fds stand apart from the settings, so that a look for a line reads one
// page.
std::array<volatile sig_atomic_t, MOST_SWITCHED_LINES> line_fds_plus_one;
std::array<termios, MOST_SWITCHED_LINES> line_settings;

void PutBack(std::size_t place) {
  const int fd = line_fds_plus_one[place] - 1;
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
    PutBack(place);
    line_fds_plus_one[place] = 0;
  }
}

void RestoreSwitchedLines() {
  for (std::size_t place = 0; place < MOST_SWITCHED_LINES; ++place) {
    if (line_fds_plus_one[place] != 0) PutBack(place);
  }
}

}  // namespace conio::host
