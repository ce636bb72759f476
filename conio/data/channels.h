#pragma once
// The channel table keeps the data files and input devices that are open,
// each under its number, and gives the statements that use them: open for
// input, the end-of-file test, the read statement and close.

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "conio/base/run_error.h"
#include "conio/data/channel_bytes.h"
#include "conio/host/host.h"

namespace conio {

inline constexpr int MAX_CHANNEL = 255;

struct Device;
struct CompletedName;

class Channels {
 public:
  explicit Channels(host::Files& files);
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // The name is taken exactly as given: a device of the device table, or a
  // disk name that is completed, checked and found on the host.
  void OpenForInput(std::string_view name, int channel, CodeAddress at);
  // Returns -1 (true) when no byte remains before the end of the data, else
  // 0. It takes no byte.
  int EndOfFileTest(int channel, CodeAddress at);
  class ReadStatement;
  // Begins a read statement on the channel; it ends when the statement object
  // goes, and the rest of the line stays for the next statement.
  ReadStatement BeginRead(int channel, CodeAddress at);
  // Closes each listed channel that is open, every open one for an empty
  // list; numbers that are not open are passed over.
  void Close(std::span<const int> channels, CodeAddress at);
  // Closes every open channel at the end of the program. A refused close is
  // passed over, since nothing can be reported any more.
  void CloseAll();
  // Sets what a read does with keys typed on the terminal while a device is
  // read; until it is set, a read leaves them alone.
  void OnKeysTyped(KeysTyped keys_typed) { keys_typed_ = std::move(keys_typed); }
  // Sets what is done before a file or a device is opened: an open can wait
  // for as long as the other side likes (a FIFO without a writer, a port),
  // so whatever the program has written must reach its reader first.
  void BeforeOpen(std::function<void()> before_open) { before_open_ = std::move(before_open); }

  struct Channel;

 private:
  enum class Kind;
  using ChannelPtr = std::unique_ptr<Channel>;
  // The open channel with this number; "Bad file name or number" when it is
  // not a channel number or nothing is open on it.
  Channel& FindOpenChannel(int channel, CodeAddress at);
  ChannelPtr OpenDevice(const Device& device, std::string_view name, CodeAddress at);
  ChannelPtr OpenDiskName(const CompletedName& name, CodeAddress at);
  ChannelPtr AdoptHandle(host::Files::Opened opened, Kind kind, CodeAddress at);
  std::optional<RunErrorNumber> CloseChannel(int channel);

  host::Files& files_;
  KeysTyped keys_typed_ = [] {};
  std::function<void()> before_open_ = [] {};
  std::array<ChannelPtr, MAX_CHANNEL + 1> table_;
};

class Channels::ReadStatement {
 public:
  // The next field of the channel, converted to a Single. The target keeps
  // its value when an error is raised.
  void Number(float& target, CodeAddress at);

 private:
  friend class Channels;
  explicit ReadStatement(Channel& channel) : channel_(channel) {}
  Channel& channel_;
};

}  // namespace conio
