#pragma once
// What the runtime needs from the machine it runs on. Each host implements
// these interfaces in a folder of its own (conio/posix/, conio/windows/), and
// only the hosts make system calls; the tests implement them too, with
// scripted input and captured output.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conio/base/run_error.h"

namespace conio::host {

// Whether each standard stream is the user's terminal; this is fixed at
// start-up.
struct ConsoleFlags {
  bool input_is_console = false;
  bool output_is_console = false;
  // The terminal on standard input sends a typed character beyond ASCII as
  // its UTF-8 bytes: its locale's character set is UTF-8.
  bool keys_in_utf8 = false;
};

struct ScreenSize {
  int columns = 80;
  int rows = 25;

  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// A cell of the display: rows 1 to R from the top, columns 1 to W from the
// left.
struct Position {
  int row = 1;
  int column = 1;

  friend bool operator==(const Position&, const Position&) = default;
};

// How the terminal's cursor is shown.
enum class CursorShape : std::uint8_t { kHidden, kUnderline, kBlock };

// The console is standard input and output, and the terminal that shows the
// display.
class Console {
 public:
  virtual ~Console() = default;
  virtual ConsoleFlags Flags() const = 0;

  // Returns the next byte of standard input (keys, when it is the terminal),
  // or nothing when the input has ended.
  virtual std::optional<unsigned char> ReadInputByte() = 0;
  // Tells whether a byte of standard input can be read within the timeout.
  // What is drawn reaches the terminal first, unless the timeout is 0.
  virtual bool InputWaiting(int timeout_ms) = 0;
  // Waits until a byte of standard input or its end can be read (true), or
  // until the terminal has taken a size that the display has not taken yet
  // (false).
  virtual bool WaitForInput() {
    InputWaiting(-1);
    return true;
  }
  // Looks, without waiting, whether the terminal has taken a size that the
  // display has not taken yet.
  virtual bool SizeChangeWaiting() { return false; }
  // Drops every byte of standard input already typed and not yet read.
  virtual void DiscardWaitingInput() = 0;
  // Whether a break key was typed on the terminal, asked when a read of a
  // data source that may never answer gave way to keys. Other keys typed
  // are kept, in order, for the next reads of input (or left in the
  // terminal, where the host reads none of them then).
  virtual bool BreakKeyTyped() = 0;

  // Writes bytes to standard output: at once to a terminal, while to a
  // stream they may wait until the next read of input, a wait, a Flush or the
  // end. A short write goes on with the rest; a failed one loses its bytes,
  // and the dialogue goes on as if they had been written.
  virtual void WriteOutput(std::string_view bytes) = 0;
  // Makes every byte written so far reach its stream or terminal, and leaves
  // the terminal's cursor where it was last placed.
  virtual void Flush() = 0;
  virtual void Pause(int milliseconds) = 0;
  // Whether EndProcess ends the process: the host of a real program's main
  // can, which spares a run-time error the unwinding to main.
  virtual bool CanEndProcess() const { return false; }
  // Ends the process with this exit status where the program stands, after
  // the steps main takes after the run. Returns only where it cannot.
  virtual void EndProcess(int /*status*/) {}

