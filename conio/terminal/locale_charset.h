#pragma once
// Whether the terminal's locale names UTF-8 as its character set, so that it
// sends typed characters and shows the drawing's graphics in UTF-8.

#include <string>

#include "conio/host/host.h"

namespace conio::host {

// The terminal's locale: the first of LC_ALL, LC_CTYPE and LANG that is set
// decides; empty when none is.
std::string LocaleName(const Environment& environment);
bool LocaleIsUtf8(const Environment& environment);

}  // namespace conio::host
