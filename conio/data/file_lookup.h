#pragma once
// The lookup finds a completed data-file name on the host file system, one
// component at a time.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conio/data/file_name.h"
#include "conio/host/host.h"

namespace conio {

struct HostPath {
  std::string path;
  std::optional<RunErrorNumber> error =
      std::nullopt;  // the run-time error when the name is not there
};

// A component is the entry of its typed name when there is one, else the
// entry equal to its completed name ignoring case. A missing directory is
// "Path not found", and so is a file used as a directory; a missing last
// component is "File not found"; a directory that cannot be listed for a
// name not there as typed is "Path/File access error"; a drive the host
// does not have has no paths at all. Where the host cannot tell (no search right on the way),
// the rest of the typed path goes to the open, which gives the reason.
HostPath FindOnHost(host::Files& files, const CompletedName& name);

struct CaseBlindMatch {
  bool listed = true;  // false when the directory cannot be listed
  std::optional<std::string> entry = std::nullopt;
};

// Returns, of the entries of directory equal to completed ignoring case,
// the first in byte order. The entries are looked at one by one as the host lists them,
// so a directory of any size takes the memory of one name.
CaseBlindMatch MatchIgnoringCase(host::Files& files, const std::string& directory,
                                 std::string_view completed);

}  // namespace conio
