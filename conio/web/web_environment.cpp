#include "conio/web/web_environment.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

// The entry's value as a string the caller frees, or null without one.
// clang-format off
EM_JS(char*, JsEnvironmentValue, (const char* name, int length), {
  const value = Module.kavlornHost.environmentValue(UTF8ToString(name, length));
  if (value === null || value === undefined) return 0;
  return allocateUTF8(value);
});
// clang-format on

namespace conio::host {

std::optional<std::string> WebEnvironment::Value(std::string_view name) const {
  const std::unique_ptr<char, decltype(&std::free)> value(
      JsEnvironmentValue(name.data(), static_cast<int>(name.size())), &std::free);
  if (!value) return std::nullopt;
  return std::string(value.get());
}

}  // namespace conio::host
