#pragma once
// A change of the terminal's window size (SIGWINCH), or a resume after a
// stop, made visible to poll: the handler writes one byte into a pipe whose
// reading end the key wait watches beside standard input, so a change is
// never missed between a look and the wait.

namespace conio::host {

// Installs the handler once; gives the pipe's reading end, or -1 when no
// pipe could be made (then changes are seen at the next key only).
int WindowChangeFd();

// Whether a change came since the last call; empties the pipe.
bool TakeWindowChange();

// Async-signal-safe: a change to be seen, from a signal handler.
void NoteWindowChange();

}  // namespace conio::host
