#pragma once
// The one table from the host's errno values to the run-time errors that a
// refused open, read or close raises.

#include "conio/base/run_error.h"

namespace conio::host {

// What was refused; the same errno means another error on a disk file than
// on a device.
enum class HostOperation {
  kOpenFile,        // opening a data-file name
  kFileTransfer,    // reading or closing a disk file
  kOpenPort,        // opening a serial port
  kDeviceTransfer,  // reading or closing a character device
};

RunErrorNumber RunErrorFor(int errno_value, HostOperation operation);

}  // namespace conio::host
