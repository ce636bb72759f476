/*
 * Opens files for reading, reads and closes them through POSIX calls, handing a failure back as
 * errno beside the result. A signal that interrupts an open or a read makes it start again.
 */
#include "conio/host/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace conio::host {

Files::Opened PosixFiles::OpenForReading(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {-1, errno};
  struct stat info {};
  // Opening a directory read-only succeeds on POSIX, so it has to be refused here, and its
  // descriptor closed.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {-1, EISDIR};
  }
  return {fd, 0};
}

Files::Transfer PosixFiles::Read(int handle, std::span<unsigned char> buffer) {
  for (;;) {
    const ssize_t got = ::read(handle, buffer.data(), buffer.size());
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

int PosixFiles::Close(int handle) {
  // Not repeated after EINTR: the descriptor may already be released, and its number in use for
  // another file.
  return ::close(handle) == 0 ? 0 : errno;
}

bool PosixFiles::IsCharacterDevice(int handle) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return false;
  return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

std::optional<std::string> PosixFiles::CurrentDirectory() {
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) == nullptr) return std::nullopt;
  return std::string(path);
}

}  // namespace conio::host
