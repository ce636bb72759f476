#pragma once
// Standard input and output, and the user's terminal, on a POSIX system.

#include <string>

#include "conio/host/host.h"

namespace conio::host {

class PosixConsole final : public Console {
 public:
  PosixConsole();
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  ConsoleFlags Flags() const override { return flags_; }
  std::optional<unsigned char> ReadInputByte() override;
  bool InputWaiting(int timeout_ms) override;
  void DiscardWaitingInput() override;
  void WriteOutput(std::string_view bytes) override;
  void WriteDisplay(std::string_view bytes) override;
  void Flush() override;
  ScreenSize DisplaySize() const override { return size_; }
  void Pause(int milliseconds) override;

 private:
  ConsoleFlags flags_;
  // The terminal that shows the display: standard output when it is one,
  // else /dev/tty when standard input is one, else none (-1).
  int display_fd_ = -1;
  bool owns_display_fd_ = false;
  ScreenSize size_;
  std::string display_pending_;
};

}  // namespace conio::host
