// kavlorn on ptys of our own, with signals sent at the worst moments, a terminal whose reader
// stalls, and memory that runs out; this program plays the terminal (it answers the cursor
// query) and checks what kavlorn leaves behind. One case a call:
//
//   pty_faults KAVLORN race SIGNAL RUNS pipe|terminal
//       a second pty is the data file; SIGNAL is sent the moment the line shows raw transfer;
//       in every run the line has its settings back and the signal ended kavlorn
//   pty_faults KAVLORN stall SIGNAL
//       keys keep coming while the terminal's reader stops reading: SIGNAL ends kavlorn within
//       a second, the terminal's mode restored
//   pty_faults KAVLORN break_mask RUNS
//       Ctrl-C while a FIFO is waited for during a storm of SIGWINCH: at "Hit any key" no
//       signal is left blocked
//   pty_faults KAVLORN pause_storm
//       a storm of signals during the end's pause: a key sent after the storm ends the run
//   pty_faults KAVLORN timed_waits
//       under a storm of SIGWINCH, a cursor query that gets no answer gives way after its
//       200 ms, and a lone ESC is the Esc key after its 50 ms
//   pty_faults KAVLORN low_memory KB
//       a 1024x1024 terminal and an address space of KB: the "Out of memory" report, the end's
//       key wait, status 0 and the terminal's mode restored
//
// Every wait has a deadline. Exit status 0 when the case held, 1 when not (the reason on
// standard output).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* kavlorn = nullptr;

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

[[noreturn]] void Die(const std::string& why) {
  std::printf("FAIL: %s\n", why.c_str());
  std::exit(1);
}

struct Pty {
  int master = -1;
  std::string slave;
};

Pty OpenPty(int rows, int columns) {
  Pty pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0)
    Die("no pty: " + std::string(std::strerror(errno)));
  pty.slave = ptsname(pty.master);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(pty.master, TIOCSWINSZ, &size);
  return pty;
}

termios LineOf(int master) {
  termios line{};
  if (tcgetattr(master, &line) != 0) Die("tcgetattr: " + std::string(std::strerror(errno)));
  return line;
}

