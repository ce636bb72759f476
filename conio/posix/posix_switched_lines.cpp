#include "conio/posix/posix_switched_lines.h"

#include <signal.h>

#include "conio/posix/retry.h"

namespace conio::host {
namespace {

// One place per channel the program can open.
constexpr int MOST_SWITCHED_LINES = 255;

// A place is taken while its fd is not -1; the settings are written before
// the fd, so a signal handler never sees half of them.
struct SwitchedLine {
  volatile sig_atomic_t fd = -1;
  termios saved{};
};

SwitchedLine switched_lines[MOST_SWITCHED_LINES];

}  // namespace

void RememberSwitchedLine(int fd, const termios& saved) {
  for (SwitchedLine& line : switched_lines) {
    if (line.fd != -1) continue;
    line.saved = saved;
    line.fd = fd;
    return;
  }
}

void RestoreSwitchedLine(int fd) {
  for (SwitchedLine& line : switched_lines) {
    if (line.fd != fd) continue;
    // Put back before forgotten: a signal in between puts it back twice.
    RetryInterrupted([&] { return ::tcsetattr(fd, TCSANOW, &line.saved); });
    line.fd = -1;
  }
}

void RestoreSwitchedLines() {
  for (SwitchedLine& line : switched_lines) {
    const int fd = line.fd;
    if (fd != -1) RetryInterrupted([&] { return ::tcsetattr(fd, TCSANOW, &line.saved); });
  }
}

}  // namespace conio::host
