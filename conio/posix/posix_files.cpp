#include "conio/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include "conio/posix/errno_causes.h"
#include "conio/posix/posix_line_settings.h"
#include "conio/posix/posix_switched_lines.h"
#include "conio/posix/posix_terminal_mode.h"
#include "conio/posix/retry.h"

namespace conio::host {
namespace {

constexpr int STDIN = 0;

int OpenReadOnly(const std::string& path, int extra_flags) {
  return RetryInterrupted(
      [&] { return ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | extra_flags); });
}

bool IsDeviceMode(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> names;
  while (!path.empty()) {
    const std::size_t end = path.find('/');
    if (end != 0) names.emplace_back(path.substr(0, end));
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return names;
}

// The terminal of standard input itself, named as a data file (by its own
// name or as /dev/tty, the session's terminal) or opened as the keyboard:
// what is typed there is its data, not keys to watch for.
bool IsInputTerminal(int fd) {
  struct stat data {};
  struct stat input {};
  const bool same_device = ::fstat(fd, &data) == 0 && ::fstat(STDIN, &input) == 0 &&
                           S_ISCHR(data.st_mode) && data.st_rdev == input.st_rdev;
  const pid_t session = ::tcgetsid(fd);
  return same_device || (session >= 0 && session == ::tcgetsid(STDIN));
}

// A read of a watched device, which the break key cuts short (-1, EINTR).
// A FIFO opened without blocking reads as ended until its first writer
// comes, so it is polled for a byte first (wait_first), and again each time
// it ran dry.
ssize_t ReadWatched(int fd, bool& wait_first, std::span<unsigned char> buffer) {
  if (wait_first) {
    pollfd request{fd, POLLIN, 0};
    if (UnlessInterrupted([&] { return ::poll(&request, 1, -1); }) < 0 && errno == EINTR) return -1;
    // A poll that failed otherwise leaves it to the read to tell why.
    wait_first = false;
  }
  return UnlessInterrupted([&] { return ::read(fd, buffer.data(), buffer.size()); });
}

}  // namespace

PosixFiles::PosixFiles(SerialPorts serial_ports) : serial_ports_(std::move(serial_ports)) {}

std::optional<std::vector<std::string>> PosixFiles::CurrentDirectory(char drive) {
  if (drive != DRIVE) return std::nullopt;
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) == nullptr) return std::nullopt;
  return SplitPath(path);
}

std::optional<std::string> PosixFiles::DriveRoot(char drive) {
  if (drive != DRIVE) return std::nullopt;
  return "/";
}

EntryKind PosixFiles::Kind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode) ? EntryKind::kDirectory : EntryKind::kOther;
  }
  return errno == ENOENT || errno == ENOTDIR ? EntryKind::kMissing : EntryKind::kUnreachable;
}

bool PosixFiles::ListDirectory(const std::string& path,
                               const std::function<void(std::string_view)>& take) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return false;
  errno = 0;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") take(name);
    errno = 0;
  }
  // A listing cut short by an error could have missed the name.
  const bool whole = errno == 0;
  ::closedir(directory);
  return whole;
}

Files::Opened PosixFiles::Keep(int fd, bool device) {
  const bool watched = device && watch_terminal_ && !IsInputTerminal(fd);
  // A watched device's first read waits for a byte (ReadWatched).
  handles_[fd] = Handle{device, watched, watched};
  if (watched && watched_open_++ == 0) LetInterruptKeyBreak(true);
  return {fd, std::nullopt};
}

// The line's settings come back at its close and at every end, signals
// included: they are recorded, and the handlers in place, before the line
// changes, so no instant is left in which an ending signal finds the line
// switched and not recorded. A switch refused puts back what it may have
// changed.
int PosixFiles::SwitchRecorded(int fd, const termios& saved, const termios& line) {
  RememberSwitchedLine(fd, saved);
  CatchEndingSignals();
  const int errno_value = StoreLineSettings(fd, line);
  if (errno_value != 0) RestoreSwitchedLine(fd);
  return errno_value;
}

