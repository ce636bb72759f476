#pragma once
// The names of a host path, for a host whose paths are names between
// slashes.

#include <string>
#include <string_view>
#include <vector>

namespace conio::host {

// The names from the root down; repeated and trailing separators name
// nothing.
std::vector<std::string> PathNames(std::string_view path);

}  // namespace conio::host
