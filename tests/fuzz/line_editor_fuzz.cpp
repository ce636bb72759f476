// Arbitrary keys through the key decoder and the editing state of a line,
// echoed on a screen grid as the line editor does. Header bytes: the
// screen's width (1 to 40) and rows (2 to 9), the source (bit 0: redirected)
// and a seed for when further keys count as waiting. After every key: the
// line is at most 255 characters, the cursor within it, the typed group at
// most 16, no cell is drawn off the screen (the grid throws), the cursor is
// inside the text window, and the window shows the visible part of the line
// and nothing after it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "conio/console/display.h"
#include "conio/console/keys.h"
#include "conio/console/line_echo.h"
#include "conio/console/line_edit.h"
#include "tests/support/test_console.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::string TrimmedEnd(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct Rig {
  Rig(int width, int rows, conio::LineEdit::Source source)
      : console("", kavlorn_test::ConsoleFlags{true, true}, {width, rows}),
        display(console),
        echo(display),
        edit(source) {}

  void Apply(const conio::EditEffect& effect) {
    echo.Show(edit, effect);
    Check();
  }

  void Check() const {
    Require(edit.line().size() <= conio::INPUT_LINE_MAX);
    Require(edit.cursor() <= edit.line().size());
    Require(edit.group_size() <= conio::TYPEAHEAD_GROUP_MAX);
    const kavlorn_test::ScreenGrid& screen = console.screen;
    Require(screen.cursor.row >= 1 && screen.cursor.row < screen.size.rows);
    Require(screen.cursor.column >= 1 && screen.cursor.column <= screen.size.columns + 1);
    // The line began at the top left cell; each scroll took one row of it.
    std::string window;
    for (int r = 1; r < screen.size.rows; ++r)
      window += screen.Row(r);
    const std::size_t first_shown =
        static_cast<std::size_t>(screen.scrolls) * static_cast<std::size_t>(screen.size.columns);
    const std::string& line = edit.line();
    const std::string shown = first_shown < line.size() ? line.substr(first_shown) : "";
    Require(TrimmedEnd(window) == TrimmedEnd(shown));
  }

  kavlorn_test::TestConsole console;
  conio::Display display;
  conio::LineEcho echo;
  conio::LineEdit edit;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool redirected = (data[2] & 1) != 0;
  Rig rig(1 + data[0] % 40, 2 + data[1] % 8,
          redirected ? conio::LineEdit::Source::kRedirected : conio::LineEdit::Source::kTerminal);
  std::uint32_t seed = data[2];
  conio::KeyDecoder decoder((data[2] & 2) != 0);  // a UTF-8 keyboard, or not
  // A key fed to the editor; false once the line is finished or broken.
  const auto edit = [&](const conio::Key& key, bool waiting) {
    const conio::EditEffect effect = rig.edit.Feed(key, waiting || redirected);
    rig.Apply(effect);
    return effect.outcome == conio::EditOutcome::kEditing;
  };
  for (std::size_t i = 3; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    const bool waiting = i + 1 < size && (seed >> 16) % 4 != 0;
    const unsigned char byte = data[i];
    std::optional<conio::Key> key;
    if (redirected) {
      if (byte == '\n') continue;
      key = conio::ByteKey(byte);
    } else {
      key = decoder.Feed(byte);
      if (!key && decoder.Pending() && !waiting) key = decoder.Expire();
    }
    if (key && !edit(*key, waiting)) return 0;
    while (decoder.HasGivenBack()) {
      key = decoder.FeedGivenBack();
      if (key && !edit(*key, true)) return 0;
    }
    if (!waiting && !redirected) rig.Apply(rig.edit.PlaceGroup());
  }
  return 0;
}
