#pragma once
// The tests' own disk: the disk in memory, standing for the host's file
// system, with what a test needs to see or change besides the bytes: the
// reads and closes made, reads shorter than asked, a refused raw transfer,
// a directory that cannot be listed, a listing that runs out of memory, and
// keys typed on the terminal while a device is read.

#include <cstddef>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "conio/web/memory_disk.h"

namespace kavlorn_test {

class MemoryFiles final : public conio::host::MemoryDisk {
 public:
  // A directory in unlisted cannot be listed, as one without read right.
  bool ListDirectory(const std::string& path,
                     const std::function<void(std::string_view)>& take) override;
  Opened OpenSerialPort(int port, const conio::host::SerialOptions& options) override;
  bool SwitchToRawTransfer(int) override { return !refuse_raw; }
  // Before a device read whose number is in keys_before_device_read, the
  // read gives way to keys once, as a host that watches the terminal does.
  Transfer Read(int handle, std::span<unsigned char> buffer) override;
  std::optional<conio::RunErrorNumber> Close(int handle) override;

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
};

}  // namespace kavlorn_test
