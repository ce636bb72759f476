#pragma once
// The lines (a pty, a serial port) the program switched to raw transfer,
// with the settings they had, so that every end puts them back: a close,
// and the signals that end the program too.

#include <termios.h>

namespace conio::host {

// Keeps the settings fd had before the switch.
void RememberSwitchedLine(int fd, const termios& saved);

// Puts fd's settings back and forgets them; a line never switched is left.
void RestoreSwitchedLine(int fd);

// Puts back every line still switched; only async-signal-safe calls, for
// the handlers of the ending signals.
void RestoreSwitchedLines();

}  // namespace conio::host
