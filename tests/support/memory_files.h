#pragma once
// The tests' own disk: a small tree of directories, regular files and
// character devices held in memory, with a working directory, standing for
// the host's file system. Besides the bytes it keeps what a test needs to
// see or change: the reads and closes made, reads shorter than asked, a
// refused raw transfer, and keys typed on the terminal while a device is
// read.

#include <array>
#include <cstddef>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "conio/host/host.h"

namespace kavlorn_test {

class MemoryFiles final : public conio::host::Files {
 public:
  // Only the root, which is the working directory.
  MemoryFiles();
  // Open handles point into the tree, which a copy would not share.
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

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

  // One drive, C:, whose root is the tree's.
  char CurrentDrive() override { return DRIVE; }
  std::optional<std::vector<std::string>> CurrentDirectory(char drive) override {
    if (drive != DRIVE) return std::nullopt;
    return working_directory_;
  }
  std::optional<std::string> DriveRoot(char drive) override {
    if (drive != DRIVE) return std::nullopt;
    return "/";
  }
  conio::host::EntryKind Kind(const std::string& path) override;
  // In the order the entries were put, as a host lists them, not sorted.
  // A directory in unlisted cannot be listed, as one without read right.
  bool ListDirectory(const std::string& path,
                     const std::function<void(std::string_view)>& take) override;
  // A missing entry is "File not found", a directory "Path/File access
  // error", as the host gives them.
  Opened OpenForReading(const std::string& path) override;
  // Standard input, a device with no bytes.
  Opened OpenKeyboard() override;
  // The device at the port's path; without one, "Device unavailable".
  Opened OpenSerialPort(int port, const conio::host::SerialOptions& options) override;
  bool IsCharacterDevice(int handle) override;
  bool SwitchToRawTransfer(int) override { return !refuse_raw; }
  // Before a device read whose number is in keys_before_device_read, the
  // read gives way to keys once, as a host that watches the terminal does.
  Transfer Read(int handle, std::span<unsigned char> buffer) override;
  std::optional<conio::RunErrorNumber> Close(int handle) override;

  // The paths of the host's first and second serial ports.
  std::array<std::string, 2> serial_ports = {"/dev/ttyS0", "/dev/ttyS1"};
  // At most this many bytes a read, however many are asked for.
  std::size_t most_per_read = std::numeric_limits<std::size_t>::max();
  bool refuse_raw = false;
  std::set<std::string> unlisted;           // directories, by path ("/data")
  bool listing_runs_out_of_memory = false;  // a listing throws std::bad_alloc
  std::set<int> keys_before_device_read;    // device reads counted from 0

  std::vector<std::size_t> read_sizes;  // asked by every read made, in order
  std::vector<int> closed;
  int device_reads = 0;
  std::vector<conio::host::SerialOptions> serial_options;  // given at each port's open

 private:
  static constexpr char DRIVE = 'C';
  struct Entry {
    conio::host::EntryKind kind = conio::host::EntryKind::kDirectory;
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

  Entry& Put(const std::string& path, conio::host::EntryKind kind);
  void PutBytes(const std::string& path, std::string_view bytes, bool device);
  const Entry* Find(const std::string& path) const;
  Opened Open(const Entry& entry);
  // A handle that is not open is a fault of the code under test, and throws.
  OpenEntry& OpenAt(int handle) { return open_.at(handle); }

  std::map<std::string, Entry> entries_;  // by path, "/" for the root
  Entry keyboard_;
  std::vector<std::string> working_directory_;
  std::map<int, OpenEntry> open_;
  int next_handle_ = 3;  // after the standard streams, as a host counts them
};

}  // namespace kavlorn_test
