/*
 * Cuts a path at its slashes in one forward pass, copying out the non-empty pieces.
 */
#include "conio/host/path_names.h"

#include <algorithm>

namespace conio::host {

// With no slash left, min turns npos into the path's size, so the last name ends there; "." and
// ".." are kept as names.
std::vector<std::string> PathNames(std::string_view path) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace conio::host
