// libFuzzer target: arbitrary bytes as a typed data-file name and as the
// contents of the data, through the name completion and lookup, the serial
// options and the channel reader. Checked: no crash, no read outside a
// buffer (the sanitizers), a bounded count of host reads, and the same
// numbers however the host splits a disk file into reads.
//
// Input: [read size - 1] [name length] [name bytes] [data bytes...]

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "conio/base/run_error.h"
#include "conio/data/channel_bytes.h"
#include "conio/data/file_lookup.h"
#include "conio/data/file_name.h"
#include "tests/support/channel_reading.h"
#include "tests/support/memory_files.h"

namespace {

using conio::host::EntryKind;
using kavlorn_test::OpenAndRead;
using kavlorn_test::Reading;

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::string DATA_DIRECTORY = "/data/Sub Dir";
const std::string DATA_PATH = DATA_DIRECTORY + "/pts.txt";
const std::string PORT_PATH = "/dev/ttyS0";

// A small fixed tree whose one data file, in the working directory, holds
// the data as a disk file or as a device.
void PutTree(kavlorn_test::MemoryFiles& files, std::string_view data, bool device) {
  files.ChangeDirectory(DATA_DIRECTORY);
  if (device) {
    files.PutDevice(DATA_PATH, data);
  } else {
    files.PutFile(DATA_PATH, data);
  }
}

void CheckCompletion(std::string_view typed) {
  kavlorn_test::MemoryFiles files;
  PutTree(files, "", false);
  const conio::Completion completion = conio::CompleteFileName(
      typed, files.CurrentDrive(), [&](char drive) { return files.CurrentDirectory(drive); });
  if (completion.error) {
    Require(completion.error == conio::RunErrorNumber::kBadFileName ||
            completion.error == conio::RunErrorNumber::kDeviceUnavailable);
    return;
  }
  const conio::CompletedName& name = completion.name;
  Require(name.text.size() <= conio::COMPLETED_NAME_MAX && !name.path.empty());
  Require(name.drive >= 'A' && name.drive <= 'Z');
  for (const conio::NameComponent& component : name.path) {
    Require(!component.completed.empty() && component.completed.size() <= 12);
    Require(component.typed.find_first_of("\\/") == std::string::npos);
  }
  const conio::HostPath found = conio::FindOnHost(files, name);
  Require(found.error || files.Kind(found.path) != EntryKind::kMissing);
}

bool SameValues(const Reading& a, const Reading& b) {
  if (a.error != b.error || a.values.size() != b.values.size()) return false;
  return a.values.empty() ||
         std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(float)) == 0;
}

// Each port's open was given settings of their ranges only.
void CheckSerialOptions(const std::vector<conio::host::SerialOptions>& given) {
  for (const conio::host::SerialOptions& options : given) {
    Require(!options.speed || *options.speed > 0);
    Require(!options.parity ||
            std::string_view("NEOSM").find(*options.parity) != std::string_view::npos);
    Require(!options.data_bits || (*options.data_bits >= 5 && *options.data_bits <= 8));
    Require(!options.stop_bits || *options.stop_bits == 1 || *options.stop_bits == 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t most_per_read = std::size_t{bytes[0]} + 1;
  const std::size_t name_length = std::min<std::size_t>(bytes[1], size - 2);
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const std::string_view name = input.substr(2, name_length);
  const std::string_view data = input.substr(2 + name_length);

  CheckCompletion(name);

  kavlorn_test::MemoryFiles whole_blocks;
  PutTree(whole_blocks, data, false);
  const Reading reference = OpenAndRead(whole_blocks, "pts.txt");
  Require(whole_blocks.read_sizes.size() <= data.size() / conio::DISK_BLOCK + 2);
  kavlorn_test::MemoryFiles short_reads;
  PutTree(short_reads, data, false);
  short_reads.most_per_read = most_per_read;
  Require(SameValues(OpenAndRead(short_reads, "PTS.TXT"), reference));
  Require(short_reads.read_sizes.size() <= data.size() / most_per_read + 2);

  kavlorn_test::MemoryFiles device;
  PutTree(device, data, true);
  OpenAndRead(device, "../Sub Dir/pts.txt");
  Require(device.read_sizes.size() <= data.size() + 1);
  kavlorn_test::MemoryFiles port;
  port.PutDevice(PORT_PATH, data);
  OpenAndRead(port, "COM1:" + std::string(name));
  Require(port.read_sizes.size() <= data.size() + 1);
  CheckSerialOptions(port.serial_options);
  return 0;
}
