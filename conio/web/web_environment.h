#pragma once
// The environment of the program built as WebAssembly: node's process
// environment; a web page has none.

#include "conio/host/host.h"

namespace conio::host {

class WebEnvironment final : public Environment {
 public:
  std::optional<std::string> Value(std::string_view name) const override;
};

}  // namespace conio::host
