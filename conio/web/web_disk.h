#pragma once
// The disk in memory with what the page's or node's script hands over: the
// page's files in the root, which is the working directory, and each file
// the user adds while the program runs, in time for the next look at the
// disk; under node, the files of the working directory, at their own paths.

#include "conio/web/memory_disk.h"

namespace conio::host {

class WebDisk final : public MemoryDisk {
 public:
  WebDisk();

  EntryKind Kind(const std::string& path) override;
  bool ListDirectory(const std::string& path,
                     const std::function<void(std::string_view)>& take) override;
  Opened OpenForReading(const std::string& path) override;

 private:
  // Puts what the script has added since it was last asked.
  void TakeAddedEntries();
};

}  // namespace conio::host
