#pragma once
#include "conio/host/host.h"

namespace conio::host {

// Files opened read-only; never created or written.
class PosixFiles final : public Files {
 public:
  Opened OpenForReading(const std::string& path) override;
  Transfer Read(int handle, std::span<unsigned char> buffer) override;
  int Close(int handle) override;
  bool IsCharacterDevice(int handle) override;
  std::optional<std::string> CurrentDirectory() override;
};

}  // namespace conio::host
