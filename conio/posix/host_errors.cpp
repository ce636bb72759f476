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
using Row = std::array<int, OPERATION_COUNT>;

// Columns in the order of HostOperation. A port whose path is missing or
// whose hardware does not answer (the host gives EIO for a UART that is not
// there) is "Device unavailable".
constexpr std::array<Row, CAUSE_COUNT> ERRORS = {{
    /* kNotFound */ {ERR_FILE_NOT_FOUND, ERR_PATH_FILE_ACCESS_ERROR, ERR_DEVICE_UNAVAILABLE,
                     ERR_DEVICE_IO_ERROR},
    /* kPathNotFound */
    {ERR_PATH_NOT_FOUND, ERR_PATH_FILE_ACCESS_ERROR, ERR_DEVICE_UNAVAILABLE, ERR_DEVICE_IO_ERROR},
    /* kAccessDenied */
    {ERR_PATH_FILE_ACCESS_ERROR, ERR_PATH_FILE_ACCESS_ERROR, ERR_PATH_FILE_ACCESS_ERROR,
     ERR_DEVICE_IO_ERROR},
    /* kSharingViolation */
    {ERR_PERMISSION_DENIED, ERR_PERMISSION_DENIED, ERR_PERMISSION_DENIED, ERR_PERMISSION_DENIED},
    /* kWriteProtected */
    {ERR_PERMISSION_DENIED, ERR_PERMISSION_DENIED, ERR_PERMISSION_DENIED, ERR_PERMISSION_DENIED},
    /* kUnknownUnit */
    {ERR_DEVICE_UNAVAILABLE, ERR_DEVICE_UNAVAILABLE, ERR_DEVICE_UNAVAILABLE,
     ERR_DEVICE_UNAVAILABLE},
    /* kNotReady */
    {ERR_DISK_NOT_READY, ERR_DISK_NOT_READY, ERR_DEVICE_TIMEOUT, ERR_DEVICE_TIMEOUT},
    /* kUnknownMedium */
    {ERR_DISK_MEDIA_ERROR, ERR_DISK_MEDIA_ERROR, ERR_DEVICE_IO_ERROR, ERR_DEVICE_IO_ERROR},
    /* kHardwareFailure */
    {ERR_DEVICE_IO_ERROR, ERR_DEVICE_IO_ERROR, ERR_DEVICE_UNAVAILABLE, ERR_DEVICE_IO_ERROR},
    /* kOtherCause */
    {ERR_FILE_NOT_FOUND, ERR_PATH_FILE_ACCESS_ERROR, ERR_DEVICE_IO_ERROR, ERR_DEVICE_IO_ERROR},
}};

Cause CauseOf(int errno_value) {
  for (const ErrnoCause& row : CAUSES) {
    if (row.errno_value == errno_value) return row.cause;
  }
  return kOtherCause;
}

}  // namespace

int RunErrorFor(int errno_value, HostOperation operation) {
  return ERRORS[CauseOf(errno_value)][static_cast<std::size_t>(operation)];
}

}  // namespace conio::host
