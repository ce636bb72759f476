#pragma once
// What the runtime needs from the machine it runs on. The POSIX
// implementations live beside this file and are the only code that makes
// system calls; tests implement the same interfaces with scripted input and
// captured output.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace conio::host {

// Fixed at start-up: whether each standard stream is the user's terminal.
struct ConsoleFlags {
  bool input_is_console = false;
  bool output_is_console = false;
};

struct ScreenSize {
  int columns = 80;
  int rows = 25;
};

// Standard input and output, and the terminal that shows the display.
class Console {
 public:
  virtual ~Console() = default;
  virtual ConsoleFlags Flags() const = 0;

  // The next byte of standard input (keys, when it is the terminal), or
  // nothing when the input has ended.
  virtual std::optional<unsigned char> ReadInputByte() = 0;
  // Whether a byte of standard input can be read within the timeout.
  virtual bool InputWaiting(int timeout_ms) = 0;
  // Drops every byte of standard input already typed and not yet read.
  virtual void DiscardWaitingInput() = 0;

  // Bytes to standard output as they come; a failed or short write is lost
  // without an error.
  virtual void WriteOutput(std::string_view bytes) = 0;
  // Bytes to the terminal that shows the display; dropped when there is none.
  virtual void WriteDisplay(std::string_view bytes) = 0;
  // Every byte written so far reaches its stream or terminal.
  virtual void Flush() = 0;
  // The display's size at start; 80 by 25 when there is no terminal.
  virtual ScreenSize DisplaySize() const = 0;

  virtual void Pause(int milliseconds) = 0;
};

class Environment {
 public:
  virtual ~Environment() = default;
  // The value of the entry whose name is exactly this one (case counts).
  virtual std::optional<std::string> Value(std::string_view name) const = 0;
};

// Read-only file access. Failures come back as the host's errno value.
class Files {
 public:
  virtual ~Files() = default;
  struct Opened {
    int handle = -1;
    int error = 0;  // errno when handle < 0
  };
  struct Transfer {
    std::size_t count = 0;
    int error = 0;  // errno when the read failed
  };
  virtual Opened OpenForReading(const std::string& path) = 0;
  virtual Transfer Read(int handle, std::span<unsigned char> buffer) = 0;
  virtual int Close(int handle) = 0;  // 0 or errno
  // A terminal, a FIFO or another character device, read byte by byte.
  virtual bool IsCharacterDevice(int handle) = 0;
  // The working directory, or nothing when it cannot be told.
  virtual std::optional<std::string> CurrentDirectory() = 0;
};

struct Host {
  Console& console;
  Environment& environment;
  Files& files;
};

}  // namespace conio::host
