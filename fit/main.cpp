// kavlorn: the least-squares line through points typed in or read from a file.

#include "conio/posix/posix_console.h"
#include "conio/posix/posix_environment.h"
#include "conio/posix/posix_files.h"
#include "conio/posix/posix_terminal_mode.h"
#include "conio/program/termination.h"
#include "fit/dialogue.h"

int main() {
  conio::host::IgnoreWriteSignals();
  conio::host::PosixConsole console;
  conio::host::PosixEnvironment environment;
  conio::host::PosixFiles files;
  if (console.Flags().input_is_console) files.WatchTerminalKeys();
  // From here to the end a terminal on standard input is in raw mode, so
  // that Ctrl-C at a prompt arrives as the byte 3, which the line editor
  // reads as the break key, and not as a signal: the break then ends the
  // program through the same end steps as every other end. (While a data
  // source is read, the files let Ctrl-C alone raise SIGINT instead, since
  // no key is read then.) EndProcess gives the mode back before anything
  // goes to standard error, at every end.
  const conio::host::RawTerminalGuard raw_terminal(console.Flags());
  console.TakeTypedBeforeStart(raw_terminal.Typed());
  conio::host::Host host{console, environment, files};
  console.EndProcess(conio::RunProgram(host, fit::RunDialogue));
}
