#pragma once
// Completing and checking a typed data-file name: the drive, the current
// directory, upper case, dot components and the 8.3 cut.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conio/base/run_error.h"

namespace conio {

// The host's one drive; its root is the host's root.
inline constexpr char HOST_DRIVE = 'C';
inline constexpr std::size_t COMPLETED_NAME_MAX = 128;

struct NameComponent {
  char separator = '\\';  // the separator in front of it, as typed
  std::string typed;      // as typed; a name of the current directory as the host gives it
  std::string completed;  // upper case and cut to 8.3; the same for the current directory
};

struct CompletedName {
  char drive = HOST_DRIVE;
  std::vector<NameComponent> path;  // from the root down; the last one names the file
  std::string text;                 // such as C:\DATA\PTS.TXT
};

struct Completion {
  std::optional<RunErrorNumber> error =
      std::nullopt;  // the run-time error when the name is refused
  CompletedName name;
};

// current_directory: the names of the host drive's current directory from
// the root down, or nothing when the host cannot tell it.
Completion CompleteFileName(std::string_view typed,
                            const std::optional<std::vector<std::string>>& current_directory);

}  // namespace conio
