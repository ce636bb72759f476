#pragma once
// Files and devices on Windows, opened read-only; never created or written.

#include <windows.h>

#include <map>
#include <optional>

#include "conio/host/host.h"

namespace conio::host {

class WindowsFiles final : public Files {
 public:
  // For a standard input that is the console: from now on a read of a pipe
  // or a serial port gives way to keys typed there (Transfer::keys_typed).
  void WatchConsoleKeys() { watch_console_ = true; }

  char CurrentDrive() override;
  std::optional<std::vector<std::string>> CurrentDirectory(char drive) override;
  std::optional<std::string> DriveRoot(char drive) override;
  EntryKind Kind(const std::string& path) override;
  bool ListDirectory(const std::string& path,
                     const std::function<void(std::string_view)>& take) override;
  Opened OpenForReading(const std::string& path) override;
  Opened OpenKeyboard() override;
  Opened OpenSerialPort(int port, const SerialOptions& options) override;
  bool IsCharacterDevice(int handle) override;
  bool SwitchToRawTransfer(int handle) override;
  Transfer Read(int handle, std::span<unsigned char> buffer) override;
  std::optional<RunErrorNumber> Close(int handle) override;

 private:
  struct Handle {
    HANDLE system = INVALID_HANDLE_VALUE;
    bool device = false;
    bool pipe = false;
    bool serial = false;
    std::optional<DWORD> saved_console_mode = std::nullopt;  // put back when the handle is closed
    std::optional<DCB> saved_port = std::nullopt;  // the port's own settings, put back at the close
  };
  Opened Keep(Handle handle);
  Handle* Find(int handle);
  bool KeysWaiting() const;
  Transfer ReadWatched(Handle& handle, std::span<unsigned char> buffer);

  std::map<int, Handle> handles_;
  int next_handle_ = 3;
  bool watch_console_ = false;
};

}  // namespace conio::host
