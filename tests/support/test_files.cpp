/*
 * Passes reads on to the real files, but first lets scripted keys interrupt a device read, which
 * then goes uncounted.
 */
#include "tests/support/test_files.h"

namespace kavlorn_test {

conio::host::Files::Transfer TestFiles::Read(int handle, std::span<unsigned char> buffer) {
  if (real_.IsCharacterDevice(handle)) {
    if (keys_before_device_read.erase(device_reads) != 0) return {0, std::nullopt, true};
    ++device_reads;
  }
  read_sizes.push_back(buffer.size());
  return real_.Read(handle, buffer);
}

}  // namespace kavlorn_test
