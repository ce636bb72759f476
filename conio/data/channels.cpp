#include "conio/data/channels.h"

#include <new>
#include <string>

#include "conio/data/channel_bytes.h"
#include "conio/data/devices.h"
#include "conio/data/field_reader.h"
#include "conio/data/file_lookup.h"
#include "conio/data/file_name.h"
#include "conio/data/serial_options.h"
#include "conio/number/number_parse.h"

namespace conio {

// The kind also steers later reads: a disk file alone is read in blocks and ends at Ctrl-Z, and
// the keyboard alone refuses the end-of-file test.
enum class Channels::Kind {
  kDiskFile,
  kCharacterDevice,  // a name the host reports as a device: a terminal, a FIFO, ...
  kKeyboard,         // the named devices: standard input, ...
  kSerialPort,       // ... and a port, whose data end when the line hangs up
};

struct Channels::Channel {
  Channel(host::Files& files, int handle, Kind kind, const KeysTyped& keys_typed)
      : kind(kind),
        after_cr(kind == Kind::kKeyboard || kind == Kind::kSerialPort ? AfterCr::kLeaveLineFeed
                                                                      : AfterCr::kTakeLineFeed),
        bytes(files, handle,
              kind == Kind::kDiskFile ? ChannelBytes::Medium::kDisk : ChannelBytes::Medium::kDevice,
              keys_typed) {}

