/*
 * Finds a variable's value by scanning the process's environ entries in order.
 */
#include "conio/posix/posix_environment.h"

#include <unistd.h>

namespace conio::host {

std::optional<std::string> PosixEnvironment::Value(std::string_view name) const {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The '=' keeps a search for LANG from matching LANGUAGE=en.
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
      return std::string(text.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

}  // namespace conio::host
