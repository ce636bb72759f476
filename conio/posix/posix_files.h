#pragma once
#include <termios.h>

#include <array>
#include <map>
#include <optional>

#include "conio/host/host.h"

namespace conio::host {

// Files and devices opened read-only; never created or written.
class PosixFiles final : public Files {
 public:
  // The paths of the host's first and second serial ports.
  using SerialPorts = std::array<std::string, 2>;
  explicit PosixFiles(SerialPorts serial_ports = {"/dev/ttyS0", "/dev/ttyS1"});
  // For a standard input that is the terminal: from now on, while a device
  // is open, the terminal's interrupt key ends its reads (Transfer::
  // keys_typed) and no other key is read. A FIFO that has no writer is
  // opened at once and waited for in its reads.
  void WatchTerminalKeys() { watch_terminal_ = true; }

  // The one drive, C:, whose root is the host's root.
  char CurrentDrive() override { return DRIVE; }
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
  static constexpr char DRIVE = 'C';
  struct Handle {
    bool device = false;
    bool watched = false;     // the break key ends its reads
    bool wait_first = false;  // poll before the next read
  };
  Opened Keep(int fd, bool device);
  // Gives fd the settings line, saved recorded for every end first. Gives
  // 0 or errno.
  static int SwitchRecorded(int fd, const termios& saved, const termios& line);
  bool IsDevice(int handle) const;

  SerialPorts serial_ports_;
  std::map<int, Handle> handles_;
  bool watch_terminal_ = false;
  int watched_open_ = 0;  // watched handles open: the interrupt key breaks while any is
};

}  // namespace conio::host
