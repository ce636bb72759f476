#include "conio/posix/errno_causes.h"

#include <cerrno>

namespace conio::host {
namespace {

struct ErrnoCause {
  int errno_value;
  HostCause cause;
};

constexpr ErrnoCause CAUSES[] = {
    {ENOENT, HostCause::kNotFound},
    {ENOTDIR, HostCause::kPathNotFound},
    {EACCES, HostCause::kAccessDenied},
    {EPERM, HostCause::kAccessDenied},
    {EISDIR, HostCause::kAccessDenied},
    // A terminal in exclusive use, a busy executable, a locked region.
    {EBUSY, HostCause::kSharingViolation},
    {ETXTBSY, HostCause::kSharingViolation},
    {EAGAIN, HostCause::kSharingViolation},
    {EROFS, HostCause::kWriteProtected},
    // A device node without a driver or unit behind it, a socket, a path
    // that is not a serial line.
    {ENXIO, HostCause::kUnknownUnit},
    {ENODEV, HostCause::kUnknownUnit},
    {ENOTTY, HostCause::kUnknownUnit},
    {EBADF, HostCause::kUnknownUnit},  // no standard input to stand for the keyboard
    {ENOMEDIUM, HostCause::kNotReady},
    {ETIMEDOUT, HostCause::kNotReady},
    {EMEDIUMTYPE, HostCause::kUnknownMedium},
    // The host gives EIO for a UART that is not there.
    {EIO, HostCause::kHardwareFailure},
    {EMFILE, HostCause::kOtherCause},
    {ENFILE, HostCause::kOtherCause},
};

}  // namespace

HostCause CauseOfErrno(int errno_value) {
  for (const ErrnoCause& row : CAUSES) {
    if (row.errno_value == errno_value) return row.cause;
  }
  return HostCause::kOtherCause;
}

}  // namespace conio::host
