#include "conio/web/web_console.h"

#include <emscripten.h>

#include <algorithm>

// The page's or node's script does what the machine does; each of these
// asks Module.kavlornHost (conio/web/node_host.js, conio/web/site/page.js).
// clang-format off
EM_JS(int, JsInPage, (), { return Module.kavlornHost.inPage ? 1 : 0; });
EM_JS(int, JsColumns, (), { return Module.kavlornHost.columns(); });
EM_JS(int, JsRows, (), { return Module.kavlornHost.rows(); });
EM_JS(int, JsCursorRow, (), { return Module.kavlornHost.cursor().row; });
EM_JS(int, JsCursorColumn, (), { return Module.kavlornHost.cursor().column; });
// The next byte of input, or -1 when there is none yet (page) or no more
// (node).
EM_JS(int, JsTakeByte, (), { return Module.kavlornHost.takeByte(); });
EM_JS(int, JsByteWaiting, (), { return Module.kavlornHost.byteWaiting() ? 1 : 0; });
// Whether a byte came within the timeout (-1: however long it takes).
EM_ASYNC_JS(int, JsWaitForByte, (int timeout_ms), {
  return (await Module.kavlornHost.waitForByte(timeout_ms)) ? 1 : 0;
});
EM_JS(void, JsDiscardInput, (), { Module.kavlornHost.discardInput(); });
EM_JS(int, JsBreakKeyWaiting, (), { return Module.kavlornHost.breakKeyWaiting() ? 1 : 0; });
// Writes the bytes to standard output or the terminal; false when the write
// failed for another cause than a closed pipe.
EM_JS(int, JsWrite, (const char* bytes, int length), {
  return Module.kavlornHost.write(HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
});
EM_JS(void, JsReportWriteFailure, (), { Module.kavlornHost.reportWriteFailure(); });
EM_JS(void, JsRunEnded, (int status), { Module.kavlornHost.ended(status); });
// clang-format on

namespace conio::host {
namespace {

bool write_failed = false;

void Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (JsWrite(bytes.data(), static_cast<int>(bytes.size())) == 0) write_failed = true;
}

}  // namespace

WebConsole::WebConsole() {
  if (JsInPage() == 0) return;
  // The widget sends a typed character beyond ASCII as its UTF-8 bytes.
  flags_ = {true, true, true};
  size_ = {std::max(1, JsColumns()), std::max(1, JsRows())};
  renderer_.emplace(size_, true);
}

WebConsole::~WebConsole() {
  Flush();
  if (renderer_) Write(renderer_->RestoreBytes());
}

std::optional<unsigned char> WebConsole::ReadInputByte() {
  Flush();
  for (;;) {
    const int byte = JsTakeByte();
    if (byte >= 0) return static_cast<unsigned char>(byte);
    // Standard input under node is read as it is needed, and ends.
    if (!renderer_) return std::nullopt;
    JsWaitForByte(-1);
  }
}

bool WebConsole::InputWaiting(int timeout_ms) {
  // A stream is read when it is needed: what it holds, or its end, is
  // always there to read, as a file is for a poll.
  if (!renderer_) return true;
  // A mere look needs no wait, which would hand the page its events.
  if (timeout_ms == 0) return JsByteWaiting() != 0;
  Flush();
  return JsWaitForByte(timeout_ms) != 0;
}

void WebConsole::DiscardWaitingInput() {
  if (renderer_) JsDiscardInput();
}

bool WebConsole::BreakKeyTyped() {
  return renderer_ && JsBreakKeyWaiting() != 0;
}

void WebConsole::WriteOutput(std::string_view bytes) {
  if (renderer_) {
    Flush();
    Write(bytes);
    return;
  }
  stream_pending_ += bytes;
}

void WebConsole::Flush() {
  Write(stream_pending_);
  stream_pending_.clear();
  if (renderer_) Write(renderer_->TakeBytes());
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
  emscripten_sleep(static_cast<unsigned>(milliseconds));
}

Position WebConsole::StartCursor() {
  if (!renderer_) return {size_.rows, 1};
  return renderer_->Start(Position{JsCursorRow(), JsCursorColumn()});
}

void WebConsole::PutCells(Position at, std::string_view codes) {
  if (renderer_) renderer_->PutCells(at, codes);
}

void WebConsole::ScrollTextWindow() {
  if (renderer_) renderer_->ScrollTextWindow();
}

void WebConsole::PlaceCursor(Position at) {
  if (renderer_) renderer_->PlaceCursor(at);
}

void WebConsole::SetCursorShape(CursorShape shape) {
  if (renderer_) renderer_->SetCursorShape(shape);
}

}  // namespace conio::host
