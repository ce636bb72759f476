#pragma once
// A serial port's line set up for reading: the options given after its
// colon, raw transfer, and reads that return once bytes have come.

#include <windows.h>

#include "conio/host/host.h"

namespace conio::host {

// The port's own settings go into saved; the system's error, or
// ERROR_SUCCESS.
DWORD ConfigureSerialLine(HANDLE line, const SerialOptions& options, DCB& saved);

}  // namespace conio::host
