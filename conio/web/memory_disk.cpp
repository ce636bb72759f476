/*
 * Keeps a tree of entries in one map from full path to entry, where each directory also lists its
 * children's names in the order they were added. The Put functions build the tree, and lookups
 * bring a path to the map's spelling before they search. Opening gives a number tied to a pointer
 * to the entry and a read position of its own, so two handles on one file advance separately.
 */
#include "conio/web/memory_disk.h"

#include <algorithm>
#include <stdexcept>

#include "conio/host/path_names.h"

namespace conio::host {

std::string MemoryDisk::Key(std::string_view path) {
  std::string key;
  for (const std::string& name : PathNames(path))
    key += "/" + name;
  return key.empty() ? "/" : key;
}

MemoryDisk::MemoryDisk() {
  // The default entry is a directory. Put starts its walk here with at(), which would throw
  // without it.
  entries_["/"];
  keyboard_.kind = EntryKind::kOther;
  keyboard_.device = true;
}

// Walks down from the root, so "/data/pts.dat" makes "/data" first and then the file in it. A name
// joins its parent's list only when its entry is new, so putting a path twice lists it once.
MemoryDisk::Entry& MemoryDisk::Put(const std::string& path, EntryKind kind) {
  Entry* entry = &entries_.at("/");
  std::string at;
  for (const std::string& name : PathNames(path)) {
    at += "/" + name;
    const auto [place, added] = entries_.try_emplace(at);
    if (added) entry->names.push_back(name);
    entry = &place->second;
  }
  entry->kind = kind;
  return *entry;
}

void MemoryDisk::PutDirectory(const std::string& path) {
  Put(path, EntryKind::kDirectory);
}

void MemoryDisk::PutBytes(const std::string& path, std::string_view bytes, bool device) {
  Entry& entry = Put(path, EntryKind::kOther);
  entry.device = device;
  entry.bytes = std::vector<unsigned char>(bytes.begin(), bytes.end());
}

void MemoryDisk::ChangeDirectory(const std::string& path) {
  PutDirectory(path);
  working_directory_ = PathNames(path);
}

std::optional<std::vector<std::string>> MemoryDisk::CurrentDirectory(char drive) {
  if (drive != DRIVE) return std::nullopt;
  return working_directory_;
}

std::optional<std::string> MemoryDisk::DriveRoot(char drive) {
  if (drive != DRIVE) return std::nullopt;
  return "/";
}

const MemoryDisk::Entry* MemoryDisk::Find(const std::string& path) const {
  const auto found = entries_.find(Key(path));
  return found == entries_.end() ? nullptr : &found->second;
}

EntryKind MemoryDisk::Kind(const std::string& path) {
  const Entry* entry = Find(path);
  return entry == nullptr ? EntryKind::kMissing : entry->kind;
}

bool MemoryDisk::ListDirectory(const std::string& path,
                               const std::function<void(std::string_view)>& take) {
  const Entry* entry = Find(path);
  if (entry == nullptr) return false;
  for (const std::string& name : entry->names)
    take(name);
  return true;
}

MemoryDisk::Opened MemoryDisk::Open(const Entry& entry) {
  const int handle = next_handle_++;
  // The pointer stays good while the tree grows, since a std::map never moves its elements and no
  // entry is erased.
  open_.emplace(handle, OpenEntry{.entry = &entry});
  return {handle, std::nullopt};
}

MemoryDisk::Opened MemoryDisk::OpenForReading(const std::string& path) {
  const Entry* entry = Find(path);
  if (entry == nullptr) return {-1, RunErrorNumber::kFileNotFound};
  if (entry->kind == EntryKind::kDirectory) return {-1, RunErrorNumber::kPathFileAccessError};
  return Open(*entry);
}

MemoryDisk::Opened MemoryDisk::OpenKeyboard() {
  return Open(keyboard_);
}

MemoryDisk::Opened MemoryDisk::OpenSerialPort(int port, const SerialOptions&) {
  // Port 1 is index 0. Any port but 1 or 2 makes at() throw.
  const Entry* entry = Find(serial_ports.at(static_cast<std::size_t>(port - 1)));
  if (entry == nullptr || !entry->device) return {-1, RunErrorNumber::kDeviceUnavailable};
  return Open(*entry);
}

bool MemoryDisk::IsCharacterDevice(int handle) {
  return OpenAt(handle).entry->device;
}

MemoryDisk::Transfer MemoryDisk::Read(int handle, std::span<unsigned char> buffer) {
  OpenEntry& open = OpenAt(handle);
  const std::vector<unsigned char>& bytes = open.entry->bytes;
  // A file put again shorter reads on from its new end.
  const std::size_t next = std::min(open.next, bytes.size());
  // With 10 bytes, the position at 8 and room for 4, this gives 2; the next read gives 0, which is
  // the end. The position was capped first, as the unsigned subtraction would otherwise wrap
  // round.
  const std::size_t count = std::min(buffer.size(), bytes.size() - next);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(next), count, buffer.begin());
  open.next = next + count;
  return {count, std::nullopt};
}

std::optional<RunErrorNumber> MemoryDisk::Close(int handle) {
  if (open_.erase(handle) == 0) throw std::out_of_range("a handle closed that is not open");
  return std::nullopt;
}

}  // namespace conio::host
