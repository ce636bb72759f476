#include "conio/posix/posix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "conio/host/display_size.h"
#include "conio/posix/posix_deadline.h"
#include "conio/posix/posix_environment.h"
#include "conio/posix/posix_terminal_mode.h"
#include "conio/posix/posix_window_change.h"
#include "conio/posix/retry.h"
#include "conio/terminal/ambiguous_width.h"
#include "conio/terminal/dumb_terminal_renderer.h"
#include "conio/terminal/locale_charset.h"
#include "conio/terminal/renderer_for_terminal.h"

namespace conio::host {
namespace {

constexpr int STDIN = 0;
constexpr int STDOUT = 1;
constexpr int STDERR = 2;

constexpr std::string_view CURSOR_QUERY = "\x1b[6n";

// The terminal's mode, asked again when a signal interrupts the question;
// nothing when fd is not a terminal (the test that isatty makes).
std::optional<termios> TerminalMode(int fd) {
  termios mode{};
  if (RetryInterrupted([&] { return ::tcgetattr(fd, &mode); }) != 0) return std::nullopt;
  return mode;
}

// Asked only in raw mode: with echo on the answer would show on the screen,
// and with the line discipline on it would wait for Enter.
bool InRawMode(int fd) {
  const std::optional<termios> mode = TerminalMode(fd);
  return mode && (mode->c_lflag & (ICANON | ECHO)) == 0;
}

// The window's size, when the terminal tells one.
std::optional<ScreenSize> WindowSize(int fd) {
  winsize window{};
  if (RetryInterrupted([&] { return ::ioctl(fd, TIOCGWINSZ, &window); }) != 0 ||
      window.ws_col == 0 || window.ws_row == 0)
    return std::nullopt;
  return ScreenSize{window.ws_col, window.ws_row};
}

}  // namespace

PosixConsole::PosixConsole() {
  flags_.input_is_console = TerminalMode(STDIN).has_value();
  flags_.output_is_console = TerminalMode(STDOUT).has_value();
  const bool utf8 = LocaleIsUtf8(PosixEnvironment{});
  flags_.keys_in_utf8 = flags_.input_is_console && utf8;
  if (flags_.output_is_console) {
    display_fd_ = STDOUT;
  } else if (flags_.input_is_console) {
    display_fd_ =
        RetryInterrupted([] { return ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC); });
    owns_display_fd_ = display_fd_ >= 0;
  }
  if (display_fd_ < 0) return;
  terminal_size_ = WindowSize(display_fd_).value_or(terminal_size_);
  const char* term = std::getenv("TERM");
  dumb_terminal_ = IsDumbTerminal(term != nullptr ? term : "");
  display_utf8_ = utf8;
  WindowChangeFd();
}

PosixConsole::~PosixConsole() {
  Flush();
  if (owns_display_fd_) ::close(display_fd_);
}

void PosixConsole::TakeTypedBeforeStart(TypedBeforeStart typed) {
  std::string bytes(typed.count, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t now =
        RetryInterrupted([&] { return ::read(STDIN, bytes.data() + got, bytes.size() - got); });
    if (now <= 0) break;
    got += static_cast<std::size_t>(now);
  }
  bytes.resize(got);
  typed_ahead_ += KeysTypedBeforeStart(std::move(bytes), typed.enter_was_mapped);
}

std::optional<unsigned char> PosixConsole::ReadInputByte() {
  Flush();
  for (;;) {
    // Keys kept earlier, and a key that came behind a late cursor answer.
    if (!typed_ahead_.empty()) {
      const auto byte = static_cast<unsigned char>(typed_ahead_.front());
      typed_ahead_.erase(0, 1);
      return byte;
    }
    unsigned char byte = 0;
    const ssize_t got = ::read(STDIN, &byte, 1);
    if (got == 1 && !answers_.Owed()) return byte;
    if (got == 1) {
      answers_.Keep(std::string_view(reinterpret_cast<const char*>(&byte), 1));
      continue;
    }
    // A stop and resume interrupts the read, and Flush draws the display
    // again, so this one retry is not RetryInterrupted's.
    if (got < 0 && errno == EINTR) {
      Flush();
      continue;
    }
    if (got < 0 && errno == EAGAIN && WaitReadable(STDIN, -1)) continue;
    return std::nullopt;
  }
}

bool PosixConsole::InputWaiting(int timeout_ms) {
  // Only a wait shows the drawing: a mere look leaves it to gather, so a
  // paste goes to the terminal in one write per group.
  if (timeout_ms != 0) Flush();
  if (!typed_ahead_.empty()) return true;
  return WaitReadable(STDIN, timeout_ms) && answers_.KeyWaiting();
}

