#pragma once
// The real file system for tests, every call passed on, with what a test
// needs to see or change: the reads and closes made, a refused raw
// transfer, and keys typed on the terminal while a device is read.

#include <set>
#include <string>
#include <vector>

#include "conio/host/host.h"
#ifdef _WIN32
#include "conio/windows/windows_files.h"
#else
#include "conio/posix/posix_files.h"
#endif

namespace kavlorn_test {

#ifdef _WIN32
using NativeFiles = conio::host::WindowsFiles;
#else
using NativeFiles = conio::host::PosixFiles;
#endif

class TestFiles final : public conio::host::Files {
 public:
  char CurrentDrive() override { return real_.CurrentDrive(); }
  std::optional<std::vector<std::string>> CurrentDirectory(char drive) override {
    return real_.CurrentDirectory(drive);
  }
  std::optional<std::string> DriveRoot(char drive) override { return real_.DriveRoot(drive); }
  conio::host::EntryKind Kind(const std::string& path) override { return real_.Kind(path); }
  std::vector<std::string> DirectoryEntries(const std::string& path) override {
    return real_.DirectoryEntries(path);
  }
  Opened OpenForReading(const std::string& path) override { return real_.OpenForReading(path); }
  Opened OpenKeyboard() override { return real_.OpenKeyboard(); }
  Opened OpenSerialPort(int port, const conio::host::SerialOptions& options) override {
    return real_.OpenSerialPort(port, options);
  }
  bool IsCharacterDevice(int handle) override { return real_.IsCharacterDevice(handle); }
  bool SwitchToRawTransfer(int handle) override {
    return !refuse_raw && real_.SwitchToRawTransfer(handle);
  }
  // Before a device read whose number is in keys_before_device_read, the
  // read gives way to keys once, as a host that watches the terminal does.
  Transfer Read(int handle, std::span<unsigned char> buffer) override;
  std::optional<conio::RunErrorNumber> Close(int handle) override {
    closed.push_back(handle);
    return real_.Close(handle);
  }

  std::vector<std::size_t> read_sizes;  // of every read made, in order
  std::vector<int> closed;
  bool refuse_raw = false;
  std::set<int> keys_before_device_read;  // device reads counted from 0
  int device_reads = 0;

 private:
  NativeFiles real_;
};

}  // namespace kavlorn_test
