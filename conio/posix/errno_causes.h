#pragma once
// The causes of the host's errno values, for the one table of run-time
// errors.

#include "conio/host/host_errors.h"

namespace conio::host {

HostCause CauseOfErrno(int errno_value);

inline RunErrorNumber RunErrorFor(int errno_value, HostOperation operation) {
  return RunErrorFor(CauseOfErrno(errno_value), operation);
}

}  // namespace conio::host
