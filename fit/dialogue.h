#pragma once
// The program's one run: the banner, the choice of keyboard or file, the
// points, the count, the fit and its report.

#include "conio/runtime.h"

namespace fit {

// Ends the program through EndProgram, or earlier by a run-time error or a
// break; never returns normally.
void RunDialogue(conio::Runtime& runtime);

}  // namespace fit
