/*
 * Translates a system error number into the cause the rest of the program reasons with, by a
 * linear search of a constant table. Unlisted numbers are no failure here: they fall through to
 * the general cause.
 */
#include "conio/windows/error_causes.h"

namespace conio::host {
namespace {

struct ErrorCause {
  DWORD error;
  HostCause cause;
};

// Each error stands in one row, so the order of rows does not affect the result, while several
// errors may share a cause.
constexpr ErrorCause CAUSES[] = {
    {ERROR_FILE_NOT_FOUND, HostCause::kNotFound},
    {ERROR_PATH_NOT_FOUND, HostCause::kPathNotFound},
    {ERROR_DIRECTORY, HostCause::kPathNotFound},
    {ERROR_BAD_NETPATH, HostCause::kPathNotFound},
    {ERROR_BAD_PATHNAME, HostCause::kPathNotFound},
    {ERROR_ACCESS_DENIED, HostCause::kAccessDenied},
    {ERROR_SHARING_VIOLATION, HostCause::kSharingViolation},
    {ERROR_LOCK_VIOLATION, HostCause::kSharingViolation},
    {ERROR_WRITE_PROTECT, HostCause::kWriteProtected},
    {ERROR_BAD_UNIT, HostCause::kUnknownUnit},
    {ERROR_INVALID_DRIVE, HostCause::kUnknownUnit},
    {ERROR_DEV_NOT_EXIST, HostCause::kUnknownUnit},
    {ERROR_NOT_READY, HostCause::kNotReady},
    {ERROR_SEM_TIMEOUT, HostCause::kNotReady},
    {ERROR_WRONG_DISK, HostCause::kUnknownMedium},
    {ERROR_UNRECOGNIZED_MEDIA, HostCause::kUnknownMedium},
    {ERROR_OUT_OF_PAPER, HostCause::kOutOfPaper},
    {ERROR_WRITE_FAULT, HostCause::kWriteFault},
    {ERROR_CRC, HostCause::kHardwareFailure},
    {ERROR_SEEK, HostCause::kHardwareFailure},
    {ERROR_SECTOR_NOT_FOUND, HostCause::kHardwareFailure},
    {ERROR_READ_FAULT, HostCause::kHardwareFailure},
    {ERROR_GEN_FAILURE, HostCause::kHardwareFailure},
    {ERROR_IO_DEVICE, HostCause::kHardwareFailure},
    {ERROR_TOO_MANY_OPEN_FILES, HostCause::kOtherCause},
};

}  // namespace

// ERROR_SUCCESS has no row and gives kOtherCause too, so a caller has to know beforehand that the
// operation failed.
HostCause CauseOfError(DWORD error) {
  for (const ErrorCause& row : CAUSES) {
    if (row.error == error) return row.cause;
  }
  return HostCause::kOtherCause;
}

}  // namespace conio::host