  Kind kind;
  // Only a named device leaves the LF after a CR that ends a field; kept
  // with the channel, since every field asks.
  AfterCr after_cr;
  ChannelBytes bytes;
};

namespace {

bool IsChannelNumber(int channel) {
  return channel >= 1 && channel <= MAX_CHANNEL;
}

constexpr std::array<int, MAX_CHANNEL> EveryChannel() {
  std::array<int, MAX_CHANNEL> every{};
  for (int channel = 1; channel <= MAX_CHANNEL; ++channel)
    every[static_cast<std::size_t>(channel - 1)] = channel;
  return every;
}

constexpr std::array<int, MAX_CHANNEL> EVERY_CHANNEL = EveryChannel();

}  // namespace

Channels::Channels(host::Files& files) : files_(files) {}

// Finds nothing to do after an earlier CloseAll: the slots are empty by then, so no handle is
// closed twice.
Channels::~Channels() {
  CloseAll();
}

Channels::Channel& Channels::FindOpenChannel(int channel, CodeAddress at) {
  if (!IsChannelNumber(channel) || !table_[channel]) {
    RaiseRunError(RunErrorNumber::kBadFileNameOrNumber, at);
  }
  return *table_[channel];
}

// The order of the checks decides which error a wrong open reports. An
// empty name or a channel number out of range is "Bad file name or number";
// then the name is completed, so a refused name raises its own error even on
// a channel that is in use; only then does an open channel raise "File
// already open". The device or the host is asked last, so that nothing is
// opened for an open that fails anyway.
void Channels::OpenForInput(std::string_view name, int channel, CodeAddress at) {
  if (name.empty() || !IsChannelNumber(channel))
    RaiseRunError(RunErrorNumber::kBadFileNameOrNumber, at);
  const Device* device = SelectDevice(name);
  Completion completion;
  if (device == nullptr) {
    completion = CompleteFileName(name, files_.CurrentDrive(),
                                  [this](char drive) { return files_.CurrentDirectory(drive); });
    if (completion.error) RaiseRunError(*completion.error, at);
  }
  if (table_[channel]) RaiseRunError(RunErrorNumber::kFileAlreadyOpen, at);
  before_open_();
  table_[channel] =
      device != nullptr ? OpenDevice(*device, name, at) : OpenDiskName(completion.name, at);
}

// Makes a channel of a handle the host has already opened, or raises the
// host's error when it could not open one. The handle is closed again when
// there is no memory for the channel's buffer, so that it never leaks.
Channels::ChannelPtr Channels::AdoptHandle(host::Files::Opened opened, Kind kind, CodeAddress at) {
  if (opened.handle < 0) RaiseRunError(*opened.error, at);
  try {
    return std::make_unique<Channel>(files_, opened.handle, kind, keys_typed_);
  } catch (const std::bad_alloc&) {
    files_.Close(opened.handle);
    RaiseRunError(RunErrorNumber::kOutOfMemory, at);
  }
}

Channels::ChannelPtr Channels::OpenDevice(const Device& device, std::string_view name,
                                          CodeAddress at) {
  switch (device.open) {
    case DeviceOpen::kKeyboard:
      return AdoptHandle(files_.OpenKeyboard(), Kind::kKeyboard, at);
    case DeviceOpen::kSerialPort: {
      const auto options = ParseSerialOptions(OptionsAfterDevice(device, name));
      if (!options) RaiseRunError(RunErrorNumber::kBadFileName, at);
      return AdoptHandle(files_.OpenSerialPort(device.port, *options), Kind::kSerialPort, at);
    }
    case DeviceOpen::kBadFileMode:
      RaiseRunError(RunErrorNumber::kBadFileMode, at);
    case DeviceOpen::kUnavailable:
      break;
  }
  RaiseRunError(RunErrorNumber::kDeviceUnavailable, at);
}

Channels::ChannelPtr Channels::OpenDiskName(const CompletedName& name, CodeAddress at) {
  HostPath found;
  try {
    found = FindOnHost(files_, name);
  } catch (const std::bad_alloc&) {
    RaiseRunError(RunErrorNumber::kOutOfMemory, at);
  }
  if (found.error) RaiseRunError(*found.error, at);
  const auto opened = files_.OpenForReading(found.path);
  if (opened.handle >= 0 && files_.IsCharacterDevice(opened.handle)) {
    ChannelPtr channel = AdoptHandle(opened, Kind::kCharacterDevice, at);
    if (!files_.SwitchToRawTransfer(opened.handle)) {
      files_.Close(opened.handle);
      RaiseRunError(RunErrorNumber::kDeviceIoError, at);
    }
    return channel;
  }
  return AdoptHandle(opened, Kind::kDiskFile, at);
}

int Channels::EndOfFileTest(int channel, CodeAddress at) {
  Channel& open = FindOpenChannel(channel, at);
  // The keyboard has no end to test; this first test ends the program.
  if (open.kind == Kind::kKeyboard) RaiseRunError(RunErrorNumber::kIllegalFunctionCall, at);
  if (open.bytes.Take(at) == END_OF_DATA) return -1;
  open.bytes.PutBack();
  return 0;
}

Channels::ReadStatement Channels::BeginRead(int channel, CodeAddress at) {
  return ReadStatement(FindOpenChannel(channel, at));
}

namespace {

// Any field but the usual one, cut whole and converted. Out of line, so
// that the usual path beside it saves fewer registers.
[[gnu::noinline]] float CutAndConvert(ChannelBytes& bytes, AfterCr after_cr, CodeAddress at) {
  const FieldText field = TakeNumberField(bytes, after_cr, at);
  return static_cast<float>(ConvertNumberField(field.view(), 0, NumberKind::kSingle, at).value);
}

}  // namespace

// Every step of the usual field is inlined here, the scan and the
// conversion too: 626 -> 579 instructions a point (callgrind). The general
// field's steps stay out of line.
[[gnu::flatten]] void Channels::ReadStatement::Number(float& target, CodeAddress at) {
  if (DecimalText plain; TakePlainNumberField(channel_.bytes, channel_.after_cr, plain, at)) {
    target = static_cast<float>(DecimalTarget(plain, NumberKind::kSingle, at));
    return;
  }
  target = CutAndConvert(channel_.bytes, channel_.after_cr, at);
}

// The number is free again even when the host refuses the close.
std::optional<RunErrorNumber> Channels::CloseChannel(int channel) {
  if (!IsChannelNumber(channel) || !table_[channel]) return std::nullopt;
  const std::optional<RunErrorNumber> error = files_.Close(table_[channel]->bytes.handle());
  table_[channel].reset();
  return error;
}

// A number listed twice is closed once, its slot being empty the second time. The first refused
// close raises at once, with channels later in the list still open.
void Channels::Close(std::span<const int> channels, CodeAddress at) {
  for (const int channel : channels.empty() ? std::span(EVERY_CHANNEL) : channels) {
    if (const auto error = CloseChannel(channel)) RaiseRunError(*error, at);
  }
}

void Channels::CloseAll() {
  for (const int channel : EVERY_CHANNEL)
    CloseChannel(channel);
}

}  // namespace conio
