#include "conio/web/web_disk.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

// Module.kavlornHost.addedEntries() lists the entries added since it was
// last called: {path, bytes} for a file (bytes a Uint8Array), {path} for a
// directory.
// clang-format off
EM_JS(int, JsAddedEntryCount, (), {
  Module.kavlornAdded = Module.kavlornHost.addedEntries();
  return Module.kavlornAdded.length;
});
EM_JS(char*, JsAddedEntryPath, (int index), { return allocateUTF8(Module.kavlornAdded[index].path); });
// The size of a file's bytes, or -1 for a directory.
EM_JS(int, JsAddedEntrySize, (int index), {
  const bytes = Module.kavlornAdded[index].bytes;
  return bytes ? bytes.length : -1;
});
EM_JS(void, JsAddedEntryBytes, (int index, unsigned char* into), {
  HEAPU8.set(Module.kavlornAdded[index].bytes, into);
});
EM_JS(void, JsAddedEntriesTaken, (), { delete Module.kavlornAdded; });
EM_JS(char*, JsWorkingDirectory, (), { return allocateUTF8(Module.kavlornHost.workingDirectory()); });
// clang-format on

namespace conio::host {
namespace {

std::string TakeText(char* text) {
  const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
  return owned.get();
}

}  // namespace

WebDisk::WebDisk() {
  TakeAddedEntries();
  ChangeDirectory(TakeText(JsWorkingDirectory()));
}

void WebDisk::TakeAddedEntries() {
  const int count = JsAddedEntryCount();
  for (int i = 0; i < count; ++i) {
    const std::string path = TakeText(JsAddedEntryPath(i));
    const int size = JsAddedEntrySize(i);
    if (size < 0) {
      PutDirectory(path);
      continue;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    JsAddedEntryBytes(i, reinterpret_cast<unsigned char*>(bytes.data()));
    PutFile(path, bytes);
  }
  JsAddedEntriesTaken();
}

EntryKind WebDisk::Kind(const std::string& path) {
  TakeAddedEntries();
  return MemoryDisk::Kind(path);
}

bool WebDisk::ListDirectory(const std::string& path,
                            const std::function<void(std::string_view)>& take) {
  TakeAddedEntries();
  return MemoryDisk::ListDirectory(path, take);
}

WebDisk::Opened WebDisk::OpenForReading(const std::string& path) {
  TakeAddedEntries();
  return MemoryDisk::OpenForReading(path);
}

}  // namespace conio::host
