// kavlorn for Windows: the least-squares line through points typed in or
// read from a file, on the Windows console.

#include "conio/program/termination.h"
#include "conio/windows/windows_console.h"
#include "conio/windows/windows_environment.h"
#include "conio/windows/windows_files.h"
#include "fit/dialogue.h"

int main() {
  conio::host::WindowsConsole console;
  conio::host::WindowsEnvironment environment;
  conio::host::WindowsFiles files;
  if (console.Flags().input_is_console) files.WatchConsoleKeys();
  conio::host::Host host{console, environment, files};
  return console.ExitStatus(conio::RunProgram(host, fit::RunDialogue));
}
