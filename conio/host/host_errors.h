#pragma once
// The one table from the causes of a host's refusal to the run-time errors
// that a refused open, read or close raises. Each host sorts its own error
// codes into these causes.

#include <cstdint>

#include "conio/base/run_error.h"

namespace conio::host {

// What was refused; the same cause means another error on a disk file than
// on a device.
enum class HostOperation {
  kOpenFile,        // opening a data-file name
  kFileTransfer,    // reading or closing a disk file
  kOpenPort,        // opening a serial port
  kDeviceTransfer,  // reading or closing a character device
};

// The reason a host gives for a refusal, sorted into the causes that the
// table of run-time errors tells apart.
enum class HostCause : std::uint8_t {
  kNotFound,
  kPathNotFound,
  kAccessDenied,
  kSharingViolation,
  kWriteProtected,
  kUnknownUnit,
  kNotReady,
  kUnknownMedium,
  kOutOfPaper,
  kWriteFault,
  kHardwareFailure,
  kOtherCause,  // no free handle, a loop of links, ... and every code not listed
};

RunErrorNumber RunErrorFor(HostCause cause, HostOperation operation);

}  // namespace conio::host
