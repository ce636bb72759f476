#include "conio/web/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "conio/host/display_size.h"
#include "conio/terminal/dumb_terminal_renderer.h"
#include "conio/terminal/locale_charset.h"
#include "conio/terminal/renderer_for_terminal.h"
#include "conio/terminal/typed_before_start.h"
#include "conio/web/web_environment.h"

// The page's or node's script does what the machine does; each of these
// asks Module.kavlornHost (conio/web/node_host.js, conio/web/site/page.js).
// clang-format off
// Which standard streams are a terminal, whether a terminal shows the
// display, and whether it takes UTF-8 whatever the locale (the widget).
EM_JS(int, JsInputIsConsole, (), { return Module.kavlornHost.console().input ? 1 : 0; });
EM_JS(int, JsOutputIsConsole, (), { return Module.kavlornHost.console().output ? 1 : 0; });
EM_JS(int, JsHasDisplay, (), { return Module.kavlornHost.console().display ? 1 : 0; });
EM_JS(int, JsUtf8, (), { return Module.kavlornHost.console().utf8 ? 1 : 0; });
EM_JS(int, JsColumns, (), { return Module.kavlornHost.columns(); });
EM_JS(int, JsRows, (), { return Module.kavlornHost.rows(); });
// Where the widget's cursor is; 0 where the terminal has to be asked.
EM_JS(int, JsCursorRow, (), {
  const at = Module.kavlornHost.cursor();
  return at ? at.row : 0;
});
EM_JS(int, JsCursorColumn, (), {
  const at = Module.kavlornHost.cursor();
  return at ? at.column : 0;
});
// The keys typed before the terminal's raw mode began: their count, then
// their bytes, and whether the line discipline turned Enter into a line feed.
EM_JS(int, JsTypedBeforeStartCount, (), {
  Module.kavlornTyped = Module.kavlornHost.typedBefore();
  return Module.kavlornTyped.bytes.length;
});
EM_JS(int, JsTypedBeforeStartTake, (char* into), {
  HEAPU8.set(Module.kavlornTyped.bytes, into);
  const mapped = Module.kavlornTyped.enterWasMapped;
  delete Module.kavlornTyped;
  return mapped ? 1 : 0;
});
// The next byte of input, or -1 when there is none yet (a terminal) or no
// more (a stream).
EM_JS(int, JsTakeByte, (), { return Module.kavlornHost.takeByte(); });
EM_JS(int, JsByteWaiting, (), { return Module.kavlornHost.byteWaiting() ? 1 : 0; });
// 1 when a byte came within the timeout (-1: however long it takes), 0
// when it did not or the terminal changed (its size, a resume), -1 when the
// terminal has gone.
EM_ASYNC_JS(int, JsWaitForByte, (int timeout_ms), {
  return Number(await Module.kavlornHost.waitForByte(timeout_ms));
});
// Whether the terminal has taken a new size or run again after a stop since
// the last call: 1 a size, 2 a resume, 3 both, 0 neither.
EM_JS(int, JsTakeTerminalChange, (), { return Module.kavlornHost.takeTerminalChange(); });
EM_JS(void, JsDiscardInput, (), { Module.kavlornHost.discardInput(); });
EM_JS(int, JsBreakKeyWaiting, (), { return Module.kavlornHost.breakKeyWaiting() ? 1 : 0; });
// Writes the bytes to standard output; false when the write failed for
// another cause than a closed pipe.
EM_JS(int, JsWrite, (const char* bytes, int length), {
  return Module.kavlornHost.write(HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
});
// Writes the bytes to the terminal that shows the display.
EM_JS(void, JsDraw, (const char* bytes, int length), {
  Module.kavlornHost.draw(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, JsKeepRestoreBytes, (const char* bytes, int length), {
  Module.kavlornHost.keepRestoreBytes(HEAPU8.slice(bytes, bytes + length));
});
// A pause that holds everything, where the script can; 0 where it cannot.
EM_JS(int, JsPause, (int milliseconds), { return Module.kavlornHost.pause(milliseconds) ? 1 : 0; });
EM_JS(void, JsReportWriteFailure, (), { Module.kavlornHost.reportWriteFailure(); });
EM_JS(void, JsRunEnded, (int status), { Module.kavlornHost.ended(status); });
// clang-format on

namespace conio::host {
namespace {

constexpr std::string_view CURSOR_QUERY = "\x1b[6n";
constexpr int SIZE_CHANGED = 1;
constexpr int RESUMED = 2;

bool write_failed = false;

void Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (JsWrite(bytes.data(), static_cast<int>(bytes.size())) == 0) write_failed = true;
}

void Draw(std::string_view bytes) {
  if (!bytes.empty()) JsDraw(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

WebConsole::WebConsole() {
  flags_ = {JsInputIsConsole() != 0, JsOutputIsConsole() != 0, false};
  const bool utf8 = JsUtf8() != 0 || LocaleIsUtf8(WebEnvironment{});
  flags_.keys_in_utf8 = flags_.input_is_console && utf8;
  if (flags_.input_is_console) {
    std::string typed(static_cast<std::size_t>(JsTypedBeforeStartCount()), '\0');
    const bool enter_was_mapped = JsTypedBeforeStartTake(typed.data()) != 0;
    typed_ahead_ = KeysTypedBeforeStart(std::move(typed), enter_was_mapped);
  }
  if (JsHasDisplay() == 0) return;
  terminal_size_ = {std::max(1, JsColumns()), std::max(1, JsRows())};
  dumb_terminal_ = IsDumbTerminal(WebEnvironment{}.Value("TERM").value_or(""));
  renderer_ = RendererForTerminal(dumb_terminal_, terminal_size_, utf8);
}

WebConsole::~WebConsole() {
  Flush();
  answers_.AwaitOwedAnswers();
  if (renderer_) Draw(renderer_->RestoreBytes());
}

std::optional<unsigned char> WebConsole::ReadInputByte() {
  Flush();
  for (;;) {
    if (!typed_ahead_.empty()) {
      const auto byte = static_cast<unsigned char>(typed_ahead_.front());
      typed_ahead_.erase(0, 1);
      return byte;
    }
    const int byte = JsTakeByte();
    if (byte >= 0 && !answers_.Owed()) return static_cast<unsigned char>(byte);
    if (byte >= 0) {
      const char typed = static_cast<char>(byte);
      answers_.Keep({&typed, 1});
      continue;
    }
    // A stream is read as it is needed, and ends; a terminal is waited for.
    if (!flags_.input_is_console || JsWaitForByte(-1) < 0) return std::nullopt;
    // A change of the terminal is taken at the next key wait.
    Flush();
  }
}

bool WebConsole::InputWaiting(int timeout_ms) {
  // A stream is read when it is needed: what it holds, or its end, is
  // always there to read, as a file is for a poll.
  if (!flags_.input_is_console || !typed_ahead_.empty()) return true;
  // A mere look needs no wait, which would hand the page its events. A
  // terminal that has gone is there to read: the read tells.
  if (timeout_ms != 0) Flush();
  return Readable(timeout_ms) && answers_.KeyWaiting();
}

bool WebConsole::Readable(int timeout_ms) {
  return timeout_ms == 0 ? JsByteWaiting() != 0 : JsWaitForByte(timeout_ms) != 0;
}

std::string WebConsole::ReadWaiting() {
  std::string bytes;
  for (int byte = JsTakeByte(); byte >= 0; byte = JsTakeByte())
    bytes += static_cast<char>(byte);
  return bytes;
}

long WebConsole::NowMs() {
  using std::chrono::milliseconds;
  return static_cast<long>(
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// As on POSIX: a change of the terminal's size ends the wait, so that the
// display takes the new size before the next key.
bool WebConsole::WaitForInput() {
  for (;;) {
    Flush();
    if (std::exchange(size_changed_, false)) return false;
    if (!flags_.input_is_console || !typed_ahead_.empty() || JsWaitForByte(-1) != 0) return true;
  }
}

void WebConsole::DiscardWaitingInput() {
  // An answer still owed may wait among the keys: it is taken, not dropped
  // with them, or the end would await it in vain.
  answers_.TakeWaitingAnswers();
  typed_ahead_.clear();
  if (flags_.input_is_console) JsDiscardInput();
}

bool WebConsole::BreakKeyTyped() {
  return flags_.input_is_console && JsBreakKeyWaiting() != 0;
}

// To a terminal the drawing goes first and the bytes at once; to a stream
// they gather until the next read of input, wait or end.
void WebConsole::WriteOutput(std::string_view bytes) {
  if (flags_.output_is_console) {
    Flush();
    Draw(bytes);
    return;
  }
  stream_pending_ += bytes;
}

void WebConsole::Flush() {
  Write(stream_pending_);
  stream_pending_.clear();
  if (!renderer_) return;
  FollowTerminal();
  Draw(renderer_->TakeBytes());
}

void WebConsole::FollowTerminal() {
  const int change = JsTakeTerminalChange();
  if ((change & SIZE_CHANGED) != 0) {
    const ScreenSize size{std::max(1, JsColumns()), std::max(1, JsRows())};
    if (size != terminal_size_) {
      terminal_size_ = size;
      if (renderer_->TakeTerminalSize(size, std::nullopt))
        size_changed_ = true;
      else
        KeepRestoreBytes();
    }
  }
  // The shell wrote on the screen while the program was stopped: with no
  // cursor asked, the display is drawn again where it was.
  if ((change & RESUMED) != 0 && !size_changed_) {
    renderer_->HandBack();
    if (renderer_->TakeResume(terminal_size_, std::nullopt)) size_changed_ = true;
  }
}

ScreenSize WebConsole::DisplaySize() const {
  return renderer_ ? DisplayModelSize(terminal_size_) : terminal_size_;
}

void WebConsole::ResizeDisplay(ScreenSize size, int rows_dropped) {
  if (!renderer_ || size != DisplayModelSize(terminal_size_)) return;
  renderer_->Resize(terminal_size_, rows_dropped);
  size_changed_ = false;
  KeepRestoreBytes();
}

int WebConsole::ExitStatus(int status) const {
  if (!write_failed) return status;
  JsReportWriteFailure();
  return 1;
}

void AnnounceEnd(int status) {
  JsRunEnded(status);
}

void WebConsole::Pause(int milliseconds) {
  Flush();
  if (JsPause(milliseconds) == 0) emscripten_sleep(static_cast<unsigned>(milliseconds));
}

std::optional<Position> WebConsole::AskCursor() {
  if (!flags_.input_is_console) return std::nullopt;
  Flush();
  const std::vector<int> asks = answers_.Ask(1);
  Draw(CURSOR_QUERY);
  return answers_.AwaitAnswers(asks).front();
}

Position WebConsole::StartCursor() {
  if (!renderer_) return {terminal_size_.rows, 1};
  if (dumb_terminal_) return renderer_->Start(std::nullopt);  // it would never answer
  const int row = JsCursorRow();
  const Position start =
      renderer_->Start(row > 0 ? std::optional<Position>({row, JsCursorColumn()}) : AskCursor());
  KeepRestoreBytes();
  return start;
}

void WebConsole::KeepRestoreBytes() {
  const std::string bytes = renderer_->RestoreBytes();
  JsKeepRestoreBytes(bytes.data(), static_cast<int>(bytes.size()));
}

void WebConsole::PutCells(Position at, std::string_view codes) {
  if (!renderer_) return;
  renderer_->PutCells(at, codes);
  // The function-key line shown or taken away changes what the end owes.
  if (at.row == renderer_->Size().rows) KeepRestoreBytes();
}

void WebConsole::ScrollTextWindow() {
  if (renderer_) renderer_->ScrollTextWindow();
}

void WebConsole::PlaceCursor(Position at) {
  if (renderer_) renderer_->PlaceCursor(at);
}

void WebConsole::SetCursorShape(CursorShape shape) {
  if (!renderer_) return;
  renderer_->SetCursorShape(shape);
  KeepRestoreBytes();
}

}  // namespace conio::host
