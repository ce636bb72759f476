#pragma once
// The print operation, character output and the line end, to the display
// when standard output is the terminal and to the stream otherwise.

#include <cstdint>
#include <string_view>

#include "conio/host/host.h"

namespace conio {

enum class ItemEnd { kNothing, kLineEnd };

class ConsoleOut {
 public:
  ConsoleOut(host::Console& console, host::ConsoleFlags flags);

  // One print item with its fit check: an item that does not fit in the rest
  // of the row starts a fresh row.
  void PrintString(std::string_view text, ItemEnd end);
  // The number text and one blank.
  void PrintNumber(float value, ItemEnd end);

  // Character output at the cursor or to the stream, no fit check.
  void PutChar(unsigned char c);
  void PutText(std::string_view text);
  void LineEnd();

  // What the user types is shown on the display whatever standard output
  // is; these reach the display only.
  void EchoText(std::string_view text);
  void EchoLineEnd();

  // The bell, to standard output.
  void Beep();

  void Flush();

 private:
  void FitCheck(std::size_t length);
  void Write(std::string_view bytes);

  host::Console& console_;
  bool to_display_;
  int width_;
  // Characters on the current row plus one. On the stream an 8-bit count.
  std::uint8_t column_ = 1;
};

}  // namespace conio
