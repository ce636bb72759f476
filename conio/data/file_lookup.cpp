#include "conio/data/file_lookup.h"

#include <algorithm>

#include "conio/base/ascii_case.h"
#include "conio/base/code_page_utf8.h"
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

// An entry found on the way; no path when none was.
struct Entry {
  std::string path;
  EntryKind kind = EntryKind::kMissing;
  // False when the directory had to be listed and could not be.
  bool listed = true;
};

// The entry of the typed name, else the one equal to the completed name
// ignoring case.
Entry FindEntry(host::Files& files, const std::string& directory, const std::string& typed,
                std::string_view completed) {
  Entry found{directory + typed};
  found.kind = files.Kind(found.path);
  if (found.kind != EntryKind::kMissing) return found;
  const CaseBlindMatch match = MatchIgnoringCase(files, directory, completed);
  if (!match.entry) return {"", EntryKind::kMissing, match.listed};
  found.path = directory + *match.entry;
  found.kind = files.Kind(found.path);
  return found;
}

// A component's characters are code page 437 codes: as bytes they find
// what they always found, and a name typed on a UTF-8 keyboard (é is 130)
// is then looked for under its UTF-8 form, the form a UTF-8 disk names it by.
Entry FindComponent(host::Files& files, const std::string& directory,
                    const NameComponent& component) {
  const Entry found = FindEntry(files, directory, component.typed, component.completed);
  if (!found.path.empty() || !found.listed) return found;
  const std::string utf8_typed = Utf8OfCodes(component.typed);
  if (utf8_typed == component.typed) return found;
  return FindEntry(files, directory, utf8_typed, Utf8OfCodes(component.completed));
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
    const Entry found = FindComponent(files, directory, component);
    if (!found.listed) return {"", RunErrorNumber::kPathFileAccessError};
    if (found.path.empty())
      return {"", last ? RunErrorNumber::kFileNotFound : RunErrorNumber::kPathNotFound};
    const std::string& entry = found.path;
    const EntryKind kind = found.kind;
    if (kind == EntryKind::kUnreachable) return {TypedRest(entry, name.path, i + 1), std::nullopt};
    if (last) return {entry, std::nullopt};
    if (kind != EntryKind::kDirectory) return {"", RunErrorNumber::kPathNotFound};
    directory = entry + '/';
  }
  return {"",
          RunErrorNumber::kFileNotFound};  // no component: the completion never gives such a name
}

}  // namespace conio