bool SameLine(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool Raw(const termios& line) {
  return (line.c_lflag & ICANON) == 0;
}

// kavlorn with standard input and output the terminal pty (its controlling terminal), or with
// standard input a pipe that holds input and output on /dev/null. No core file for SIGQUIT.
struct Run {
  pid_t pid = -1;
  int terminal = -1;  // the terminal's master, or -1
  std::string shown;  // what kavlorn wrote to the terminal
  std::size_t answered_upto = 0;
  bool answers_cursor = true;  // the terminal answers the cursor query
  int status = -1;
};

Run Start(const Pty* terminal, const std::string& input, long address_space_kb = 0) {
  int feed[2] = {-1, -1};
  if (terminal == nullptr && pipe(feed) != 0) Die("pipe");
  Run run;
  run.pid = fork();
  if (run.pid < 0) Die("fork");
  if (run.pid == 0) {
    setsid();
    if (terminal != nullptr) {
      const int slave = open(terminal->slave.c_str(), O_RDWR);
      dup2(slave, 0);
      dup2(slave, 1);
    } else {
      dup2(feed[0], 0);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
    }
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (address_space_kb > 0) {
      const rlimit space{static_cast<rlim_t>(address_space_kb) * 1024,
                         static_cast<rlim_t>(address_space_kb) * 1024};
      setrlimit(RLIMIT_AS, &space);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Whatever the caller ignored (nohup, a background job), the signals end kavlorn by default.
    for (int number = 1; number < NSIG; ++number)
      signal(number, SIG_DFL);
    char* const argv[] = {const_cast<char*>(kavlorn), nullptr};
    char term[] = "TERM=xterm";
    char locale[] = "LC_ALL=C";
    char* const env[] = {term, locale, nullptr};
    execve(kavlorn, argv, env);
    _exit(127);
  }
  if (terminal == nullptr) {
    close(feed[0]);
    if (write(feed[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
      Die("the input pipe");
    close(feed[1]);
  } else {
    run.terminal = terminal->master;
    fcntl(run.terminal, F_SETFL, fcntl(run.terminal, F_GETFL) | O_NONBLOCK);
  }
  return run;
}

void Type(Run& run, std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t put = write(run.terminal, keys.data(), keys.size());
    if (put < 0 && errno == EAGAIN) {
      usleep(1000);
      continue;
    }
    if (put <= 0) Die("typing: " + std::string(std::strerror(errno)));
    keys.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Takes what kavlorn wrote, within wait_ms, and answers each cursor query as a terminal at
// row 1, column 1 does.
void Pump(Run& run, int wait_ms) {
  pollfd request{run.terminal, POLLIN, 0};
  if (poll(&request, 1, wait_ms) <= 0) return;
  char bytes[4096];
  const ssize_t got = read(run.terminal, bytes, sizeof bytes);
  if (got <= 0) return;
  run.shown.append(bytes, static_cast<std::size_t>(got));
  while (run.answers_cursor) {
    const std::size_t at = run.shown.find("\x1b[6n", run.answered_upto);
    if (at == std::string::npos) break;
    run.answered_upto = at + 4;
    Type(run, "\x1b[1;1R");
  }
}

// Takes what kavlorn writes for ms.
void PumpFor(Run& run, long ms) {
  const long end = NowMs() + ms;
  for (long left = ms; left > 0; left = end - NowMs())
    Pump(run, static_cast<int>(left));
}

bool Ended(Run& run) {
  if (run.status >= 0) return true;
  int status = 0;
  if (waitpid(run.pid, &status, WNOHANG) != run.pid) return false;
  run.status = status;
  return true;
}

std::string StatusText(int status) {
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(WEXITSTATUS(status));
}

// Waits until kavlorn has shown text, taking its output meanwhile.
void AwaitShown(Run& run, const std::string& text, int seconds = 8) {
  const long deadline = NowMs() + seconds * 1000L;
  while (run.shown.find(text) == std::string::npos) {
    if (Ended(run)) Die("ended by " + StatusText(run.status) + " before \"" + text + "\"");
    if (NowMs() > deadline)
      Die("\"" + text + "\" never shown; the end of what was: " +
          run.shown.substr(run.shown.size() - std::min<std::size_t>(run.shown.size(), 200)));
    Pump(run, 20);
  }
}

// Waits for the end, at most ms, taking the output (a stalled reader takes none).
bool AwaitEnd(Run& run, long ms, bool take_output = true) {
  const long deadline = NowMs() + ms;
  while (!Ended(run)) {
    if (NowMs() > deadline) return false;
    if (take_output && run.terminal >= 0) {
      Pump(run, 5);
    } else {
      usleep(2000);
    }
  }
  return true;
}

void Kill(Run& run) {
  if (!Ended(run)) {
    kill(run.pid, SIGKILL);
    waitpid(run.pid, &run.status, 0);
  }
}

// poll, where the machine has a call of its own for it (aarch64 has only ppoll).
#ifdef SYS_poll
constexpr long POLL_CALL = SYS_poll;
#else
constexpr long POLL_CALL = SYS_ppoll;
#endif

// The system call kavlorn is blocked in (/proc/PID/syscall), or -1.
long BlockedCall(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  file >> call;
  return call;
}

// Waits until kavlorn waits (blocked in a read or a poll, at two looks 20 ms apart): for a key
// past the end's pause, so that a key typed then is not one that the pause drops, or for a data
// source. With one look alone, under a load of 30 on 15 cores, the key typed went unread in a
// few runs in a hundred of the low-memory end, and a second key ended the run.
void AwaitWaiting(Run& run) {
  const long deadline = NowMs() + 8000;
  const auto waiting = [&run] {
    const long call = BlockedCall(run.pid);
    return call == SYS_read || call == SYS_ppoll || call == POLL_CALL;
  };
  for (;;) {
    if (waiting()) {
      PumpFor(run, 20);
      if (waiting()) return;
    }
    if (NowMs() > deadline || Ended(run)) Die("kavlorn never waited in a read or a poll");
    Pump(run, 5);
  }
}

bool SignalBlocked(pid_t pid, int signal_number) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("SigBlk:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (signal_number - 1) & 1U) != 0;
  }
  return false;
}

int SignalNumber(const std::string& name) {
  const std::pair<const char*, int> known[] = {
      {"TERM", SIGTERM}, {"HUP", SIGHUP},   {"INT", SIGINT},
      {"QUIT", SIGQUIT}, {"USR1", SIGUSR1}, {"ALRM", SIGALRM},
  };
  for (const auto& [known_name, number] : known) {
    if (name == known_name) return number;
  }
  Die("unknown signal " + name);
}

// SIGWINCH sent to pid by two processes of their own, each about every 10 us (with the
// timer's slack some 20,000 a second), until Stop (or this program's end). A wait begun again
// after each signal could never end under it, which is what the rows look for. Sent as fast as
// they go, on a machine with cores to spare, the signals left kavlorn so little time that
// even its start took seconds, and the rows' deadlines held only on a busy machine.
class Storm {
 public:
  explicit Storm(pid_t pid) {
    for (pid_t& sender : senders_) {
      sender = fork();
      if (sender != 0) continue;
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const timespec pause{0, 10000};
      while (kill(pid, SIGWINCH) == 0)
        nanosleep(&pause, nullptr);
      _exit(0);
    }
  }
  ~Storm() { Stop(); }
  Storm(const Storm&) = delete;
  Storm& operator=(const Storm&) = delete;

  void Stop() {
    for (pid_t& sender : senders_) {
      if (sender <= 0) continue;
      kill(sender, SIGKILL);
      waitpid(sender, nullptr, 0);
      sender = -1;
    }
  }

 private:
  pid_t senders_[2] = {-1, -1};
};

// ---------------------------------------------------------------------------------------------

int Race(int signal_number, int runs, bool terminal_input) {
  int left_raw = 0;
  int wrong_end = 0;
  int never_switched = 0;
  for (int i = 0; i < runs; ++i) {
    const Pty line = OpenPty(25, 80);
    const termios before = LineOf(line.master);
    const std::string answers = "\r" + line.slave + "\r";
    Pty terminal;
    if (terminal_input) terminal = OpenPty(25, 80);
    Run run = Start(terminal_input ? &terminal : nullptr, answers);
    if (terminal_input) Type(run, answers);
    const long deadline = NowMs() + 8000;
    bool switched = false;
    while (!(switched = Raw(LineOf(line.master))) && NowMs() < deadline && !Ended(run)) {
      if (terminal_input) Pump(run, 0);
    }
    if (switched) kill(run.pid, signal_number);
    if (!switched) ++never_switched;
    if (!AwaitEnd(run, 8000)) Kill(run);
    if (!WIFSIGNALED(run.status) || WTERMSIG(run.status) != signal_number) ++wrong_end;
    if (!SameLine(LineOf(line.master), before)) ++left_raw;
    close(line.master);
    if (terminal_input) close(terminal.master);
  }
  std::printf(
      "race SIG%s, standard input %s: %d of %d runs left the line raw, %d ended "
      "otherwise, %d never switched\n",
      sigabbrev_np(signal_number), terminal_input ? "a terminal" : "a pipe", left_raw, runs,
      wrong_end, never_switched);
  return left_raw == 0 && wrong_end == 0 && never_switched == 0 ? 0 : 1;
}

// Points typed until kavlorn is blocked in a write of their echo, the terminal's output never
// read after the first prompt.
int Stall(int signal_number) {
  const Pty terminal = OpenPty(25, 80);
  const termios before = LineOf(terminal.master);
  Run run = Start(&terminal, "");
  AwaitShown(run, "Read data from a file");
  Type(run, "n\r");
  const long deadline = NowMs() + 8000;
  long blocked_since = -1;
  for (int point = 0; NowMs() < deadline; ++point) {
    if (point < 1000 && write(terminal.master, "1\r2\r\r", 5) < 0 && errno != EAGAIN) Die("typing");
    if (BlockedCall(run.pid) != SYS_write) {
      blocked_since = -1;
    } else if (blocked_since < 0) {
      blocked_since = NowMs();
    } else if (NowMs() - blocked_since > 200) {
      break;
    }
    usleep(point < 1000 ? 200 : 5000);
  }
  if (blocked_since < 0) Die("kavlorn never blocked in a write to the stalled terminal");
  const long sent = NowMs();
  kill(run.pid, signal_number);
  const bool ended = AwaitEnd(run, 1000, false);
  const long took = NowMs() - sent;
  // Reading again, so that a kavlorn that waited for the reader can end.
  if (!ended && !AwaitEnd(run, 8000)) Kill(run);
  std::printf("stall SIG%s: %s %ld ms after the signal, then ended by %s\n",
              sigabbrev_np(signal_number), ended ? "ended" : "still running", took,
              StatusText(run.status).c_str());
  if (!ended) Die("not ended within 1 s of the signal");
  if (!WIFSIGNALED(run.status) || WTERMSIG(run.status) != signal_number)
    Die("ended by " + StatusText(run.status));
  if (!SameLine(LineOf(terminal.master), before)) Die("the terminal's mode was not restored");
  return 0;
}

// A FIFO without a writer as the data file; SIGWINCH sent as fast as it goes from a child,
// Ctrl-C typed into it; at "Hit any key" the storm stops and the mask is read.
int BreakMask(int runs) {
  char directory[] = "/tmp/kavlorn-mask.XXXXXX";
  if (mkdtemp(directory) == nullptr) Die("mkdtemp");
  // A short relative name, echoed on one row.
  const std::string fifo = "wait.dat";
  if (chdir(directory) != 0 || mkfifo(fifo.c_str(), 0600) != 0) Die("mkfifo");
  int blocked = 0;
  for (int i = 0; i < runs; ++i) {
    const Pty terminal = OpenPty(25, 80);
    Run run = Start(&terminal, "");
    AwaitShown(run, "Read data from a file");
    Type(run, "\r" + fifo + "\r");
    AwaitShown(run, fifo);
    // In the FIFO's wait (a poll), not before it, where the byte would be a key that nobody
    // reads.
    AwaitWaiting(run);
    Storm storm(run.pid);
    PumpFor(run, 20);
    Type(run, "\x03");
    AwaitShown(run, "Hit any key to return to system");
    storm.Stop();
    // A handler still at work when the storm stopped has the signal blocked for a moment.
    bool still_blocked = true;
    for (int look = 0; look < 50 && still_blocked; ++look) {
      usleep(2000);
      still_blocked = SignalBlocked(run.pid, SIGWINCH);
    }
    if (still_blocked) ++blocked;
    AwaitWaiting(run);
    Type(run, "x");
    if (!AwaitEnd(run, 8000)) Kill(run);
    close(terminal.master);
  }
  unlink(fifo.c_str());
  rmdir(directory);
  std::printf("break during a SIGWINCH storm: SIGWINCH left blocked in %d of %d runs\n", blocked,
              runs);
  return blocked == 0 ? 0 : 1;
}

// A data file that does not exist; a storm of SIGWINCH for 1 s from "Hit any key" on, then a
// key 50 ms later, long after the 200 ms pause should have ended: it ends the run. A pause
// begun again after each signal runs on past the storm (1.3 s for 200 ms, measured) and drops
// the key.
int PauseStorm() {
  const Pty terminal = OpenPty(25, 80);
  Run run = Start(&terminal, "");
  AwaitShown(run, "Read data from a file");
  Type(run, "\rnosuch.dat\r");
  AwaitShown(run, "Hit any key to return to system");
  {
    Storm storm(run.pid);
    PumpFor(run, 1000);
  }
  PumpFor(run, 50);
  if (Ended(run)) Die("ended before the key, by " + StatusText(run.status));
  const long typed = NowMs();
  Type(run, "x");
  const bool ended = AwaitEnd(run, 1000);
  std::printf("pause under a storm of SIGWINCH for 1 s: the key 50 ms after it %s\n",
              ended ? ("ended the run after " + std::to_string(NowMs() - typed) + " ms").c_str()
                    : "was dropped");
  if (!ended) {
    Kill(run);
    return 1;
  }
  return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 ? 0 : 1;
}

// Under storms of SIGWINCH: one that starts with kavlorn and lasts until the first prompt, and
// one of 1.5 s from the first prompt on. A wait begun again after each signal lasts as long as
// the storm: the first prompt would never come, and an ESC typed, then "y" 300 ms later, would
// be Alt+Y rather than Esc (which drops the "n" before it) and "y".
int TimedWaits() {
  const Pty silent = OpenPty(25, 80);
  Run unanswered = Start(&silent, "");
  unanswered.answers_cursor = false;
  long prompted = 0;
  {
    const Storm storm(unanswered.pid);
    const long started = NowMs();
    AwaitShown(unanswered, "Read data from a file");
    prompted = NowMs() - started;
  }
  Kill(unanswered);
  std::printf("under a storm of SIGWINCH: the unanswered cursor query gave way after %ld ms\n",
              prompted);
  // A wait begun again after each signal never ends while the storm lasts, and this storm lasts
  // until the prompt; the start itself takes up to 0.9 s under the storm on a loaded machine.
  if (prompted > 4000) Die("the prompt came only after the storm");

  const Pty terminal = OpenPty(25, 80);
  Run run = Start(&terminal, "");
  AwaitShown(run, "Read data from a file");
  {
    const Storm storm(run.pid);
    const long started = NowMs();
    Type(run, "n\x1b");
    PumpFor(run, 300);
    Type(run, "y\r");
    PumpFor(run, started + 1500 - NowMs());
  }
  AwaitShown(run, "Filename containing", 2);
  std::printf("under a storm of SIGWINCH: a lone ESC was the Esc key\n");
  Kill(run);
  return 0;
}

int LowMemory(long address_space_kb) {
  const Pty terminal = OpenPty(1024, 1024);
  const termios before = LineOf(terminal.master);
  Run run = Start(&terminal, "", address_space_kb);
  const long deadline = NowMs() + 8000;
  while (run.shown.find("Hit any key to return to system") == std::string::npos &&
         NowMs() < deadline && !Ended(run))
    Pump(run, 20);
  const bool reported =
      run.shown.find("\r\nOut of memory in module KAVLORN  at address ") != std::string::npos;
  const bool prompted = run.shown.find("Hit any key") != std::string::npos;
  if (prompted) {
    AwaitWaiting(run);
    Type(run, "x");
  }
  if (!AwaitEnd(run, 8000)) Kill(run);
  std::printf("1024x1024 terminal, address space %ld KB: %s, %s, %s\n", address_space_kb,
              reported ? "reported" : "no report", prompted ? "key awaited" : "no key wait",
              StatusText(run.status).c_str());
  if (run.shown.find("Read data from a file") != std::string::npos)
    Die("the memory sufficed: the dialogue began");
  if (!reported || !prompted)
    Die("no \"Out of memory\" report and key wait; shown: " + run.shown.substr(0, 300));
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
    Die("ended by " + StatusText(run.status));
  if (!SameLine(LineOf(terminal.master), before)) Die("the terminal's mode was not restored");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Die("usage: pty_faults KAVLORN CASE ARGS...");
  kavlorn = argv[1];
  signal(SIGPIPE, SIG_IGN);
  const std::string name = argv[2];
  const std::vector<std::string> args(argv + 3, argv + argc);
  if (name == "race" && args.size() == 3)
    return Race(SignalNumber(args[0]), std::stoi(args[1]), args[2] == "terminal");
  if (name == "stall" && args.size() == 1) return Stall(SignalNumber(args[0]));
  if (name == "break_mask" && args.size() == 1) return BreakMask(std::stoi(args[0]));
  if (name == "pause_storm" && args.empty()) return PauseStorm();
  if (name == "timed_waits" && args.empty()) return TimedWaits();
  if (name == "low_memory" && args.size() == 1) return LowMemory(std::stol(args[0]));
  Die("unknown case " + name);
}
