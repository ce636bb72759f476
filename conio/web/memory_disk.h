#pragma once
// A disk held in memory: a small tree of directories, regular files and
// character devices, with a working directory, on the one drive C: whose
// root is the tree's. The tests' data files live here. It makes no system
// call, so it is built on every host.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "conio/host/host.h"

namespace conio::host {

class MemoryDisk : public Files {
 public:
  // Only the root, which is the working directory.
  MemoryDisk();
  // Open handles point into the tree, which a copy would not share.
  MemoryDisk(const MemoryDisk&) = delete;
  MemoryDisk& operator=(const MemoryDisk&) = delete;

  // Paths are absolute ("/data/pts.dat"); every missing directory above an
  // entry is made with it.
  void PutDirectory(const std::string& path);
  // A regular file with these bytes. A file already there gets them
  // instead, and its open handles read on in them, as in a file that grows.
  void PutFile(const std::string& path, std::string_view bytes) { PutBytes(path, bytes, false); }
  // A character device (a terminal, a FIFO, a port, ...) whose reads give
  // these bytes, then its end.
  void PutDevice(const std::string& path, std::string_view bytes) { PutBytes(path, bytes, true); }
  // The working directory, made when it is missing.
  void ChangeDirectory(const std::string& path);

  char CurrentDrive() override { return DRIVE; }
  std::optional<std::vector<std::string>> CurrentDirectory(char drive) override;
  std::optional<std::string> DriveRoot(char drive) override;
  EntryKind Kind(const std::string& path) override;
  // In the order the entries were put, as a host lists them, not sorted.
  bool ListDirectory(const std::string& path,
                     const std::function<void(std::string_view)>& take) override;
  // A missing entry is "File not found", a directory "Path/File access
  // error", as a host gives them.
  Opened OpenForReading(const std::string& path) override;
  // Standard input, a device with no bytes.
  Opened OpenKeyboard() override;
  // The device at the port's path; without one, "Device unavailable".
  Opened OpenSerialPort(int port, const SerialOptions& options) override;
  bool IsCharacterDevice(int handle) override;
  bool SwitchToRawTransfer(int) override { return true; }
  Transfer Read(int handle, std::span<unsigned char> buffer) override;
  // A handle that is not open is a fault of the caller, and throws.
  std::optional<RunErrorNumber> Close(int handle) override;

  // The paths of the host's first and second serial ports.
  std::array<std::string, 2> serial_ports = {"/dev/ttyS0", "/dev/ttyS1"};

 protected:
  // The one spelling of a path the tree is keyed by ("/data" for "/data/").
  static std::string Key(std::string_view path);

 private:
  static constexpr char DRIVE = 'C';
  struct Entry {
    EntryKind kind = EntryKind::kDirectory;
    bool device = false;
    // Held in an allocation of their own size, so that a read past them is
    // caught by the sanitizers.
    std::vector<unsigned char> bytes;
    std::vector<std::string> names;  // a directory's entries, in the order put
  };
  struct OpenEntry {
    const Entry* entry;
    std::size_t next = 0;  // the next byte a read gives
  };

  Entry& Put(const std::string& path, EntryKind kind);
  void PutBytes(const std::string& path, std::string_view bytes, bool device);
  const Entry* Find(const std::string& path) const;
  Opened Open(const Entry& entry);
  OpenEntry& OpenAt(int handle) { return open_.at(handle); }

  std::map<std::string, Entry> entries_;  // by path, "/" for the root
  Entry keyboard_;
  std::vector<std::string> working_directory_;
  std::map<int, OpenEntry> open_;
  int next_handle_ = 3;  // after the standard streams, as a host counts them
};

}  // namespace conio::host
