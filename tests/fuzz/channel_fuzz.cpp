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
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "conio/base/run_error.h"
#include "conio/data/channel_bytes.h"
#include "conio/data/channels.h"
#include "conio/data/file_lookup.h"
#include "conio/data/file_name.h"
#include "tests/support/raised.h"

namespace {

using conio::host::EntryKind;

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::vector<std::string> WORKING_DIRECTORY = {"data", "Sub Dir"};
const std::string DATA_PATH = "/data/Sub Dir/pts.txt";
constexpr char DRIVE = 'C';

std::optional<std::vector<std::string>> DirectoryOf(char drive) {
  if (drive != DRIVE) return std::nullopt;
  return WORKING_DIRECTORY;
}

// A small fixed tree with one data file; its bytes are the fuzzer's own
// buffer, so a read past them is caught.
class MemoryFiles final : public conio::host::Files {
 public:
  MemoryFiles(std::string_view data, std::size_t most_per_read, bool device)
      : data_(data), most_per_read_(most_per_read), device_(device) {}

  char CurrentDrive() override { return DRIVE; }
  std::optional<std::vector<std::string>> CurrentDirectory(char drive) override {
    return DirectoryOf(drive);
  }
  std::optional<std::string> DriveRoot(char drive) override {
    return drive == DRIVE ? std::optional<std::string>("/") : std::nullopt;
  }
  EntryKind Kind(const std::string& path) override {
    if (DIRECTORIES.contains(path + "/") || path == "/") return EntryKind::kDirectory;
    return path == DATA_PATH ? EntryKind::kOther : EntryKind::kMissing;
  }
  std::vector<std::string> DirectoryEntries(const std::string& path) override {
    const auto found = DIRECTORIES.find(path);
    return found == DIRECTORIES.end() ? std::vector<std::string>{} : found->second;
  }
  Opened OpenForReading(const std::string& path) override {
    if (path != DATA_PATH) return {-1, conio::RunErrorNumber::kFileNotFound};
    return {HANDLE, std::nullopt};
  }
  Opened OpenKeyboard() override { return {-1, conio::RunErrorNumber::kDeviceUnavailable}; }
  Opened OpenSerialPort(int port, const conio::host::SerialOptions& options) override {
    Require(port == 1 || port == 2);
    Require(!options.speed || *options.speed > 0);
    Require(!options.parity ||
            std::string_view("NEOSM").find(*options.parity) != std::string_view::npos);
    Require(!options.data_bits || (*options.data_bits >= 5 && *options.data_bits <= 8));
    Require(!options.stop_bits || *options.stop_bits == 1 || *options.stop_bits == 2);
    return {HANDLE, std::nullopt};
  }
  bool IsCharacterDevice(int) override { return device_; }
  bool SwitchToRawTransfer(int) override { return true; }
  Transfer Read(int handle, std::span<unsigned char> buffer) override {
    Require(handle == HANDLE);
    const std::size_t count = std::min({buffer.size(), most_per_read_, data_.size() - next_});
    std::memcpy(buffer.data(), data_.data() + next_, count);
    next_ += count;
    ++reads;
    return {count, std::nullopt};
  }
  std::optional<conio::RunErrorNumber> Close(int handle) override {
    Require(handle == HANDLE);
    return std::nullopt;
  }

  std::size_t reads = 0;

 private:
  static constexpr int HANDLE = 3;
  inline static const std::map<std::string, std::vector<std::string>> DIRECTORIES = {
      {"/", {"data"}},
      {"/data/", {"Sub Dir"}},
      {"/data/Sub Dir/", {"pts.txt"}},
  };
  std::string_view data_;
  std::size_t most_per_read_;
  bool device_;
  std::size_t next_ = 0;
};

void CheckCompletion(std::string_view typed) {
  const conio::Completion completion = conio::CompleteFileName(typed, DRIVE, DirectoryOf);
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
  MemoryFiles files("", 1, false);
  const conio::HostPath found = conio::FindOnHost(files, name);
  Require(found.error || files.Kind(found.path) != EntryKind::kMissing);
}

struct Outcome {
  std::vector<float> values;
  std::optional<conio::RunErrorNumber> error = std::nullopt;
};

// The program's loop: up to 1000 pairs, each after a false end-of-file test.
Outcome ReadPairs(conio::host::Files& files, const std::string& name) {
  constexpr conio::CodeAddress AT{0};
  Outcome outcome;
  conio::Channels channels(files);
  outcome.error = kavlorn_test::RaisedNumber([&] {
    channels.OpenForInput(name, 1, AT);
    for (int i = 0; i < 1000 && channels.EndOfFileTest(1, AT) == 0; ++i) {
      auto read = channels.BeginRead(1, AT);
      for (int target = 0; target < 2; ++target) {
        float value = 0;
        read.Number(value, AT);
        outcome.values.push_back(value);
      }
    }
  });
  return outcome;
}

bool SameValues(const Outcome& a, const Outcome& b) {
  if (a.error != b.error || a.values.size() != b.values.size()) return false;
  return a.values.empty() ||
         std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(float)) == 0;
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

  MemoryFiles whole_blocks(data, conio::DISK_BLOCK, false);
  const Outcome reference = ReadPairs(whole_blocks, "pts.txt");
  Require(whole_blocks.reads <= data.size() / conio::DISK_BLOCK + 2);
  MemoryFiles short_reads(data, most_per_read, false);
  Require(SameValues(ReadPairs(short_reads, "PTS.TXT"), reference));
  Require(short_reads.reads <= data.size() / most_per_read + 2);

  MemoryFiles device(data, most_per_read, true);
  ReadPairs(device, "../Sub Dir/pts.txt");
  Require(device.reads <= data.size() + 1);
  MemoryFiles port(data, most_per_read, true);
  ReadPairs(port, "COM1:" + std::string(name));
  Require(port.reads <= data.size() + 1);
  return 0;
}
