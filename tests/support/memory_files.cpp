/*
 * Lays test controls over the disk in memory: overrides log what was asked or apply a fault set by
 * the test, and otherwise hand the call to MemoryDisk.
 */
#include "tests/support/memory_files.h"

#include <algorithm>
#include <new>

namespace kavlorn_test {

bool MemoryFiles::ListDirectory(const std::string& path,
                                const std::function<void(std::string_view)>& take) {
  if (listing_runs_out_of_memory) throw std::bad_alloc();
  if (unlisted.contains(Key(path))) return false;
  return MemoryDisk::ListDirectory(path, take);
}

MemoryFiles::Opened MemoryFiles::OpenSerialPort(int port,
                                                const conio::host::SerialOptions& options) {
  serial_options.push_back(options);
  return MemoryDisk::OpenSerialPort(port, options);
}

MemoryFiles::Transfer MemoryFiles::Read(int handle, std::span<unsigned char> buffer) {
  if (IsCharacterDevice(handle)) {
    // Erasing the number makes this happen once, and device_reads stays put: with 0 in the set,
    // the first attempt gives no bytes and the next goes through as read 0.
    if (keys_before_device_read.erase(device_reads) != 0) return {0, std::nullopt, true};
    ++device_reads;
  }
  read_sizes.push_back(buffer.size());
  return MemoryDisk::Read(handle, buffer.first(std::min(buffer.size(), most_per_read)));
}

std::optional<conio::RunErrorNumber> MemoryFiles::Close(int handle) {
  std::optional<conio::RunErrorNumber> error = MemoryDisk::Close(handle);
  closed.push_back(handle);
  return error;
}

}  // namespace kavlorn_test
