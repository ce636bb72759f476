#pragma once
// A host for tests: scripted standard input, captured standard output and
// display bytes, a chosen environment, and the real file system.

#include <map>
#include <string>

#include "conio/host/host.h"
#include "conio/host/posix_files.h"

namespace kavlorn_test {

using conio::host::ConsoleFlags;
using conio::host::ScreenSize;

class TestConsole final : public conio::host::Console {
 public:
  explicit TestConsole(std::string input, ConsoleFlags flags = {}, ScreenSize size = {});

  ConsoleFlags Flags() const override { return flags_; }
  std::optional<unsigned char> ReadInputByte() override;
  bool InputWaiting(int timeout_ms) override;
  void DiscardWaitingInput() override;
  void WriteOutput(std::string_view bytes) override { output += bytes; }
  void WriteDisplay(std::string_view bytes) override;
  void Flush() override {}
  ScreenSize DisplaySize() const override { return size_; }
  void Pause(int) override { ++pauses; }

  std::string output;   // what reached standard output
  std::string display;  // what reached the terminal
  int pauses = 0;
  // Bytes still unread when DiscardWaitingInput dropped them, in order.
  std::string discarded;
  // The keys typed after a pause, once the waiting input is discarded.
  std::string keys_after_pause;

 private:
  std::string input_;
  std::size_t next_ = 0;
  ConsoleFlags flags_;
  ScreenSize size_;
};

class TestEnvironment final : public conio::host::Environment {
 public:
  std::optional<std::string> Value(std::string_view name) const override;
  std::map<std::string, std::string, std::less<>> entries;
};

// One run of the program against scripted input.
struct TestHost {
  explicit TestHost(std::string input, ConsoleFlags flags = {}, ScreenSize size = {})
      : console(std::move(input), flags, size) {}
  conio::host::Host Host() { return {console, environment, files}; }

  TestConsole console;
  TestEnvironment environment;
  conio::host::PosixFiles files;
};

}  // namespace kavlorn_test
