#include "conio/posix/host_errors.h"

#include <array>
#include <cerrno>
#include <cstddef>

#include "conio/base/run_error.h"

namespace conio::host {
namespace {

// The causes that decide the error, after the reasons the failure tables
// name.
enum Cause : std::size_t {
  kNotFound,
  kPathNotFound,
  kAccessDenied,
  kSharingViolation,
  kWriteProtected,
  kUnknownUnit,
  kNotReady,
  kUnknownMedium,
  kHardwareFailure,
  kOtherCause,  // no free handle, a loop of links, ... and every errno not listed
  CAUSE_COUNT
};

struct ErrnoCause {
  int errno_value;
  Cause cause;
};

constexpr ErrnoCause CAUSES[] = {
    {ENOENT, kNotFound},
    {ENOTDIR, kPathNotFound},
    {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},
    {EISDIR, kAccessDenied},
    // A terminal in exclusive use, a busy executable, a locked region.
    {EBUSY, kSharingViolation},
    {ETXTBSY, kSharingViolation},
    {EAGAIN, kSharingViolation},
    {EROFS, kWriteProtected},
    // A device node without a driver or unit behind it, a socket, a path
    // that is not a serial line.
    {ENXIO, kUnknownUnit},
    {ENODEV, kUnknownUnit},
    {ENOTTY, kUnknownUnit},
    {EBADF, kUnknownUnit},  // no standard input to stand for the keyboard
    {ENOMEDIUM, kNotReady},
    {ETIMEDOUT, kNotReady},
    {EMEDIUMTYPE, kUnknownMedium},
    {EIO, kHardwareFailure},
    {EMFILE, kOtherCause},
    {ENFILE, kOtherCause},
};

constexpr std::size_t OPERATION_COUNT = 4;
using Row = std::array<RunErrorNumber, OPERATION_COUNT>;

// Columns in the order of HostOperation. A port whose path is missing or
// whose hardware does not answer (the host gives EIO for a UART that is not
// there) is "Device unavailable".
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
    /* kHardwareFailure */
    {RunErrorNumber::kDeviceIoError, RunErrorNumber::kDeviceIoError,
     RunErrorNumber::kDeviceUnavailable, RunErrorNumber::kDeviceIoError},
    /* kOtherCause */
    {RunErrorNumber::kFileNotFound, RunErrorNumber::kPathFileAccessError,
     RunErrorNumber::kDeviceIoError, RunErrorNumber::kDeviceIoError},
}};

Cause CauseOf(int errno_value) {
  for (const ErrnoCause& row : CAUSES) {
    if (row.errno_value == errno_value) return row.cause;
  }
  return kOtherCause;
}

}  // namespace

RunErrorNumber RunErrorFor(int errno_value, HostOperation operation) {
  return ERRORS[CauseOf(errno_value)][static_cast<std::size_t>(operation)];
}

}  // namespace conio::host
