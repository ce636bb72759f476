#include "conio/windows/windows_files.h"

#include <algorithm>
#include <array>

#include "conio/windows/code_page_text.h"
#include "conio/windows/error_causes.h"
#include "conio/windows/serial_settings.h"

namespace conio::host {
namespace {

// A wait for a pipe or a serial port looks at the console this often.
constexpr DWORD KEY_LOOK_MS = 20;

// The pointer lives only as long as the string it came from. In a call such as Wide(WideOf(path))
// the temporary lasts until the whole call has returned, so the result must not be kept in a
// variable there.
LPCWSTR Wide(const std::u16string& text) {
  return reinterpret_cast<LPCWSTR>(text.c_str());
}

bool DriveExists(char drive) {
  // Bit 0 of the mask stands for A, so C is looked up by shifting 2 places. The letter test comes
  // first and keeps the shift within 0 to 25; a lower-case letter counts as no drive.
  return drive >= 'A' && drive <= 'Z' && (GetLogicalDrives() >> (drive - 'A') & 1U) != 0;
}

// Empty names are dropped, so doubled or closing separators add nothing: "one\two\" gives "one"
// and "two", and an empty path gives an empty list.
std::vector<std::string> SplitPath(std::u16string_view path) {
  std::vector<std::string> names;
  while (!path.empty()) {
    const std::size_t end = path.find_first_of(u"\\/");
    if (end != 0) names.push_back(CodesOf(path.substr(0, end)));
    // This must stand before the cut below: npos + 1 wraps to 0, nothing would be removed and the
    // loop would not end.
    if (end == std::u16string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return names;
}

Files::Opened Refused(DWORD error, HostOperation operation) {
  return {-1, RunErrorFor(error, operation)};
}

// The system drops the blanks and dots that end a path's last component
// before it looks the name up, so "sub " would find sub and "    ." the
// directory it stands in: a name that the system cannot hold as it was
// typed. Such a name is nothing here, as it is on POSIX, and the lookup
// goes on with the directory's listing.
bool EndsInDroppedCharacters(std::string_view path) {
  return !path.empty() && (path.back() == ' ' || path.back() == '.');
}

// The console named as a file (CON) where the process has none: the system
// refuses the device with an invalid handle. That is a device with nothing
// behind it, reported as a terminal that is not there is on POSIX.
DWORD OpenError(DWORD error) {
  return error == ERROR_INVALID_HANDLE ? ERROR_DEV_NOT_EXIST : error;
}

}  // namespace

char WindowsFiles::CurrentDrive() {
  std::array<wchar_t, MAX_PATH> path{};
  // The result is 0 on failure, and the size needed when the buffer is too small. That is why a
  // length at or above the buffer's size is refused below: the buffer then holds no usable path.
  const DWORD length = GetCurrentDirectoryW(path.size(), path.data());
  // A directory without a drive letter (a network share) leaves relative
  // names with no drive to stand on.
  if (length < 2 || length >= path.size() || path[1] != L':') return '\0';
  const wchar_t drive = path[0];
  return static_cast<char>(drive >= L'a' && drive <= L'z' ? drive - L'a' + L'A' : drive);
}

// The process keeps a current directory for each drive; a drive it has not
// been on stands at its root.
std::optional<std::vector<std::string>> WindowsFiles::CurrentDirectory(char drive) {
  if (!DriveExists(drive)) return std::nullopt;
  // The name is the letter and colon without a slash, which the system expands to the current
  // directory of that drive. With a slash it would name the root instead.
  const wchar_t name[] = {static_cast<wchar_t>(drive), L':', L'\0'};
  std::array<wchar_t, MAX_PATH> path{};
  const DWORD length = GetFullPathNameW(name, path.size(), path.data(), nullptr);
  if (length < 3 || length >= path.size()) return std::nullopt;
  // Skips the three characters of the drive and its slash: "C:\one" has length 6, and the 3 left
  // are "one". At the root nothing is left, and the list is empty but present, unlike the nullopt
  // of a failure.
  return SplitPath(
      std::u16string_view(reinterpret_cast<const char16_t*>(path.data()) + 3, length - 3));
}

std::optional<std::string> WindowsFiles::DriveRoot(char drive) {
  if (!DriveExists(drive)) return std::nullopt;
  return std::string{drive, ':', '/'};
}

EntryKind WindowsFiles::Kind(const std::string& path) {
  if (EndsInDroppedCharacters(path)) return EntryKind::kMissing;
  const DWORD attributes = GetFileAttributesW(Wide(WideOf(path)));
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kDirectory : EntryKind::kOther;
  const DWORD error = GetLastError();
  const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                       error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY;
  return missing ? EntryKind::kMissing : EntryKind::kUnreachable;
}

bool WindowsFiles::ListDirectory(const std::string& path,
                                 const std::function<void(std::string_view)>& take) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Wide(WideOf(path) + u"*"), &found);
  // Every directory lists at least "."; no first entry means no listing.
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    const std::u16string_view name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (name != u"." && name != u"..") take(CodesOf(name));
  } while (FindNextFileW(search, &found) != 0);
  // A listing cut short by an error could have missed the name.
  const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return whole;
}

// Numbers only count up, so a closed one is not handed out again and finds nothing in the map.
Files::Opened WindowsFiles::Keep(Handle handle) {
  const int number = next_handle_++;
  handles_[number] = handle;
  return {number, std::nullopt};
}

// The pointer leads into the map and holds until that entry is erased; other entries may come and
// go meanwhile.
WindowsFiles::Handle* WindowsFiles::Find(int handle) {
  const auto found = handles_.find(handle);
  return found == handles_.end() ? nullptr : &found->second;
}

