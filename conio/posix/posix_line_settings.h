#pragma once
// Terminal line settings of a character device: raw transfer and the
// serial-port options.

#include <termios.h>

#include "conio/host/host.h"

namespace conio::host {

// Every byte passed on unchanged: no line editing, echo, signal keys or
// translation of line ends; one byte satisfies a read. The character
// format (speed, parity, bits) is left as it is. The settings before the
// change go to saved. Gives 0 or errno.
int SwitchLineToRaw(int fd, termios& saved);

// Raw transfer with the given options applied, the same way. The line is
// taken to be local: no modem control lines are waited for.
int ConfigureSerialLine(int fd, const SerialOptions& options, termios& saved);

// What ConfigureSerialLine makes of a line's settings; false when the
// options ask for what the host cannot do (a speed it does not know).
bool SerialLineSettings(termios& line, const SerialOptions& options);

}  // namespace conio::host
