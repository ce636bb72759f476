/*
 * Sends printed text to the display or to the standard output stream, as chosen once at
 * construction. The print calls run FitCheck and then PutText, which writes and advances the
 * column count. LineEnd sets the count back to 1.
 */
#include "conio/console_out.h"

#include "conio/number_text.h"

namespace conio {
namespace {
constexpr std::string_view LINE_END = "\r\n";
}

ConsoleOut::ConsoleOut(host::Console& console, host::ConsoleFlags flags)
    : console_(console),
      to_display_(flags.output_is_console),
      width_(console.DisplaySize().columns) {}

void ConsoleOut::Write(std::string_view bytes) {
  if (to_display_) {
    console_.WriteDisplay(bytes);
  } else {
    console_.WriteOutput(bytes);
  }
}

// An item at the start of a row stays there, however long. With width 80 and column 76, 75 cells
// are used: five characters fit, six start a fresh row.
void ConsoleOut::FitCheck(std::size_t length) {
  const int used = column_ - 1;
  if (used > 0 && static_cast<long>(length) > width_ - used) LineEnd();
}

void ConsoleOut::PrintString(std::string_view text, ItemEnd end) {
  FitCheck(text.size());
  PutText(text);
  if (end == ItemEnd::kLineEnd) LineEnd();
}

void ConsoleOut::PrintNumber(float value, ItemEnd end) {
  char item[NUMBER_TEXT_MAX + 1];
  std::size_t length = WriteNumberText(value, item);
  item[length++] = ' ';
  PrintString(std::string_view(item, length), end);
}

void ConsoleOut::PutChar(unsigned char c) {
  const char byte = static_cast<char>(c);
  Write(std::string_view(&byte, 1));
  ++column_;
}

void ConsoleOut::PutText(std::string_view text) {
  if (text.empty()) return;
  Write(text);
  column_ = static_cast<std::uint8_t>(column_ + text.size());
}

void ConsoleOut::LineEnd() {
  Write(LINE_END);
  column_ = 1;
}

// With the stream as output the column stays put, since the stream received nothing.
void ConsoleOut::EchoText(std::string_view text) {
  if (to_display_) {
    PutText(text);
  } else {
    console_.WriteDisplay(text);
  }
}

void ConsoleOut::EchoLineEnd() {
  if (to_display_) {
    LineEnd();
  } else {
    console_.WriteDisplay(LINE_END);
  }
}

void ConsoleOut::Beep() {
  console_.WriteOutput("\a");
}

void ConsoleOut::Flush() {
  console_.Flush();
}

}  // namespace conio
