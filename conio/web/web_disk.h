#pragma once
// What the disk in memory holds at start, as the page's or node's script
// hands it over: the page's files in the root, which is the working
// directory; under node, the files of the working directory, at their own
// paths.

#include "conio/web/memory_disk.h"

namespace conio::host {

void LoadHostFiles(MemoryDisk& disk);

}  // namespace conio::host
