#pragma once
#include "conio/host/host.h"

namespace conio::host {

// The process environment as it was at start.
class PosixEnvironment final : public Environment {
 public:
  std::optional<std::string> Value(std::string_view name) const override;
};

}  // namespace conio::host
