#pragma once
// The program's one run: the banner, the choice of keyboard or file, the
// points, the count, the fit and its report.

#include "conio/program/runtime.h"

namespace fit {

// Its return is the normal end of the program; a run-time error or a break
// ends it earlier.
void RunDialogue(conio::Runtime& runtime);

}  // namespace fit
