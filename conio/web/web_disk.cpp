#include "conio/web/web_disk.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

// Module.kavlornHost.entries() lists the disk's entries: {path, bytes} for a
// file (bytes a Uint8Array), {path} for a directory.
// clang-format off
EM_JS(int, JsEntryCount, (), {
  Module.kavlornEntries = Module.kavlornHost.entries();
  return Module.kavlornEntries.length;
});
EM_JS(char*, JsEntryPath, (int index), {
  const path = Module.kavlornEntries[index].path;
  const size = lengthBytesUTF8(path) + 1;
  const text = _malloc(size);
  stringToUTF8(path, text, size);
  return text;
});
// The size of a file's bytes, or -1 for a directory.
EM_JS(int, JsEntrySize, (int index), {
  const bytes = Module.kavlornEntries[index].bytes;
  return bytes ? bytes.length : -1;
});
EM_JS(void, JsEntryBytes, (int index, unsigned char* into), {
  HEAPU8.set(Module.kavlornEntries[index].bytes, into);
});
EM_JS(char*, JsWorkingDirectory, (), {
  const path = Module.kavlornHost.workingDirectory();
  const size = lengthBytesUTF8(path) + 1;
  const text = _malloc(size);
  stringToUTF8(path, text, size);
  return text;
});
EM_JS(void, JsEntriesTaken, (), { delete Module.kavlornEntries; });
// clang-format on

namespace conio::host {
namespace {

std::string TakeText(char* text) {
  const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
  return owned.get();
}

}  // namespace

void LoadHostFiles(MemoryDisk& disk) {
  const int count = JsEntryCount();
  for (int i = 0; i < count; ++i) {
    const std::string path = TakeText(JsEntryPath(i));
    const int size = JsEntrySize(i);
    if (size < 0) {
      disk.PutDirectory(path);
      continue;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    JsEntryBytes(i, reinterpret_cast<unsigned char*>(bytes.data()));
    disk.PutFile(path, bytes);
  }
  JsEntriesTaken();
  disk.ChangeDirectory(TakeText(JsWorkingDirectory()));
}

}  // namespace conio::host
