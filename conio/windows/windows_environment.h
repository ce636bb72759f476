#pragma once
#include "conio/host/host.h"

namespace conio::host {

// The process environment, its values in the console's character set.
class WindowsEnvironment final : public Environment {
 public:
  std::optional<std::string> Value(std::string_view name) const override;
};

}  // namespace conio::host
