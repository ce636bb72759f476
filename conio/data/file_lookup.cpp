#include "conio/data/file_lookup.h"

#include <algorithm>

#include "conio/base/ascii_case.h"
#include "conio/base/run_error.h"

namespace conio {
namespace {

using host::EntryKind;

bool EqualIgnoringCase(std::string_view entry, std::string_view completed) {
  return std::ranges::equal(entry, completed,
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

CaseBlindMatch MatchIgnoringCase(host::Files& files, const std::string& directory,
                                 std::string_view completed) {
  CaseBlindMatch match;
  match.listed = files.ListDirectory(directory, [&](std::string_view entry) {
    if (EqualIgnoringCase(entry, completed) && (!match.entry || entry < *match.entry))
      match.entry = entry;
  });
  return match;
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
      const CaseBlindMatch match = MatchIgnoringCase(files, directory, component.completed);
      if (!match.listed) return {"", RunErrorNumber::kPathFileAccessError};
      if (!match.entry)
        return {"", last ? RunErrorNumber::kFileNotFound : RunErrorNumber::kPathNotFound};
      entry = directory + *match.entry;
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
