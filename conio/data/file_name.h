#pragma once
// The completion turns a typed data-file name into the name the lookup
// uses, and checks it on the way: the drive, the current directory, upper
// case, dot components and the 8.3 cut.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conio/base/run_error.h"

namespace conio {

inline constexpr std::size_t COMPLETED_NAME_MAX = 128;

struct NameComponent {
  char separator = '\\';  // the separator in front of it, as typed
  std::string typed;      // as typed; a name of the current directory as the host gives it
  std::string completed;  // upper case and cut to 8.3; the same for the current directory
};

struct CompletedName {
  char drive = 'A';
  std::vector<NameComponent> path;  // from the root down; the last one names the file
  std::string text;                 // such as C:\DATA\PTS.TXT
};

struct Completion {
  std::optional<RunErrorNumber> error =
      std::nullopt;  // the run-time error when the name is refused
  CompletedName name;
};

// A drive's current directory, its names from the root down, or nothing
// when there is no such drive or the host cannot tell it.
using DriveDirectory = std::function<std::optional<std::vector<std::string>>(char drive)>;

// The drive is current_drive unless the name gives one; only a relative
// name asks for its drive's current directory.
Completion CompleteFileName(std::string_view typed, char current_drive,
                            const DriveDirectory& current_directory);

}  // namespace conio