Files::Opened PosixFiles::OpenForReading(const std::string& path) {
  // A FIFO without a writer would hold a blocking open, which the break
  // key could not end; opened without blocking it is waited for in its
  // reads instead. The flag changes nothing for a disk file.
  const int fd = OpenReadOnly(path, watch_terminal_ ? O_NONBLOCK : 0);
  if (fd < 0) return {-1, RunErrorFor(errno, HostOperation::kOpenFile)};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int errno_value = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    return {-1, RunErrorFor(errno_value, HostOperation::kOpenFile)};
  }
  return Keep(fd, IsDeviceMode(info.st_mode));
}

Files::Opened PosixFiles::OpenKeyboard() {
  const int fd = ::fcntl(STDIN, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return {-1, RunErrorFor(errno, HostOperation::kOpenPort)};
  return Keep(fd, true);
}

Files::Opened PosixFiles::OpenSerialPort(int port, const SerialOptions& options) {
  // Not blocking in the open, so that a line without carrier opens at once.
  const int fd = OpenReadOnly(serial_ports_.at(static_cast<std::size_t>(port - 1)), O_NONBLOCK);
  if (fd < 0) return {-1, RunErrorFor(errno, HostOperation::kOpenPort)};
  termios saved{};
  int errno_value = ReadLineSettings(fd, saved);
  termios line = saved;
  if (errno_value == 0 && !SerialLineSettings(line, options)) errno_value = EINVAL;
  if (errno_value == 0) errno_value = SwitchRecorded(fd, saved, line);
  if (errno_value == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    errno_value = errno;
    RestoreSwitchedLine(fd);
  }
  if (errno_value != 0) {
    ::close(fd);
    return {-1, RunErrorFor(errno_value, HostOperation::kOpenPort)};
  }
  return Keep(fd, true);
}

bool PosixFiles::IsDevice(int handle) const {
  const auto found = handles_.find(handle);
  return found != handles_.end() && found->second.device;
}

bool PosixFiles::IsCharacterDevice(int handle) {
  return IsDevice(handle);
}

bool PosixFiles::SwitchToRawTransfer(int handle) {
  // Only a terminal line has a transfer mode; other devices and FIFOs pass
  // every byte as it is.
  if (::isatty(handle) != 1) return true;
  termios saved{};
  return ReadLineSettings(handle, saved) == 0 && SwitchRecorded(handle, saved, RawLine(saved)) == 0;
}

// One read per block. A watched device is waited for so that the break key
// ends the wait (keys_typed), and no other key is read.
Files::Transfer PosixFiles::Read(int handle, std::span<unsigned char> buffer) {
  const auto found = handles_.find(handle);
  const bool device = found != handles_.end() && found->second.device;
  const bool watched = found != handles_.end() && found->second.watched;
  for (;;) {
    const ssize_t got = watched ? ReadWatched(handle, found->second.wait_first, buffer)
                                : ::read(handle, buffer.data(), buffer.size());
    if (got >= 0) return {static_cast<std::size_t>(got), std::nullopt};
    if (errno == EINTR && watched && InterruptTyped()) return {0, std::nullopt, true};
    if (errno == EINTR) continue;
    // A descriptor left non-blocking (an inherited standard input, a FIFO
    // opened without blocking) waits for its next byte instead of failing.
    if (errno == EAGAIN && watched) {
      found->second.wait_first = true;
      continue;
    }
    if (errno == EAGAIN && device && WaitReadable(handle, -1)) continue;
    return {0, RunErrorFor(errno,
                           device ? HostOperation::kDeviceTransfer : HostOperation::kFileTransfer)};
  }
}

std::optional<RunErrorNumber> PosixFiles::Close(int handle) {
  const bool device = IsDevice(handle);
  const auto found = handles_.find(handle);
  if (found != handles_.end() && found->second.watched && --watched_open_ == 0)
    LetInterruptKeyBreak(false);
  RestoreSwitchedLine(handle);
  handles_.erase(handle);
  // The descriptor is released even when close reports an error; after
  // EINTR it must not be closed again.
  if (::close(handle) == 0 || errno == EINTR) return std::nullopt;
  return RunErrorFor(errno, device ? HostOperation::kDeviceTransfer : HostOperation::kFileTransfer);
}

}  // namespace conio::host
