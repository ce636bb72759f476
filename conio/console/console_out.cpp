#include "conio/console/console_out.h"

#include "conio/number/number_text.h"

namespace conio {
namespace {
constexpr std::string_view LINE_END = "\r\n";
}

ConsoleOut::ConsoleOut(host::Console& console, host::ConsoleFlags flags, DisplayUse use)
    : console_(console) {
  if (use == DisplayUse::kWhereThereIsOne && console.HasDisplay()) display_.emplace(console);
  to_display_ = flags.output_is_console && display_.has_value();
  // The stream's rows are as wide as the terminal's; 80 without one.
  stream_width_ = display_ ? display_->Width() : console.DisplaySize().columns;
}

// An item fits when it starts a row or finds room for all of it in the rest
// of the row. The stream's row can be longer than W, and then no item fits.
bool ConsoleOut::Fits(std::size_t length) const {
  const int column = to_display_ ? display_->Cursor().column : stream_column_;
  const int width = to_display_ ? display_->Width() : stream_width_;
  const int used = column - 1;
  return used <= 0 || static_cast<long>(length) <= width - used;
}

// A size the terminal took while no key was awaited (a data source was
// read) is the display's before anything more is drawn.
void ConsoleOut::FollowTerminal() {
  if (console_.SizeChangeWaiting()) display_->FollowTerminalSize();
}

void ConsoleOut::Put(std::string_view text) {
  if (to_display_) {
    FollowTerminal();
    display_->PutText(text);
    return;
  }
  stream_pending_ += text;
  stream_column_ = static_cast<std::uint8_t>(stream_column_ + text.size());
}

void ConsoleOut::End() {
  if (to_display_) {
    FollowTerminal();
    display_->LineEnd();
    return;
  }
  stream_pending_ += LINE_END;
  stream_column_ = 1;
}

void ConsoleOut::Send() {
  if (stream_pending_.empty()) return;
  console_.WriteOutput(stream_pending_);
  stream_pending_.clear();
}

void ConsoleOut::PrintString(std::string_view text, ItemEnd end) {
  if (!Fits(text.size())) End();
  Put(text);
  if (end == ItemEnd::kLineEnd) End();
  Send();
}

void ConsoleOut::PrintNumber(float value, ItemEnd end) {
  char item[NUMBER_TEXT_MAX + 1];
  std::size_t length = WriteNumberText(value, item);
  item[length++] = ' ';
  PrintString(std::string_view(item, length), end);
}

void ConsoleOut::PutChar(unsigned char c) {
  const char byte = static_cast<char>(c);
  PutText(std::string_view(&byte, 1));
}

void ConsoleOut::PutText(std::string_view text) {
  Put(text);
  Send();
}

void ConsoleOut::LineEnd() {
  End();
  Send();
}

void ConsoleOut::Beep() {
  console_.WriteOutput("\a");
}

void ConsoleOut::Flush() {
  console_.Flush();
}

}  // namespace conio