// Others may go on reading and writing the file: no sharing mode is asked
// for. A directory is refused with access denied, as the system does.
Files::Opened WindowsFiles::OpenForReading(const std::string& path) {
  const HANDLE file = CreateFileW(Wide(WideOf(path)), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return Refused(OpenError(GetLastError()), HostOperation::kOpenFile);
  const DWORD type = GetFileType(file);
  return Keep({file, type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE, type == FILE_TYPE_PIPE});
}

Files::Opened WindowsFiles::OpenKeyboard() {
  HANDLE input = INVALID_HANDLE_VALUE;
  const HANDLE process = GetCurrentProcess();
  // The copy gives Close a handle of its own to close; the process's standard input stays open for
  // KeysWaiting and for a later open.
  if (DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &input, 0, FALSE,
                      DUPLICATE_SAME_ACCESS) == 0)
    return {-1, RunErrorNumber::kDeviceUnavailable};
  return Keep({input, true, GetFileType(input) == FILE_TYPE_PIPE});
}

Files::Opened WindowsFiles::OpenSerialPort(int port, const SerialOptions& options) {
  // The port becomes one character, so it has to be a single digit: 1 gives COM1.
  const std::u16string name = u"\\\\.\\COM" + std::u16string(1, static_cast<char16_t>('0' + port));
  const HANDLE line = CreateFileW(Wide(name), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (line == INVALID_HANDLE_VALUE) return Refused(GetLastError(), HostOperation::kOpenPort);
  DCB saved{};
  saved.DCBlength = sizeof saved;
  const DWORD error = ConfigureSerialLine(line, options, saved);
  if (error != ERROR_SUCCESS) {
    CloseHandle(line);
    return Refused(error, HostOperation::kOpenPort);
  }
  Handle handle{line, true, false, true};
  handle.saved_port = saved;
  return Keep(handle);
}

bool WindowsFiles::IsCharacterDevice(int handle) {
  const Handle* found = Find(handle);
  return found != nullptr && found->device;
}

// Only the console has a transfer mode of its own; other devices pass every
// byte as it is. The console named as a file is opened for reading only,
// and the system lets only a handle that may also write change its mode:
// such a handle of the same console takes the opened one's place.
bool WindowsFiles::SwitchToRawTransfer(int handle) {
  Handle* found = Find(handle);
  DWORD mode = 0;
  if (found == nullptr || GetConsoleMode(found->system, &mode) == 0) return true;
  const HANDLE console =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  constexpr DWORD COOKED = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
  if (SetConsoleMode(console, mode & ~COOKED) == 0) {
    CloseHandle(console);
    return false;
  }
  CloseHandle(found->system);
  found->system = console;
  found->saved_console_mode = mode;
  return true;
}

bool WindowsFiles::KeysWaiting() const {
  // The wait is also the pause between two looks at a quiet pipe in ReadWatched; without it that
  // loop would keep the processor busy.
  return WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), KEY_LOOK_MS) == WAIT_OBJECT_0;
}

// A pipe is read once it has bytes or its writer is gone, a serial port
// when a read brings bytes; keys on the console come first, so a source
// that never sends cannot hide a Ctrl-C.
Files::Transfer WindowsFiles::ReadWatched(Handle& handle, std::span<unsigned char> buffer) {
  for (;;) {
    DWORD available = 0;
    // A failed peek is not reported here. The read below is tried all the same, and its error
    // tells a writer that has gone, which is the end of the data, from a real fault.
    const bool pipe_ended =
        handle.pipe && PeekNamedPipe(handle.system, nullptr, 0, nullptr, &available, nullptr) == 0;
    if (pipe_ended || available > 0 || handle.serial) {
      DWORD got = 0;
      const auto size = static_cast<DWORD>(buffer.size());
      if (ReadFile(handle.system, buffer.data(), size, &got, nullptr) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, std::nullopt};
        return {0, RunErrorFor(error, HostOperation::kDeviceTransfer)};
      }
      // Zero bytes from a serial port mean only that nothing has come yet, so the loop goes on to
      // the keys. From a pipe they are handed back as they are.
      if (got > 0 || !handle.serial) return {got, std::nullopt};
    }
    if (KeysWaiting()) return {0, std::nullopt, true};
  }
}

Files::Transfer WindowsFiles::Read(int handle, std::span<unsigned char> buffer) {
  Handle* found = Find(handle);
  if (found == nullptr) return {0, RunErrorNumber::kBadFileNameOrNumber};
  // Only pipes and serial ports are watched; other handles take the plain read below, which may
  // block.
  if (watch_console_ && (found->pipe || found->serial)) return ReadWatched(*found, buffer);
  DWORD got = 0;
  if (ReadFile(found->system, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != 0)
    return {got, std::nullopt};
  const DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, std::nullopt};
  return {0, RunErrorFor(error, found->device ? HostOperation::kDeviceTransfer
                                              : HostOperation::kFileTransfer)};
}

std::optional<RunErrorNumber> WindowsFiles::Close(int handle) {
  Handle* found = Find(handle);
  if (found == nullptr) return std::nullopt;
  // The copy is needed because erasing destroys the entry that found points to. The number is gone
  // from here on, even if the system's close fails.
  const Handle closing = *found;
  handles_.erase(handle);
  // Both settings go back while the handle is still open, as the calls need it.
  if (closing.saved_console_mode) SetConsoleMode(closing.system, *closing.saved_console_mode);
  if (closing.saved_port) {
    DCB port = *closing.saved_port;
    SetCommState(closing.system, &port);
  }
  if (CloseHandle(closing.system) != 0) return std::nullopt;
  return RunErrorFor(GetLastError(), closing.device ? HostOperation::kDeviceTransfer
                                                    : HostOperation::kFileTransfer);
}

}  // namespace conio::host
