/*
 * Turns a refused host operation into a run-time error number by one lookup in a constant table.
 * The cause picks the row and the operation the column, both by enumerator value, so nothing is
 * searched and no state is kept. The result therefore hangs on the declaration order of both
 * enums: moving an enumerator without its row or column changes the error raised, and still
 * compiles.
 */
#include "conio/host/host_errors.h"

#include <array>
#include <cstddef>

namespace conio::host {
namespace {

// Written by hand, unlike CAUSE_COUNT: a fifth HostOperation needs this raised and a value added
// to each row.
constexpr std::size_t OPERATION_COUNT = 4;
// Counted from the last enumerator, so kOtherCause has to stay last.
constexpr std::size_t CAUSE_COUNT = static_cast<std::size_t>(HostCause::kOtherCause) + 1;
using Row = std::array<RunErrorNumber, OPERATION_COUNT>;

// Rows in the order of HostCause, columns in the order of HostOperation. A
// port whose name is missing or whose hardware does not answer is "Device
// unavailable".
constexpr std::array<Row, CAUSE_COUNT> ERRORS = {{
    /* kNotFound */ {RunErrorNumber::kFileNotFound, RunErrorNumber::kPathFileAccessError,
                     RunErrorNumber::kDeviceUnavailable, RunErrorNumber::kDeviceIoError},
    /* kPathNotFound */
    {RunErrorNumber::kPathNotFound, RunErrorNumber::kPathFileAccessError,
     RunErrorNumber::kDeviceUnavailable, RunErrorNumber::kDeviceIoError},
    /* kAccessDenied */
    {RunErrorNumber::kPathFileAccessError, RunErrorNumber::kPathFileAccessError,
     RunErrorNumber::kPathFileAccessError, RunErrorNumber::kDeviceIoError},
    /* kSharingViolation */
    {RunErrorNumber::kPermissionDenied, RunErrorNumber::kPermissionDenied,
     RunErrorNumber::kPermissionDenied, RunErrorNumber::kPermissionDenied},
    /* kWriteProtected */
    {RunErrorNumber::kPermissionDenied, RunErrorNumber::kPermissionDenied,
     RunErrorNumber::kPermissionDenied, RunErrorNumber::kPermissionDenied},
    /* kUnknownUnit */
    {RunErrorNumber::kDeviceUnavailable, RunErrorNumber::kDeviceUnavailable,
     RunErrorNumber::kDeviceUnavailable, RunErrorNumber::kDeviceUnavailable},
    /* kNotReady */
    {RunErrorNumber::kDiskNotReady, RunErrorNumber::kDiskNotReady, RunErrorNumber::kDeviceTimeout,
     RunErrorNumber::kDeviceTimeout},
    /* kUnknownMedium */
    {RunErrorNumber::kDiskMediaError, RunErrorNumber::kDiskMediaError,
     RunErrorNumber::kDeviceIoError, RunErrorNumber::kDeviceIoError},
    /* kOutOfPaper */
    {RunErrorNumber::kOutOfPaper, RunErrorNumber::kOutOfPaper, RunErrorNumber::kOutOfPaper,
     RunErrorNumber::kOutOfPaper},
    /* kWriteFault */
    {RunErrorNumber::kDeviceFault, RunErrorNumber::kDeviceFault, RunErrorNumber::kDeviceFault,
     RunErrorNumber::kDeviceFault},
    /* kHardwareFailure */
    {RunErrorNumber::kDeviceIoError, RunErrorNumber::kDeviceIoError,
     RunErrorNumber::kDeviceUnavailable, RunErrorNumber::kDeviceIoError},
    /* kOtherCause */
    {RunErrorNumber::kFileNotFound, RunErrorNumber::kPathFileAccessError,
     RunErrorNumber::kDeviceIoError, RunErrorNumber::kDeviceIoError},
}};

}  // namespace

RunErrorNumber RunErrorFor(HostCause cause, HostOperation operation) {
  // Neither index is checked, so both arguments must be declared enumerators. For example,
  // kNotReady (6) with kOpenPort (2) gives kDeviceTimeout, but with kOpenFile (0) it gives
  // kDiskNotReady.
  return ERRORS[static_cast<std::size_t>(cause)][static_cast<std::size_t>(operation)];
}

}  // namespace conio::host
