#include "conio/windows/windows_environment.h"

#include <windows.h>

#include "conio/windows/code_page_text.h"

namespace conio::host {

// The entries are compared here, case and all: the system's own look-up
// would ignore case.
std::optional<std::string> WindowsEnvironment::Value(std::string_view name) const {
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return std::nullopt;
  std::optional<std::string> value;
  for (const wchar_t* entry = block; *entry != L'\0' && !value;) {
    const std::u16string_view text(reinterpret_cast<const char16_t*>(entry));
    const std::string codes = CodesOf(text);
    if (codes.size() > name.size() && codes.starts_with(name) && codes[name.size()] == '=')
      value = codes.substr(name.size() + 1);
    entry += text.size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return value;
}

}  // namespace conio::host