  // Tells whether a terminal shows the display. What is drawn on it may wait
  // until Flush.
  virtual bool HasDisplay() const = 0;
  // Returns the display's size: the terminal's, as the model takes it
  // (display_size.h); 80 by 25 when there is no terminal. It changes when
  // the terminal takes a new size.
  virtual ScreenSize DisplaySize() const = 0;
  // The display has taken a new size, DisplaySize's: the rows of its text
  // window moved up by rows_dropped (the top ones lost), every row was cut
  // or padded to the new width and the bottom row is the new bottom row. The
  // terminal is drawn again to show it. A host whose size never changes
  // needs nothing here.
  virtual void ResizeDisplay(ScreenSize /*size*/, int /*rows_dropped*/) {}
  // Returns how many rows up the terminal moved the display's rows on its
  // own when it took its latest size (a shrink pushes rows into its
  // scrollback, a narrower one folds long rows; a grow that pulls its
  // scrollback back in moves them down, a negative count), or nothing when
  // it does not tell; the display then keeps its rows up to the cursor's
  // at its bottom.
  virtual std::optional<int> RowsMovedUp() const { return std::nullopt; }
  // Returns where the terminal's cursor stands at start; the first column of the
  // bottom row when the terminal does not tell.
  virtual Position StartCursor() = 0;
  // Puts character codes (code page 437, one cell each) into the cells from
  // `at` on; they end on at's row.
  virtual void PutCells(Position at, std::string_view codes) = 0;
  // Scrolls the text window: rows 2 to R - 1 move up one row, row 1 is lost
  // (to the terminal's scrollback, where it keeps one), row R - 1 becomes
  // blank and row R stays.
  virtual void ScrollTextWindow() = 0;
  // Places the visible cursor; column W + 1 shows on column W.
  virtual void PlaceCursor(Position at) = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;
};

class Environment {
 public:
  virtual ~Environment() = default;
  // Returns the value of the entry whose name is exactly this one (case
  // counts).
  virtual std::optional<std::string> Value(std::string_view name) const = 0;
};

// What a host path names, for the data-file name lookup.
enum class EntryKind {
  kMissing,  // nothing of that name
  kDirectory,
  kOther,        // a file, a device, a FIFO, ...
  kUnreachable,  // the host cannot tell (no search right on the way, ...)
};

// The settings given after a serial port's colon; one left out keeps the
// port's own.
struct SerialOptions {
  std::optional<unsigned> speed;  // bits per second
  std::optional<char> parity;     // 'N', 'E', 'O', 'S' (space) or 'M' (mark)
  std::optional<int> data_bits;   // 5 to 8
  std::optional<int> stop_bits;   // 1 or 2
};

// Read-only access to files and input devices. A refused operation comes
// back as the number of the run-time error it raises.
class Files {
 public:
  virtual ~Files() = default;
  struct Opened {
    int handle = -1;
    std::optional<RunErrorNumber> error = std::nullopt;  // the run-time error when handle < 0
  };
  struct Transfer {
    std::size_t count = 0;
    std::optional<RunErrorNumber> error = std::nullopt;  // the run-time error when the read failed
    // True when nothing was read because a device read gave way to keys
    // typed on the terminal, which are looked at before the device is read
    // again.
    bool keys_typed = false;
  };

  // Returns the current drive (A to Z), the one of a name that names none.
  virtual char CurrentDrive() = 0;
  // Returns a drive's current directory, its names from the root down
  // (empty for the root), or nothing when there is no such drive or it
  // cannot be told.
  virtual std::optional<std::vector<std::string>> CurrentDirectory(char drive) = 0;
  // Returns the host path of a drive's root directory, ending in a slash,
  // or nothing when there is no such drive.
  virtual std::optional<std::string> DriveRoot(char drive) = 0;
  virtual EntryKind Kind(const std::string& path) = 0;
  // Gives take each name in a directory, without . and .., in the order the
  // host lists them, and keeps none; false when it cannot be listed.
  virtual bool ListDirectory(const std::string& path,
                             const std::function<void(std::string_view)>& take) = 0;

  // Opens an existing file for reading; a file is never created or written.
  virtual Opened OpenForReading(const std::string& path) = 0;
  // Opens the keyboard, which is standard input.
  virtual Opened OpenKeyboard() = 0;
  // Opens the host's first (1) or second (2) serial port read-only, switched
  // to raw transfer with the given settings applied.
  virtual Opened OpenSerialPort(int port, const SerialOptions& options) = 0;
  // Tells whether the handle is a terminal, a FIFO or another character
  // device, which is read byte by byte.
  virtual bool IsCharacterDevice(int handle) = 0;
  // Makes the device pass every byte on unchanged from now on; returns false
  // when the host refuses.
  virtual bool SwitchToRawTransfer(int handle) = 0;

  virtual Transfer Read(int handle, std::span<unsigned char> buffer) = 0;
  // Closes the handle, which is released either way, and returns the
  // run-time error of a refused close.
  virtual std::optional<RunErrorNumber> Close(int handle) = 0;
};

struct Host {
  Console& console;
  Environment& environment;
  Files& files;
};

}  // namespace conio::host
