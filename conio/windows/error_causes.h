#pragma once
// The causes of the system's error codes (GetLastError), for the one table
// of run-time errors.

#include <windows.h>

#include "conio/host/host_errors.h"

namespace conio::host {

HostCause CauseOfError(DWORD error);

inline RunErrorNumber RunErrorFor(DWORD error, HostOperation operation) {
  return RunErrorFor(CauseOfError(error), operation);
}

}  // namespace conio::host
