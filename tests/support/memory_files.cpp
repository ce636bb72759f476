#include "tests/support/memory_files.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace kavlorn_test {
namespace {

using conio::RunErrorNumber;
using conio::host::EntryKind;

// The names of a path from the root down; repeated and trailing
// separators name nothing.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// The one spelling of a path the tree is keyed by.
std::string Key(std::string_view path) {
  std::string key;
  for (const std::string& name : Components(path))
    key += "/" + name;
  return key.empty() ? "/" : key;
}

}  // namespace

MemoryFiles::MemoryFiles() {
  entries_["/"];
  keyboard_.kind = EntryKind::kOther;
  keyboard_.device = true;
}

MemoryFiles::Entry& MemoryFiles::Put(const std::string& path, EntryKind kind) {
  Entry* entry = &entries_.at("/");
  std::string at;
  for (const std::string& name : Components(path)) {
    at += "/" + name;
    const auto [place, added] = entries_.try_emplace(at);
    if (added) entry->names.push_back(name);
    entry = &place->second;
  }
  entry->kind = kind;
  return *entry;
}

void MemoryFiles::PutDirectory(const std::string& path) {
  Put(path, EntryKind::kDirectory);
}

void MemoryFiles::PutBytes(const std::string& path, std::string_view bytes, bool device) {
  Entry& entry = Put(path, EntryKind::kOther);
  entry.device = device;
  entry.bytes = std::vector<unsigned char>(bytes.begin(), bytes.end());
}

void MemoryFiles::ChangeDirectory(const std::string& path) {
  PutDirectory(path);
  working_directory_ = Components(path);
}

const MemoryFiles::Entry* MemoryFiles::Find(const std::string& path) const {
  const auto found = entries_.find(Key(path));
  return found == entries_.end() ? nullptr : &found->second;
}

EntryKind MemoryFiles::Kind(const std::string& path) {
  const Entry* entry = Find(path);
  return entry == nullptr ? EntryKind::kMissing : entry->kind;
}

bool MemoryFiles::ListDirectory(const std::string& path,
                                const std::function<void(std::string_view)>& take) {
  const Entry* entry = Find(path);
  if (listing_runs_out_of_memory) throw std::bad_alloc();
  if (entry == nullptr || unlisted.contains(Key(path))) return false;
  for (const std::string& name : entry->names)
    take(name);
  return true;
}

MemoryFiles::Opened MemoryFiles::Open(const Entry& entry) {
  const int handle = next_handle_++;
  open_.emplace(handle, OpenEntry{.entry = &entry});
  return {handle, std::nullopt};
}

MemoryFiles::Opened MemoryFiles::OpenForReading(const std::string& path) {
  const Entry* entry = Find(path);
  if (entry == nullptr) return {-1, RunErrorNumber::kFileNotFound};
  if (entry->kind == EntryKind::kDirectory) return {-1, RunErrorNumber::kPathFileAccessError};
  return Open(*entry);
}

MemoryFiles::Opened MemoryFiles::OpenKeyboard() {
  return Open(keyboard_);
}

MemoryFiles::Opened MemoryFiles::OpenSerialPort(int port,
                                                const conio::host::SerialOptions& options) {
  serial_options.push_back(options);
  const Entry* entry = Find(serial_ports.at(static_cast<std::size_t>(port - 1)));
  if (entry == nullptr || !entry->device) return {-1, RunErrorNumber::kDeviceUnavailable};
  return Open(*entry);
}

bool MemoryFiles::IsCharacterDevice(int handle) {
  return OpenAt(handle).entry->device;
}

MemoryFiles::Transfer MemoryFiles::Read(int handle, std::span<unsigned char> buffer) {
  OpenEntry& open = OpenAt(handle);
  if (open.entry->device) {
    if (keys_before_device_read.erase(device_reads) != 0) return {0, std::nullopt, true};
    ++device_reads;
  }
  read_sizes.push_back(buffer.size());
  const std::vector<unsigned char>& bytes = open.entry->bytes;
  // A file put again shorter reads on from its new end.
  const std::size_t next = std::min(open.next, bytes.size());
  const std::size_t count = std::min({buffer.size(), most_per_read, bytes.size() - next});
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(next), count, buffer.begin());
  open.next = next + count;
  return {count, std::nullopt};
}

std::optional<conio::RunErrorNumber> MemoryFiles::Close(int handle) {
  if (open_.erase(handle) == 0) throw std::out_of_range("a handle closed that is not open");
  closed.push_back(handle);
  return std::nullopt;
}

}  // namespace kavlorn_test
