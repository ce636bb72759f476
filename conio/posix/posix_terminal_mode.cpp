#include "conio/posix/posix_terminal_mode.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "conio/posix/posix_window_change.h"
#include "conio/posix/retry.h"

namespace conio::host {
namespace {

constexpr int STDIN = 0;

// Shared with the signal handlers, which only call tcsetattr and write with
// them.
termios saved_mode;
termios raw_mode;
volatile sig_atomic_t raw_active = 0;
char cursor_restore[64];
volatile sig_atomic_t cursor_restore_length = 0;
volatile sig_atomic_t cursor_restore_fd = -1;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resumes = 0;  // every resume, counted

// Running again: the display is drawn again at the next chance, and the
// key wait looks at the window's size, which may have changed meanwhile
// without a signal to this stopped program.
void NoteResumed() {
  resumed = 1;
  resumes = resumes + 1;
  NoteWindowChange();
}

// Every signal whose default action ends the process; the real-time signals
// are added where they are installed.
constexpr int ENDING_SIGNALS[] = {
    SIGTERM, SIGHUP,  SIGQUIT, SIGINT,  SIGSEGV, SIGBUS,    SIGFPE,
    SIGILL,  SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP, SIGIO,   SIGSTKFLT, SIGPWR,
};

// Only async-signal-safe calls: the signal handlers use this too.
void RestoreSaved() {
  if (raw_active) RetryInterrupted([] { return ::tcsetattr(STDIN, TCSANOW, &saved_mode); });
  if (cursor_restore_length > 0) {
    WriteAll(cursor_restore_fd, {cursor_restore, static_cast<std::size_t>(cursor_restore_length)});
  }
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

// A signal ignored when the program started (a background job's SIGINT)
// stays ignored.
void InstallUnlessIgnored(int signal_number, void (*handler)(int)) {
  struct sigaction current {};
  if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  Install(signal_number, handler);
}

// Restores the terminal, then lets the signal do what it would have done.
void OnEndingSignal(int signal_number) {
  RestoreSaved();
  raw_active = 0;
  Install(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void OnStop(int) {
  RestoreSaved();
  Install(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Running again, or never stopped (a stop is dropped in an orphaned
  // process group): the terminal was handed back either way.
  Install(SIGTSTP, OnStop);
  if (raw_active) ::tcsetattr(STDIN, TCSANOW, &raw_mode);
  NoteResumed();
}

// Running again after a stop, whoever stopped the program: the terminal
// goes back to raw mode, and the display is drawn again at the next chance,
// since the shell wrote on the screen meanwhile.
void OnContinue(int) {
  if (raw_active) ::tcsetattr(STDIN, TCSANOW, &raw_mode);
  NoteResumed();
}

termios MakeRaw(termios mode) {
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag = (mode.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace

RawTerminalGuard::RawTerminalGuard(ConsoleFlags flags) {
  const bool input_is_terminal = flags.input_is_console;
  // With no terminal at all there is nothing to give back.
  if (!input_is_terminal && !flags.output_is_console) return;
  for (int signal_number : ENDING_SIGNALS)
    InstallUnlessIgnored(signal_number, OnEndingSignal);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    InstallUnlessIgnored(signal_number, OnEndingSignal);
  InstallUnlessIgnored(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  if (!input_is_terminal || RetryInterrupted([] { return ::tcgetattr(STDIN, &saved_mode); }) != 0)
    return;
  raw_mode = MakeRaw(saved_mode);
  // TCSANOW: switching modes must not drop what the user already typed.
  if (RetryInterrupted([] { return ::tcsetattr(STDIN, TCSANOW, &raw_mode); }) != 0) return;
  raw_active = 1;
  // Without the line discipline every byte it held is readable now.
  int waiting = 0;
  if (RetryInterrupted([&] { return ::ioctl(STDIN, FIONREAD, &waiting); }) == 0 && waiting > 0)
    typed_ = {static_cast<std::size_t>(waiting), (saved_mode.c_iflag & ICRNL) != 0};
}

RawTerminalGuard::~RawTerminalGuard() {
  RestoreSaved();
  raw_active = 0;
  cursor_restore_length = 0;
}

void SetCursorRestore(int fd, std::string_view bytes) {
  // Taken away first, so a signal meanwhile never writes half a sequence.
  cursor_restore_length = 0;
  const std::size_t length = std::min(bytes.size(), sizeof cursor_restore);
  std::memcpy(cursor_restore, bytes.data(), length);
  cursor_restore_fd = fd;
  cursor_restore_length = static_cast<sig_atomic_t>(length);
}

int ResumeCount() {
  return resumes;
}

bool TakeResumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

void IgnoreBrokenPipes() {
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace conio::host
