/*
 * Holds the terminal on standard input in raw mode while a guard object lives, and gives the saved
 * mode back when the guard ends, when a listed signal ends the program, and while SIGTSTP has it
 * stopped. The guard and the signal handlers share one set of file-level variables, so two guards
 * must not overlap. Both modes are filled in before a handler is installed, and raw_active tells
 * the handlers whether there is anything to restore.
 */
#include "conio/host/posix_terminal_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace conio::host {
namespace {

constexpr int STDIN = 0;

// Shared with the signal handlers, which only call tcsetattr on them.
termios saved_mode;
termios raw_mode;
volatile sig_atomic_t raw_active = 0;

constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV,
                                  SIGBUS,  SIGFPE, SIGILL,  SIGABRT};

void RestoreSaved() {
  if (raw_active) ::tcsetattr(STDIN, TCSANOW, &saved_mode);
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

// Restores the terminal, then lets the signal do what it would have done.
void OnEndingSignal(int signal_number) {
  RestoreSaved();
  raw_active = 0;
  // The raised signal stays blocked until this handler returns; the default action then ends the
  // process, so its parent sees the true cause.
  Install(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void OnStop(int) {
  RestoreSaved();
  Install(SIGTSTP, SIG_DFL);
  // SIGTSTP is blocked while its own handler runs; unless it is unblocked, the raise stays pending
  // and the process does not stop at this point.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Running again.
  Install(SIGTSTP, OnStop);
  if (raw_active) ::tcsetattr(STDIN, TCSANOW, &raw_mode);
}

// Covers stops that OnStop does not see, such as SIGSTOP, after which the terminal may have been
// left in another mode.
void OnContinue(int) {
  if (raw_active) ::tcsetattr(STDIN, TCSANOW, &raw_mode);
}

termios MakeRaw(termios mode) {
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Without output processing a line feed no longer returns to column 1, so whatever is written
  // must send its own CR.
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag = (mode.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  // A read returns as soon as one byte is there, with no timer.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace

RawTerminalGuard::RawTerminalGuard() {
  if (::isatty(STDIN) != 1 || ::tcgetattr(STDIN, &saved_mode) != 0) return;
  raw_mode = MakeRaw(saved_mode);
  for (int signal_number : ENDING_SIGNALS)
    Install(signal_number, OnEndingSignal);
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  // TCSANOW: switching modes must not drop what the user already typed.
  if (::tcsetattr(STDIN, TCSANOW, &raw_mode) == 0) raw_active = 1;
}

RawTerminalGuard::~RawTerminalGuard() {
  RestoreSaved();
  raw_active = 0;
}

void IgnoreBrokenPipes() {
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace conio::host
