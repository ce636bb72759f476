#include "conio/line_editor.h"

#include <optional>
#include <string>

#include "conio/key_reader.h"
#include "conio/line_echo.h"
#include "conio/line_edit.h"
#include "conio/termination.h"

namespace conio {
namespace {

constexpr unsigned char LINE_FEED = 10;
// The function-key line: one field per key, the key's number at its start
// and no text, since none is defined. Ten keys on any screen; a narrower one
// shows as many fields as fit.
constexpr int FUNCTION_KEYS = 10;
constexpr std::size_t KEY_FIELD_WIDTH = 8;

std::string KeyLabels() {
  std::string labels;
  for (int key = 1; key <= FUNCTION_KEYS; ++key) {
    std::string field = std::to_string(key);
    field.resize(KEY_FIELD_WIDTH, ' ');
    labels += field;
  }
  return labels;
}

class LineReader {
 public:
  LineReader(Runtime& runtime, CodeAddress at, LineEdit::Source source);

  std::string FromTerminal();
  std::string FromRedirected();

 private:
  // Shows what one key did and acts on it; true when the line is accepted.
  bool Apply(const EditEffect& effect);
  void ToggleKeyLine();
  void SetCursor(host::CursorShape shape);
  [[noreturn]] void InputEnded();

  Runtime& runtime_;
  CodeAddress at_;
  LineEdit edit_;
  Display* screen_;               // none without a terminal: nothing is shown
  std::optional<LineEcho> echo_;  // when there is a display
};

LineReader::LineReader(Runtime& runtime, CodeAddress at, LineEdit::Source source)
    : runtime_(runtime), at_(at), edit_(source), screen_(runtime.out.Screen()) {
  if (screen_) echo_.emplace(*screen_);
}

void LineReader::SetCursor(host::CursorShape shape) {
  if (screen_) screen_->SetCursorShape(shape);
}

void LineReader::ToggleKeyLine() {
  runtime_.key_line_shown = !runtime_.key_line_shown;
  if (screen_) screen_->SetBottomRow(runtime_.key_line_shown ? KeyLabels() : std::string());
}

bool LineReader::Apply(const EditEffect& effect) {
  for (int i = 0; i < effect.beeps; ++i)
    runtime_.out.Beep();
  if (effect.toggle_key_line) ToggleKeyLine();
  if (echo_) echo_->Show(edit_, effect);
  if (effect.outcome == EditOutcome::kBreak) BreakEnd(runtime_);
  return effect.outcome == EditOutcome::kAccepted;
}

void LineReader::InputEnded() {
  edit_.DropGroup();
  RaiseRunError(ERR_INPUT_PAST_END, at_);
}

// The cursor shows only while the editor waits for the user; while keys are
// still waiting (a paste, fast typing) it stays hidden and the typed group
// fills, so the line is drawn once per group.
std::string LineReader::FromTerminal() {
  host::Console& console = runtime_.host.console;
  KeyDecoder decoder;
  for (;;) {
    if (!console.InputWaiting(0)) {
      Apply(edit_.PlaceGroup());
      SetCursor(edit_.insert_mode() ? host::CursorShape::kBlock : host::CursorShape::kUnderline);
    }
    const std::optional<Key> key = ReadKey(console, decoder);
    SetCursor(host::CursorShape::kHidden);
    if (!key) InputEnded();
    if (Apply(edit_.Feed(*key, console.InputWaiting(0)))) return edit_.line();
  }
}

// Bytes are keys. Every byte counts as having a further one waiting, so a
// group is placed only at a seventeenth byte or at a byte with an editing
// effect; a line feed is skipped before the editor sees it.
std::string LineReader::FromRedirected() {
  SetCursor(host::CursorShape::kHidden);
  for (;;) {
    const std::optional<unsigned char> byte = runtime_.host.console.ReadInputByte();
    if (!byte) InputEnded();
    if (*byte == LINE_FEED) continue;
    if (Apply(edit_.Feed(ByteKey(*byte), true))) return edit_.line();
  }
}

}  // namespace

std::string ReadLine(Runtime& runtime, CodeAddress at) {
  const bool from_terminal = runtime.flags.input_is_console;
  LineReader reader(runtime, at,
                    from_terminal ? LineEdit::Source::kTerminal : LineEdit::Source::kRedirected);
  const std::string line = from_terminal ? reader.FromTerminal() : reader.FromRedirected();
  // Redirected output holds the answer after its prompt, like a dialogue.
  // Enter with the cursor before the end of the line writes nothing more:
  // the stream gets the prompt and the answer and no copy of the line's tail.
  if (!runtime.flags.output_is_console) runtime.out.PutText(line);
  return line;
}

}  // namespace conio
