#include "conio/posix/posix_terminal_mode.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "conio/posix/posix_switched_lines.h"
#include "conio/posix/posix_window_change.h"
#include "conio/posix/retry.h"

namespace conio::host {
namespace {

constexpr int STDIN = 0;

// Shared with the signal handlers, which only call tcsetattr and write with
// them.
termios saved_mode;
termios raw_mode;
// Raw mode but for the interrupt key, which raises SIGINT, while a data
// source is read.
termios raw_interrupt_mode;
// Set before the switch to raw mode, after saved_mode was read: the atomic
// store keeps that order for a handler, which may come between the switch
// and the next instruction.
std::atomic<int> raw_active = 0;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers read it");
volatile sig_atomic_t interrupt_key_on = 0;
volatile sig_atomic_t interrupt_typed = 0;
// Set while a wait of UnlessInterrupted may be cut short by a jump back.
volatile sig_atomic_t interrupt_jump_armed = 0;
sigjmp_buf interrupt_jump;
char cursor_restore[64];
volatile sig_atomic_t cursor_restore_length = 0;
volatile sig_atomic_t cursor_restore_fd = -1;
// The same terminal opened once more, not blocking, for the handlers: a
// handler that waited for a terminal whose reader stalled would hold the end
// as long as the stall, so what it cannot write at once is given up. A
// description of its own keeps the flag away from the shell's.
volatile sig_atomic_t handler_fd = -1;
// What a stop writes after the cursor's bytes: the program's rows cleared
// for the shell.
char stop_bytes[64];
volatile sig_atomic_t stop_bytes_length = 0;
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
// are added where they are installed. SIGPIPE and SIGXFSZ are ignored from
// the start (IgnoreWriteSignals).
constexpr int ENDING_SIGNALS[] = {
    SIGTERM, SIGHUP,  SIGQUIT,   SIGINT,  SIGSEGV, SIGBUS, SIGFPE,  SIGILL, SIGABRT,   SIGUSR1,
    SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS, SIGTRAP, SIGIO,  SIGSTKFLT, SIGPWR,
};

const termios& RawMode() {
  return interrupt_key_on ? raw_interrupt_mode : raw_mode;
}

void RestoreSavedMode() {
  if (raw_active) RetryInterrupted([] { return ::tcsetattr(STDIN, TCSANOW, &saved_mode); });
}

// Only async-signal-safe calls, and none that waits for the terminal.
void WriteAtOnce(const char* kept, sig_atomic_t length) {
  if (length <= 0 || handler_fd < 0) return;
  std::string_view bytes(kept, static_cast<std::size_t>(length));
  while (!bytes.empty()) {
    const ssize_t written =
        RetryInterrupted([&] { return ::write(handler_fd, bytes.data(), bytes.size()); });
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void HandBackAtOnce() {
  RestoreSavedMode();
  WriteAtOnce(cursor_restore, cursor_restore_length);
}

int OpenNotBlocking(int fd) {
  char name[128];
  if (::ttyname_r(fd, name, sizeof name) != 0) return -1;
  return RetryInterrupted(
      [&] { return ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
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

// Restores the terminal and the data lines, then lets the signal do what it
// would have done.
// The data lines come first: they need no terminal to wait for.
void OnEndingSignal(int signal_number) {
  RestoreSwitchedLines();
  HandBackAtOnce();
  raw_active = 0;
  Install(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// The terminal's interrupt key while a data source is read is the break;
// the kernel sends that SIGINT with SI_KERNEL, where a process's kill sends
// SI_USER and ends the program as any other ending signal does. A wait in
// progress is left by a jump back to UnlessInterrupted (read and poll are
// async-signal-safe), so a key typed just before the wait began is not
// missed.
void OnInterrupt(int signal_number, siginfo_t* info, void*) {
  if (!interrupt_key_on || info->si_code != SI_KERNEL) {
    OnEndingSignal(signal_number);
    return;
  }
  interrupt_typed = 1;
  if (interrupt_jump_armed) {
    interrupt_jump_armed = 0;
    ::siglongjmp(interrupt_jump, 1);
  }
}

void InstallInterruptUnlessIgnored() {
  struct sigaction action {};
  if (::sigaction(SIGINT, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_sigaction = OnInterrupt;
  // Not held back while the handler runs, which may leave by the jump.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

void OnStop(int) {
  HandBackAtOnce();
  WriteAtOnce(stop_bytes, stop_bytes_length);
  Install(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Running again, or never stopped (a stop is dropped in an orphaned
  // process group): the terminal was handed back either way.
  Install(SIGTSTP, OnStop);
  if (raw_active) ::tcsetattr(STDIN, TCSANOW, &RawMode());
  NoteResumed();
}

// Running again after a stop, whoever stopped the program: the terminal
// goes back to raw mode, and the display is drawn again at the next chance,
// since the shell wrote on the screen meanwhile.
void OnContinue(int) {
  if (raw_active) ::tcsetattr(STDIN, TCSANOW, &RawMode());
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

// Only Ctrl-C acts, and it flushes nothing: the keys before it are dropped
// by the break itself, and what was drawn stays.
termios WithInterruptKey(termios mode) {
  constexpr char CTRL_C = 3;
  mode.c_lflag |= ISIG | NOFLSH;
  mode.c_cc[VINTR] = CTRL_C;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  return mode;
}

}  // namespace

void CatchEndingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal_number : ENDING_SIGNALS)
    InstallUnlessIgnored(signal_number, OnEndingSignal);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    InstallUnlessIgnored(signal_number, OnEndingSignal);
  InstallInterruptUnlessIgnored();
}

RawTerminalGuard::RawTerminalGuard(ConsoleFlags flags) {
  const bool input_is_terminal = flags.input_is_console;
  // With no terminal at all there is nothing to give back.
  if (!input_is_terminal && !flags.output_is_console) return;
  CatchEndingSignals();
  InstallUnlessIgnored(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  if (!input_is_terminal || RetryInterrupted([] { return ::tcgetattr(STDIN, &saved_mode); }) != 0)
    return;
  raw_mode = MakeRaw(saved_mode);
  raw_interrupt_mode = WithInterruptKey(raw_mode);
  // Active before the switch, so that a signal right after it finds the
  // saved mode to put back; one right before it puts back what is there.
  raw_active = 1;
  // TCSANOW: switching modes must not drop what the user already typed.
  if (RetryInterrupted([] { return ::tcsetattr(STDIN, TCSANOW, &raw_mode); }) != 0) {
    raw_active = 0;
    return;
  }
  // Without the line discipline every byte it held is readable now.
  int waiting = 0;
  if (RetryInterrupted([&] { return ::ioctl(STDIN, FIONREAD, &waiting); }) == 0 && waiting > 0)
    typed_ = {static_cast<std::size_t>(waiting), (saved_mode.c_iflag & ICRNL) != 0};
}

// At the end the cursor's bytes are written whole, as all output is.
RawTerminalGuard::~RawTerminalGuard() {
  GiveTerminalBack();
}

void GiveTerminalBack() {
  RestoreSavedMode();
  if (cursor_restore_length > 0)
    WriteAll(cursor_restore_fd, {cursor_restore, static_cast<std::size_t>(cursor_restore_length)});
  raw_active = 0;
  interrupt_key_on = 0;
  cursor_restore_length = 0;
  stop_bytes_length = 0;
}

// Bytes for a signal handler to write, at most N. Taken away first, so
// a signal meanwhile never writes half a sequence.
template <std::size_t N>
void KeepForHandler(char (&kept)[N], volatile sig_atomic_t& kept_length, std::string_view bytes) {
  kept_length = 0;
  const std::size_t length = std::min(bytes.size(), N);
  std::memcpy(kept, bytes.data(), length);
  kept_length = static_cast<sig_atomic_t>(length);
}

void SetStopBytes(std::string_view bytes) {
  KeepForHandler(stop_bytes, stop_bytes_length, bytes);
}

void SetCursorRestore(int fd, std::string_view bytes) {
  // Taken away first, so a signal meanwhile never writes half a sequence
  // nor writes to the terminal it leaves.
  cursor_restore_length = 0;
  if (fd != cursor_restore_fd) {
    const int old = handler_fd;
    handler_fd = -1;
    if (old >= 0) ::close(old);
    handler_fd = OpenNotBlocking(fd);
  }
  cursor_restore_fd = fd;
  KeepForHandler(cursor_restore, cursor_restore_length, bytes);
}

int ResumeCount() {
  return resumes;
}

bool TakeResumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

void LetInterruptKeyBreak(bool on) {
  if (!raw_active) return;
  // On before the mode, off after it: a key the mode turned into SIGINT
  // is never taken for a signal from a process. A break key of an earlier
  // read is forgotten.
  if (on) {
    interrupt_typed = 0;
    interrupt_key_on = 1;
  }
  RetryInterrupted(
      [on] { return ::tcsetattr(STDIN, TCSANOW, on ? &raw_interrupt_mode : &raw_mode); });
  if (!on) interrupt_key_on = 0;
}

bool InterruptTyped() {
  return interrupt_typed != 0;
}

bool TakeInterruptTyped() {
  const bool typed = interrupt_typed != 0;
  interrupt_typed = 0;
  return typed;
}

long UnlessInterrupted(long (*call)(void*), void* context) {
  // Back here from OnInterrupt: the wait was cut short. The jump may leave
  // a handler that OnInterrupt interrupted (a resize's), whose signal stays
  // blocked unless the mask of this moment comes back with the jump.
  if (sigsetjmp(interrupt_jump, 1) != 0) {
    errno = EINTR;
    return -1;
  }
  interrupt_jump_armed = 1;
  if (interrupt_typed) {
    interrupt_jump_armed = 0;
    errno = EINTR;
    return -1;
  }
  const long result = call(context);
  interrupt_jump_armed = 0;
  return result;
}

void IgnoreWriteSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace conio::host
