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

  std::optional<std::vector<std::string>> CurrentDirectory() override;
  EntryKind Kind(const std::string& path) override;
  std::vector<std::string> DirectoryEntries(const std::string& path) override;
  Opened OpenForReading(const std::string& path) override;
  Opened OpenKeyboard() override;
  Opened OpenSerialPort(int port, const SerialOptions& options) override;
  bool IsCharacterDevice(int handle) override;
  bool SwitchToRawTransfer(int handle) override;
  Transfer Read(int handle, std::span<unsigned char> buffer) override;
  int Close(int handle) override;

 private:
  struct Handle {
    bool device = false;
    std::optional<termios> saved_line;  // put back when the handle is closed
  };
  Opened Keep(int fd, bool device, std::optional<termios> saved_line = std::nullopt);
  bool IsDevice(int handle) const;

  SerialPorts serial_ports_;
  std::map<int, Handle> handles_;
};

}  // namespace conio::host
