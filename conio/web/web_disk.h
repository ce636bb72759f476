#pragma once
// The disk of the program built as WebAssembly, asked of the page's or
// node's script (Module.kavlornHost.disk) each time the program looks up a
// name, lists a directory, opens a file or reads from it. In a page drive C:
// is the page's own: a root, which is the working directory, that holds the
// examples and the files the user adds, each read only in the pieces the
// program asks for. Under node it is the real disk through node's fs, so
// nothing is copied at start and every name is found as on the host.

#include "conio/host/host.h"

namespace conio::host {

class WebDisk final : public Files {
 public:
  // The one drive, C:, whose root is the host's root.
  char CurrentDrive() override { return DRIVE; }
  std::optional<std::vector<std::string>> CurrentDirectory(char drive) override;
  std::optional<std::string> DriveRoot(char drive) override;
  EntryKind Kind(const std::string& path) override;
  bool ListDirectory(const std::string& path,
                     const std::function<void(std::string_view)>& take) override;
  Opened OpenForReading(const std::string& path) override;
  // A device of no bytes: nothing reads the keys as data.
  Opened OpenKeyboard() override;
  // Neither a page nor node has a serial port: "Device unavailable".
  Opened OpenSerialPort(int port, const SerialOptions& options) override;
  bool IsCharacterDevice(int handle) override;
  bool SwitchToRawTransfer(int) override { return true; }
  Transfer Read(int handle, std::span<unsigned char> buffer) override;
  std::optional<RunErrorNumber> Close(int handle) override;

 private:
  static constexpr char DRIVE = 'C';
};

}  // namespace conio::host
