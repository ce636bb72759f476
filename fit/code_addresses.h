#pragma once
// The code offset of every place in the program that can raise a run-time
// error, in the order the places stand in the program. The report shows the
// offset, so the same place always gives the same address.

#include "conio/base/run_error.h"

namespace fit::at {

using conio::CodeAddress;

// The dialogue.
inline constexpr CodeAddress FIRST_ANSWER{0x0052};
inline constexpr CodeAddress POINT_INDEX{0x00A1};
inline constexpr CodeAddress ENTER_X{0x00C7};
inline constexpr CodeAddress ENTER_Y{0x0106};
inline constexpr CodeAddress MORE_ANSWER{0x0124};
inline constexpr CodeAddress NEXT_KEYBOARD_POINT{0x0161};
inline constexpr CodeAddress FILE_NAME{0x0191};
inline constexpr CodeAddress OPEN_FILE{0x01A6};
inline constexpr CodeAddress END_OF_FILE_TEST{0x01C0};
inline constexpr CodeAddress READ_X{0x01F1};
inline constexpr CodeAddress READ_Y{0x0206};
inline constexpr CodeAddress NEXT_FILE_POINT{0x0219};
inline constexpr CodeAddress CLOSE_FILE{0x0239};
inline constexpr CodeAddress COUNT_FILE_POINTS{0x0250};

// FitLine.
inline constexpr CodeAddress FIT_INDEX{0x0333};
inline constexpr CodeAddress FIT_SUM_X{0x0348};
inline constexpr CodeAddress FIT_SUM_Y{0x035D};
inline constexpr CodeAddress FIT_SUM_XX{0x037A};
inline constexpr CodeAddress FIT_SUM_XY{0x0397};
inline constexpr CodeAddress FIT_NEXT_I{0x03A9};
inline constexpr CodeAddress FIT_MEAN_X{0x03C3};
inline constexpr CodeAddress FIT_MEAN_Y{0x03D5};
inline constexpr CodeAddress FIT_SLOPE{0x0400};
inline constexpr CodeAddress FIT_INTERCEPT{0x0418};

}  // namespace fit::at
