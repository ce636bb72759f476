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
// component is "File not found"; a drive the host does not have has
// no paths at all. Where the host cannot tell (no search right on the way),
// the rest of the typed path goes to the open, which gives the reason.
HostPath FindOnHost(host::Files& files, const CompletedName& name);

// Returns, of the entries equal to completed ignoring case, the first in
// byte order.
std::optional<std::string> MatchIgnoringCase(const std::vector<std::string>& entries,
                                             std::string_view completed);

}  // namespace conio
