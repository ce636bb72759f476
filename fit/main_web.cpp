// kavlorn as WebAssembly: in a web page's terminal, or under node with
// standard input and output as streams.

#include "conio/program/termination.h"
#include "conio/web/web_console.h"
#include "conio/web/web_disk.h"
#include "conio/web/web_environment.h"
#include "fit/dialogue.h"

int main() {
  int status = 0;
  {
    conio::host::WebConsole console;
    conio::host::WebEnvironment environment;
    conio::host::WebDisk disk;
    conio::host::Host host{console, environment, disk};
    status = conio::RunProgram(host, fit::RunDialogue);
    console.Flush();
    status = console.ExitStatus(status);
  }
  conio::host::AnnounceEnd(status);
  return status;
}
