#include "conio/data/file_lookup.h"

#include <algorithm>

#include "conio/base/ascii_case.h"
#include "conio/base/run_error.h"

namespace conio {
namespace {

using host::EntryKind;

bool EqualIgnoringCase(std::string_view entry, std::string_view completed) {
  return std::equal(entry.begin(), entry.end(), completed.begin(), completed.end(),
                    [](char a, char b) { return UpperLetter(a) == UpperLetter(b); });
}

std::string TypedRest(std::string path, const std::vector<NameComponent>& components,
                      std::size_t from) {
  for (std::size_t i = from; i < components.size(); ++i) {
    path += '/';
    path += components[i].typed;
  }
  return path;
}

}  // namespace

std::optional<std::string> MatchIgnoringCase(const std::vector<std::string>& entries,
                                             std::string_view completed) {
  std::optional<std::string> first;
  for (const std::string& entry : entries) {
    if (EqualIgnoringCase(entry, completed) && (!first || entry < *first)) first = entry;
  }
  return first;
}

HostPath FindOnHost(host::Files& files, const CompletedName& name) {
  const auto root = files.DriveRoot(name.drive);
  if (!root) return {"", RunErrorNumber::kPathNotFound};
  std::string directory = *root;
  for (std::size_t i = 0; i < name.path.size(); ++i) {
    const NameComponent& component = name.path[i];
    const bool last = i + 1 == name.path.size();
    std::string entry = directory + component.typed;
    EntryKind kind = files.Kind(entry);
    if (kind == EntryKind::kMissing) {
      const auto match = MatchIgnoringCase(files.DirectoryEntries(directory), component.completed);
      if (!match) return {"", last ? RunErrorNumber::kFileNotFound : RunErrorNumber::kPathNotFound};
      entry = directory + *match;
      kind = files.Kind(entry);
    }
    if (kind == EntryKind::kUnreachable) return {TypedRest(entry, name.path, i + 1), std::nullopt};
    if (last) return {entry, std::nullopt};
    if (kind != EntryKind::kDirectory) return {"", RunErrorNumber::kPathNotFound};
    directory = entry + '/';
  }
  return {"",
          RunErrorNumber::kFileNotFound};  // no component: the completion never gives such a name
}

}  // namespace conio
