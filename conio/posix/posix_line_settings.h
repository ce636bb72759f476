#pragma once
// Terminal line settings of a character device: raw transfer and the
// serial-port options. Reading and storing are apart, so that the settings
// before a change can be recorded before the line changes.

#include <termios.h>

#include "conio/host/host.h"

namespace conio::host {

// The line's settings now. Gives 0 or errno.
int ReadLineSettings(int fd, termios& line);

// Every byte passed on unchanged: no line editing, echo, signal keys or
// translation of line ends; one byte satisfies a read. The character
// format (speed, parity, bits) is left as it is.
termios RawLine(termios line);

// Raw transfer with the given options applied, the same way. The line is
// taken to be local: no modem control lines are waited for. False when the
// options ask for what the host cannot do (a speed it does not know).
bool SerialLineSettings(termios& line, const SerialOptions& options);

// Gives the line these settings at once. Gives 0 or errno.
int StoreLineSettings(int fd, const termios& line);

}  // namespace conio::host
