#pragma once
// The print operation, character output and the line end, to the display
// when standard output is the terminal and to the stream otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conio/console/display.h"
#include "conio/host/host.h"

namespace conio {

enum class ItemEnd { kNothing, kLineEnd };

// Whether the output uses the terminal's display where there is one, or
// goes to standard output as a stream's bytes even so (when memory for the
// display ran out).
enum class DisplayUse { kWhereThereIsOne, kNone };

class ConsoleOut {
 public:
  ConsoleOut(host::Console& console, host::ConsoleFlags flags,
             DisplayUse use = DisplayUse::kWhereThereIsOne);

  // One print item with its fit check: an item that does not fit in the rest
  // of the row starts a fresh row.
  void PrintString(std::string_view text, ItemEnd end);
  // The number text and one blank.
  void PrintNumber(float value, ItemEnd end);

  // Character output at the cursor or to the stream, no fit check.
  void PutChar(unsigned char c);
  void PutText(std::string_view text);
  void LineEnd();

  // The terminal's display, which shows what the user types whether or not
  // standard output is the terminal; nothing when there is no terminal.
  Display* Screen() { return display_ ? &*display_ : nullptr; }

  // The bell, to standard output.
  void Beep();

  void Flush();

 private:
  bool Fits(std::size_t length) const;
  void FollowTerminal();
  // Output without handing the stream's bytes on; Send does that once per
  // operation, so an item goes out in one write.
  void Put(std::string_view text);
  void End();
  void Send();

  host::Console& console_;
  std::optional<Display> display_;
  bool to_display_ = false;
  // The stream's line width. The display's follows the terminal's size; the
  // stream keeps the width of the start, so its bytes never depend on how
  // the window was dragged.
  int stream_width_ = 0;
  // Characters on the stream's current row plus one: an 8-bit count.
  std::uint8_t stream_column_ = 1;
  std::string stream_pending_;
};

}  // namespace conio
