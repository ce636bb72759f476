#pragma once
// The size the display model takes from a terminal of any size. The model
// and whatever draws it use this one size, so they always agree.

#include <algorithm>

#include "conio/host/host.h"

namespace conio::host {

// The model needs one row of text window above its bottom row; a terminal of
// one row shows the window's row and has no room for the bottom row.
constexpr int DISPLAY_ROWS_MIN = 2;
// The largest size the model follows. The biggest screens with the smallest
// fonts give a few hundred columns and rows, and the drawing keeps one byte
// per cell, so the model stays below a megabyte however large the window a
// process sets; a terminal beyond this shows the model in its bottom left
// corner and the rest of it is left alone.
constexpr int DISPLAY_COLUMNS_MAX = 1024;
constexpr int DISPLAY_ROWS_MAX = 1024;

constexpr ScreenSize DisplayModelSize(ScreenSize terminal) {
  return {std::clamp(terminal.columns, 1, DISPLAY_COLUMNS_MAX),
          std::clamp(terminal.rows, DISPLAY_ROWS_MIN, DISPLAY_ROWS_MAX)};
}

}  // namespace conio::host
