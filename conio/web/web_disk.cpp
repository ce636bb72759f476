#include "conio/web/web_disk.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "conio/host/host_errors.h"
#include "conio/host/path_names.h"

// Paths and names cross as bytes, never as text, so that a name that is not
// UTF-8 is found under its own bytes. A refusal comes back as -2 - cause,
// the cause in the order of HostCause (conio/host/host_errors.h).
// clang-format off
EM_JS(char*, JsWorkingDirectory, (), { return allocateUTF8(Module.kavlornHost.disk.workingDirectory()); });
// 0 missing, 1 a directory, 2 a file or a device, 3 the host cannot tell.
EM_JS(int, JsKind, (const char* path, int length), {
  return Module.kavlornHost.disk.kind(HEAPU8.slice(path, path + length));
});
// A listing gives its names one at a time, so that a huge directory never
// lies in memory whole.
EM_JS(int, JsListStart, (const char* path, int length), {
  return Module.kavlornHost.disk.listStart(HEAPU8.slice(path, path + length)) ? 1 : 0;
});
// The length of the next name, -1 after the last, -2 when the listing broke
// off.
EM_JS(int, JsListNext, (), { return Module.kavlornHost.disk.listNext(); });
EM_JS(void, JsListedName, (unsigned char* into), { HEAPU8.set(Module.kavlornHost.disk.listedName(), into); });
EM_JS(void, JsListEnd, (), { Module.kavlornHost.disk.listEnd(); });
// A handle, or a refusal.
EM_JS(int, JsOpen, (const char* path, int length), {
  return Module.kavlornHost.disk.open(HEAPU8.slice(path, path + length));
});
EM_JS(int, JsOpenKeyboard, (), { return Module.kavlornHost.disk.openKeyboard(); });
EM_JS(int, JsIsDevice, (int handle), { return Module.kavlornHost.disk.isDevice(handle) ? 1 : 0; });
// The count of bytes read, -1 when the next piece of the file has to be
// fetched first, or a refusal.
EM_JS(int, JsRead, (int handle, unsigned char* into, int length), {
  return Module.kavlornHost.disk.read(handle, HEAPU8.subarray(into, into + length));
});
// Fetches the next piece of a page's file, which takes the page's events.
EM_ASYNC_JS(void, JsFetchPiece, (int handle), { await Module.kavlornHost.disk.fetchPiece(handle); });
// 0, or a refusal.
EM_JS(int, JsClose, (int handle), { return Module.kavlornHost.disk.close(handle); });
// clang-format on

namespace conio::host {
namespace {

constexpr int NEEDS_PIECE = -1;

HostCause CauseOf(int refusal) {
  return static_cast<HostCause>(-2 - refusal);
}

std::string TakeText(char* text) {
  const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
  return owned.get();
}

Files::Opened OpenedOf(int answer, HostOperation operation) {
  if (answer >= 0) return {answer, std::nullopt};
  return {-1, RunErrorFor(CauseOf(answer), operation)};
}

}  // namespace

std::optional<std::vector<std::string>> WebDisk::CurrentDirectory(char drive) {
  if (drive != DRIVE) return std::nullopt;
  return PathNames(TakeText(JsWorkingDirectory()));
}

std::optional<std::string> WebDisk::DriveRoot(char drive) {
  if (drive != DRIVE) return std::nullopt;
  return "/";
}

EntryKind WebDisk::Kind(const std::string& path) {
  constexpr EntryKind KINDS[] = {EntryKind::kMissing, EntryKind::kDirectory, EntryKind::kOther,
                                 EntryKind::kUnreachable};
  return KINDS[JsKind(path.data(), static_cast<int>(path.size()))];
}

bool WebDisk::ListDirectory(const std::string& path,
                            const std::function<void(std::string_view)>& take) {
  if (JsListStart(path.data(), static_cast<int>(path.size())) == 0) return false;
  std::string name;
  int length = 0;
  while ((length = JsListNext()) >= 0) {
    name.resize(static_cast<std::size_t>(length));
    JsListedName(reinterpret_cast<unsigned char*>(name.data()));
    take(name);
  }
  JsListEnd();
  // A listing cut short could have missed the name.
  return length == -1;
}

Files::Opened WebDisk::OpenForReading(const std::string& path) {
  return OpenedOf(JsOpen(path.data(), static_cast<int>(path.size())), HostOperation::kOpenFile);
}

Files::Opened WebDisk::OpenKeyboard() {
  return OpenedOf(JsOpenKeyboard(), HostOperation::kOpenPort);
}

Files::Opened WebDisk::OpenSerialPort(int, const SerialOptions&) {
  return {-1, RunErrorNumber::kDeviceUnavailable};
}

bool WebDisk::IsCharacterDevice(int handle) {
  return JsIsDevice(handle) != 0;
}

Files::Transfer WebDisk::Read(int handle, std::span<unsigned char> buffer) {
  for (;;) {
    const int got = JsRead(handle, buffer.data(), static_cast<int>(buffer.size()));
    if (got >= 0) return {static_cast<std::size_t>(got), std::nullopt};
    if (got == NEEDS_PIECE) {
      JsFetchPiece(handle);
      continue;
    }
    const HostOperation operation =
        IsCharacterDevice(handle) ? HostOperation::kDeviceTransfer : HostOperation::kFileTransfer;
    return {0, RunErrorFor(CauseOf(got), operation)};
  }
}

std::optional<RunErrorNumber> WebDisk::Close(int handle) {
  const bool device = IsCharacterDevice(handle);
  const int answer = JsClose(handle);
  if (answer == 0) return std::nullopt;
  return RunErrorFor(CauseOf(answer),
                     device ? HostOperation::kDeviceTransfer : HostOperation::kFileTransfer);
}

}  // namespace conio::host
