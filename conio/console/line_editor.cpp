#include "conio/console/line_editor.h"

#include <optional>
#include <string>

#include "conio/console/key_reader.h"
#include "conio/console/line_echo.h"
#include "conio/console/line_edit.h"

namespace conio {
namespace {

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
  LineReader(ConsoleSession& console, CodeAddress at, LineEdit::Source source);

  std::optional<std::string> FromTerminal();
  std::optional<std::string> FromRedirected();

 private:
  // Shows what one key did and acts on it.
  EditOutcome Apply(const EditEffect& effect);
  // Feeds one key. A group that the key places is shown first, with the
  // scroll its echo needs, as it would be had it been placed before the key
  // came: what the screen shows depends on the keys, not on their timing.
  EditOutcome Feed(const Key& key, bool keys_waiting);
  // The line when the key accepted it, nothing for a break.
  std::optional<std::string> Finished(EditOutcome outcome) const;
  void ToggleKeyLine();
  // Waits for a key, taking every new size of the terminal meanwhile.
  void AwaitKey();
  void SetCursor(host::CursorShape shape);
  [[noreturn]] void InputEnded();

  ConsoleSession& console_;
  CodeAddress at_;
  LineEdit edit_;
  Display* screen_;               // none without a terminal: nothing is shown
  std::optional<LineEcho> echo_;  // when there is a display
};

LineReader::LineReader(ConsoleSession& console, CodeAddress at, LineEdit::Source source)
    : console_(console), at_(at), edit_(source), screen_(console.out.Screen()) {
  if (screen_) echo_.emplace(*screen_);
}

void LineReader::SetCursor(host::CursorShape shape) {
  if (screen_) screen_->SetCursorShape(shape);
}

void LineReader::AwaitKey() {
  while (!console_.keys.WaitForInput()) {
    if (!screen_) continue;
    if (const auto resize = screen_->FollowTerminalSize()) echo_->Resized(edit_, *resize);
  }
}

void LineReader::ToggleKeyLine() {
  console_.key_line_shown = !console_.key_line_shown;
  if (screen_) screen_->SetBottomRow(console_.key_line_shown ? KeyLabels() : std::string());
}

EditOutcome LineReader::Apply(const EditEffect& effect) {
  for (int i = 0; i < effect.beeps; ++i)
    console_.out.Beep();
  if (effect.toggle_key_line) ToggleKeyLine();
  if (echo_) echo_->Show(edit_, effect);
  return effect.outcome;
}

EditOutcome LineReader::Feed(const Key& key, bool keys_waiting) {
  Apply(edit_.PlaceGroupBefore(key));
  return Apply(edit_.Feed(key, keys_waiting));
}

std::optional<std::string> LineReader::Finished(EditOutcome outcome) const {
  if (outcome == EditOutcome::kBreak) return std::nullopt;
  return edit_.line();
}

void LineReader::InputEnded() {
  edit_.DropGroup();
  RaiseRunError(RunErrorNumber::kInputPastEnd, at_);
}

// The cursor shows only while the editor waits for the user; while keys are
// still waiting (a paste, fast typing) it stays hidden and the typed group
// fills, so the line is drawn once per group.
std::optional<std::string> LineReader::FromTerminal() {
  host::Console& console = console_.keys;
  KeyDecoder decoder(console_.flags.keys_in_utf8);
  for (;;) {
    if (!KeyWaiting(console, decoder)) {
      Apply(edit_.PlaceGroup());
      SetCursor(edit_.insert_mode() ? host::CursorShape::kBlock : host::CursorShape::kUnderline);
      AwaitKey();
    }
    const std::optional<Key> key = ReadKey(console, decoder);
    SetCursor(host::CursorShape::kHidden);
    if (!key) InputEnded();
    const EditOutcome outcome = Feed(*key, KeyWaiting(console, decoder));
    if (outcome != EditOutcome::kEditing) return Finished(outcome);
  }
}

// Bytes are keys. Every byte counts as having a further one waiting, so a
// group is placed only at a seventeenth byte or at a byte with an editing
// effect; the editor passes over a line feed without placing anything.
std::optional<std::string> LineReader::FromRedirected() {
  SetCursor(host::CursorShape::kHidden);
  for (;;) {
    const std::optional<unsigned char> byte = console_.keys.ReadInputByte();
    if (!byte) InputEnded();
    const EditOutcome outcome = Feed(ByteKey(*byte), true);
    if (outcome != EditOutcome::kEditing) return Finished(outcome);
  }
}

}  // namespace

std::optional<std::string> ReadLine(ConsoleSession& console, CodeAddress at) {
  const bool from_terminal = console.flags.input_is_console;
  LineReader reader(console, at,
                    from_terminal ? LineEdit::Source::kTerminal : LineEdit::Source::kRedirected);
  std::optional<std::string> line = from_terminal ? reader.FromTerminal() : reader.FromRedirected();
  // Redirected output holds the answer after its prompt, like a dialogue.
  // Enter with the cursor before the end of the line writes nothing more:
  // the stream gets the prompt and the answer and no copy of the line's tail.
  if (line && !console.flags.output_is_console) console.out.PutText(*line);
  return line;
}

}  // namespace conio
