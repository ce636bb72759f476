#pragma once
// A change of the terminal's window size (SIGWINCH), or a resume after a
// stop, kept until the key wait looks: the handler writes one byte into a
// pipe. SIGWINCH also interrupts the key wait's read.

namespace conio::host {

// Installs the handler once; gives the pipe's reading end, or -1 when no
// pipe could be made (then no change is seen).
int WindowChangeFd();

// Whether a change came since the last call; empties the pipe.
bool TakeWindowChange();

// Async-signal-safe: a change to be seen, from a signal handler.
void NoteWindowChange();

}  // namespace conio::host