// The wait is a read, so that a terminal that has gone ends it at once as
// it ends any read. SIGWINCH interrupts the read (its handler does not
// restart calls), and the window-change pipe keeps every change from a
// signal and from a resume. A change that comes in the instant between the
// look at the pipe and the read is taken at the next key. The drawing goes
// out before the size is looked at, so the cursor stands where the renderer
// counts it, and again after, so a redraw at the new size is not left
// waiting while the read blocks.
bool PosixConsole::WaitForInput() {
  for (;;) {
    if (renderer_ && TakeResumed()) FollowResume(CursorAfterResume());
    Flush();
    if (TakeSizeChange(true)) return false;
    Flush();
    if (!typed_ahead_.empty()) return true;
    unsigned char byte = 0;
    const ssize_t got = ::read(STDIN, &byte, 1);
    if (got == 1) {
      answers_.Keep(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    } else if (got < 0 && errno == EAGAIN) {
      WaitForKeyOrWindowChange();
    } else if (got == 0 || errno != EINTR) {
      return true;  // the next read tells what went wrong
    }
  }
}

// A terminal left non-blocking by whoever shares it: poll stands in for the
// read's wait, and it watches the window-change pipe too, since SIGWINCH
// may come before the poll begins.
void PosixConsole::WaitForKeyOrWindowChange() {
  pollfd waits[2] = {{STDIN, POLLIN, 0}, {WindowChangeFd(), POLLIN, 0}};
  ::poll(waits, waits[1].fd >= 0 ? 2 : 1, -1);
}

bool PosixConsole::SizeChangeWaiting() {
  return TakeSizeChange(false);
}

bool PosixConsole::TakeSizeChange(bool at_key_wait) {
  if (TakeWindowChange()) FollowWindowSize(at_key_wait);
  return std::exchange(size_changed_, false);
}

bool PosixConsole::Readable(int timeout_ms) {
  return WaitReadable(STDIN, timeout_ms);
}

std::string PosixConsole::ReadWaiting() {
  char bytes[64];
  const ssize_t got = RetryInterrupted([&] { return ::read(STDIN, bytes, sizeof bytes); });
  return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
}

long PosixConsole::NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

void PosixConsole::FollowWindowSize(bool at_key_wait) {
  if (!renderer_) return;
  const std::optional<ScreenSize> size = WindowSize(display_fd_);
  if (!size || *size == terminal_size_) return;
  terminal_size_ = *size;
  const std::optional<Position> cursor = at_key_wait ? CursorAfterChange() : std::nullopt;
  if (renderer_->TakeTerminalSize(*size, cursor)) {
    size_changed_ = true;
    return;
  }
  SetCursorRestore(display_fd_, renderer_->RestoreBytes());
}

// Where the terminal put its cursor when it took its new size, which tells
// where it moved the rows. Asked only of a terminal that answered at the
// start and has no answer outstanding, so a silent one costs no wait, and
// only at a key wait: the keys read with the answer are the program's then,
// where elsewhere they stay in the terminal for the shell.
std::optional<Position> PosixConsole::CursorAfterChange() {
  if (!cursor_answers_ || answers_.Owed()) return std::nullopt;
  const std::optional<Position> at = AskCursor(CURSOR_QUERY, 1)[0];
  cursor_answers_ = at.has_value();
  return at;
}

std::optional<int> PosixConsole::RowsMovedUp() const {
  return renderer_ ? renderer_->RowsMovedUp() : std::nullopt;
}

ScreenSize PosixConsole::DisplaySize() const {
  return DisplayModelSize(terminal_size_);
}

void PosixConsole::ResizeDisplay(ScreenSize size, int rows_dropped) {
  if (!renderer_ || size != DisplayModelSize(terminal_size_)) return;
  renderer_->Resize(terminal_size_, rows_dropped);
  size_changed_ = false;
  SetCursorRestore(display_fd_, renderer_->RestoreBytes());
}

void PosixConsole::DiscardWaitingInput() {
  // An answer still owed may wait among the keys: it is taken, not dropped
  // with them, or the end would await it in vain.
  answers_.TakeWaitingAnswers();
  typed_ahead_.clear();
  if (flags_.input_is_console) RetryInterrupted([] { return ::tcflush(STDIN, TCIFLUSH); });
}

// No key is read while a data source is: only the interrupt key acts then.
bool PosixConsole::BreakKeyTyped() {
  return TakeInterruptTyped();
}

// To a terminal the drawing goes first and the bytes at once; to a file or
// a pipe they gather until the next read of input, wait or end.
void PosixConsole::WriteOutput(std::string_view bytes) {
  if (display_fd_ == STDOUT) {
    Flush();
    WriteAll(STDOUT, bytes);
    return;
  }
  stream_pending_ += bytes;
}

void PosixConsole::Flush() {
  if (!stream_pending_.empty()) {
    const int error = WriteAll(STDOUT, stream_pending_);
    // A reader that stops early closes its pipe, which is normal use.
    if (stream_error_ == 0 && error != EPIPE) stream_error_ = error;
    stream_pending_.clear();
  }
  if (!renderer_) return;
  if (TakeResumed()) {
    renderer_->HandBack();
    FollowResume(std::nullopt);
  }
  const std::string bytes = renderer_->TakeBytes();
  WriteAll(display_fd_, bytes);
  const std::string stop = renderer_->StopBytes();
  if (stop != stop_bytes_) SetStopBytes(stop_bytes_ = stop);
}

// The stop blanked the program's rows and left the shell the cursor on the
// first one; where the cursor stands now, after what the shell wrote, the
// display goes on, at the size the terminal took meanwhile. Asked only at a
// key wait (CursorAfterChange), of a program in the foreground; nothing is
// drawn until the terminal has told.
std::optional<Position> PosixConsole::CursorAfterResume() {
  renderer_->HandBack();
  if (::tcgetpgrp(display_fd_) != ::getpgrp()) return std::nullopt;
  return CursorAfterChange();
}

// With no cursor told, the display is drawn again where it was.
void PosixConsole::FollowResume(std::optional<Position> cursor) {
  terminal_size_ = WindowSize(display_fd_).value_or(terminal_size_);
  if (renderer_->TakeResume(terminal_size_, cursor)) size_changed_ = true;
  SetCursorRestore(display_fd_, renderer_->RestoreBytes());
}

int PosixConsole::ExitStatus(int status) const {
  if (stream_error_ == 0) return status;
  std::string line = "kavlorn: standard output: ";
  line += std::strerror(stream_error_);
  line += '\n';
  WriteAll(STDERR, line);
  return 1;
}

void PosixConsole::EndProcess(int status) {
  Flush();
  if (flags_.input_is_console) answers_.AwaitOwedAnswers();
  GiveTerminalBack();
  GiveBackUnreadKeys();
  std::exit(ExitStatus(status));
}

void PosixConsole::Pause(int milliseconds) {
  Flush();
  SleepUntil(DeadlineAfter(milliseconds));
}

std::vector<std::optional<Position>> PosixConsole::AskCursor(std::string_view bytes, int queries) {
  if (!renderer_ || !flags_.input_is_console || !InRawMode(STDIN))
    return std::vector<std::optional<Position>>(static_cast<std::size_t>(queries));
  Flush();
  const std::vector<int> asks = answers_.Ask(queries);
  WriteAll(display_fd_, bytes);
  return answers_.AwaitAnswers(asks);
}

void PosixConsole::GiveBackUnreadKeys() {
  if (!flags_.input_is_console) return;
  for (const char key : std::exchange(typed_ahead_, {})) {
    if (::ioctl(STDIN, TIOCSTI, &key) != 0) return;
  }
}

void PosixConsole::MakeRenderer() {
  renderer_ = RendererForTerminal(dumb_terminal_, terminal_size_, display_utf8_);
}

// A stop while the answer was awaited (a start in the background, then fg)
// makes the answer stale: the shell has written since, so the program asks
// again as a fresh start would. The renderer takes an answer off the screen
// (garbled) as the nearest cell.
Position PosixConsole::StartCursor() {
  if (display_fd_ < 0) return {DisplaySize().rows, 1};
  // Made here, inside the run, where memory that a huge terminal's cells
  // cannot have is the numbered report.
  if (!renderer_) MakeRenderer();
  if (dumb_terminal_) {  // it would never answer
    renderer_->TakeAmbiguousTwoCells(AmbiguousTwoCellsInLocale(LocaleName(PosixEnvironment{})));
    return renderer_->Start(std::nullopt);
  }
  // Only a terminal that takes UTF-8 is sent characters beyond ASCII.
  const bool probe = display_utf8_;
  std::string bytes(CURSOR_QUERY);
  if (probe) bytes += AMBIGUOUS_WIDTH_PROBE;
  std::vector<std::optional<Position>> at;
  for (;;) {
    const int resumes = ResumeCount();
    // A resume before the start is this one: nothing is drawn to follow it.
    TakeResumed();
    at = AskCursor(bytes, probe ? 2 : 1);
    if (ResumeCount() == resumes) break;
  }
  cursor_answers_ = at[0].has_value();
  if (probe) {
    renderer_->TakeAmbiguousTwoCells(
        AmbiguousTwoCellsFromAnswers(at[0], at[1])
            .value_or(AmbiguousTwoCellsInLocale(LocaleName(PosixEnvironment{}))));
  }
  return renderer_->Start(at[0]);
}

void PosixConsole::PutCells(Position at, std::string_view codes) {
  if (!renderer_) return;
  renderer_->PutCells(at, codes);
  // The function-key line shown or taken away changes what the end owes.
  if (at.row == renderer_->Size().rows) SetCursorRestore(display_fd_, renderer_->RestoreBytes());
}

void PosixConsole::ScrollTextWindow() {
  if (renderer_) renderer_->ScrollTextWindow();
}

void PosixConsole::PlaceCursor(Position at) {
  if (renderer_) renderer_->PlaceCursor(at);
}

void PosixConsole::SetCursorShape(CursorShape shape) {
  if (!renderer_) return;
  renderer_->SetCursorShape(shape);
  SetCursorRestore(display_fd_, renderer_->RestoreBytes());
}

}  // namespace conio::host
