#pragma once
// Numbered channels open on data files: open for input, the end-of-file test,
// the read statement and close.

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "conio/host/host.h"
#include "conio/run_error.h"

namespace conio {

inline constexpr int MAX_CHANNEL = 255;

class Channels {
 public:
  explicit Channels(host::Files& files);
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  void OpenForInput(std::string_view name, int channel, CodeAddress at);
  // -1 (true) when no byte remains before the end of the data, else 0.
  // Takes no byte.
  int EndOfFileTest(int channel, CodeAddress at);
  class ReadStatement;
  // Begins a read statement on the channel; it ends when the statement object
  // goes, and the rest of the line stays for the next statement.
  ReadStatement BeginRead(int channel, CodeAddress at);
  // Closes each listed channel that is open; the others are passed over.
  void Close(std::span<const int> channels);
  void CloseAll();

  struct Channel;

 private:
  Channel& OpenChannel(int channel, CodeAddress at);

  host::Files& files_;
  std::array<std::unique_ptr<Channel>, MAX_CHANNEL + 1> table_;
};

class Channels::ReadStatement {
 public:
  // The next field of the channel, converted to a Single. The target keeps
  // its value when an error is raised.
  void Number(float& target, CodeAddress at);

 private:
  friend class Channels;
  ReadStatement(host::Files& files, Channel& channel) : files_(files), channel_(channel) {}
  host::Files& files_;
  Channel& channel_;
};

}  // namespace conio
