/*
 * Reads numbers from files and character devices that are opened under channel numbers. A channel
 * is opened first, then tested for its end or read through a ReadStatement, and closed by number
 * or by the destructor. Field reading and the end test both draw on TakeByte, which refills the
 * channel's buffer and remembers the end of the data, while PutBack returns a byte that was only
 * looked at. Failures leave as run errors carrying the caller's code address.
 */
#include "conio/channels.h"

#include <cerrno>
#include <string>

#include "conio/number_parse.h"

namespace conio {

namespace {

constexpr std::size_t DISK_BLOCK = 512;
// Lies outside 0 to 255, so no data byte can be mistaken for it; this is why bytes travel as int.
constexpr int END_OF_DATA = -1;

constexpr unsigned char BLANK = 0x20;
constexpr unsigned char COMMA = 0x2C;
constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;
constexpr unsigned char CTRL_Z = 0x1A;
constexpr unsigned char NUL = 0x00;

}  // namespace

// The bytes from position up to count are read but not yet taken; when the two are equal, the next
// TakeByte must refill.
struct Channels::Channel {
  int handle = -1;
  bool character_device = false;
  bool more_data = true;  // cleared at the end of the data, never set again
  std::array<unsigned char, DISK_BLOCK> buffer{};
  std::size_t count = 0;
  std::size_t position = 0;
};

namespace {

using Channel = Channels::Channel;

int ReadFailure(const Channel& channel) {
  return channel.character_device ? ERR_DEVICE_IO_ERROR : ERR_PATH_FILE_ACCESS_ERROR;
}

// The next byte of the data, or END_OF_DATA.
int TakeByte(host::Files& files, Channel& channel, CodeAddress at) {
  // Once the end is seen the host is not asked again, so a terminal that has signalled its end is
  // not waited on a second time.
  if (!channel.more_data) return END_OF_DATA;
  if (channel.position == channel.count) {
    // A device gives one byte per call, so input beyond the byte needed now is not drawn into this
    // buffer.
    const std::size_t block = channel.character_device ? 1 : DISK_BLOCK;
    const auto transfer = files.Read(channel.handle, std::span(channel.buffer.data(), block));
    if (transfer.error != 0) RaiseRunError(ReadFailure(channel), at);
    channel.count = transfer.count;
    channel.position = 0;
    if (transfer.count == 0) {
      channel.more_data = false;
      return END_OF_DATA;
    }
  }
  const unsigned char byte = channel.buffer[channel.position++];
  if (byte == CTRL_Z && !channel.character_device) {
    // Nothing after the first Ctrl-Z of a disk file is data.
    --channel.position;
    channel.more_data = false;
    return END_OF_DATA;
  }
  return byte;
}

// Allowed only straight after a TakeByte that returned a byte: position is then at least 1, even
// after a refill. After END_OF_DATA there is nothing to put back, so callers test for it first.
void PutBack(Channel& channel) {
  --channel.position;
}

// After a CR that ends a field, a directly following LF goes with it.
void TakeLineFeedAfterCr(host::Files& files, Channel& channel, CodeAddress at) {
  const int next = TakeByte(files, channel, at);
  if (next != LF && next != END_OF_DATA) PutBack(channel);
}

// Collects one field's bytes. Returns whether a blank or the end of the data
// ended it, after which separators are skipped.
bool CollectField(host::Files& files, Channel& channel, int byte, std::string& field,
                  CodeAddress at) {
  // Line feeds stay in the field, but a CR following one does not end it: the bytes 1, LF, CR, 2
  // collect as 1, LF, 2. A second CR directly after that would end the field.
  bool after_line_feed = false;
  for (;; byte = TakeByte(files, channel, at)) {
    if (byte == END_OF_DATA || byte == BLANK) return true;
    // Dropped without touching after_line_feed, so a CR after LF and NUL still counts as following
    // the line feed.
    if (byte == NUL) continue;
    if (byte == COMMA) return false;
    if (byte == CR) {
      if (!after_line_feed) {
        TakeLineFeedAfterCr(files, channel, at);
        return false;
      }
      after_line_feed = false;  // a CR after line feeds is dropped
      continue;
    }
    after_line_feed = byte == LF;
    field += static_cast<char>(byte);
  }
}

// Takes the blanks and at most one comma or line end after them. With "12  ,34" the comma goes
// too; left in place, it would make the next field empty. With "12 34" the 3 is put back for the
// next field.
void SkipSeparators(host::Files& files, Channel& channel, CodeAddress at) {
  int byte = TakeByte(files, channel, at);
  while (byte == BLANK)
    byte = TakeByte(files, channel, at);
  if (byte == CR) {
    TakeLineFeedAfterCr(files, channel, at);
  } else if (byte != COMMA && byte != END_OF_DATA) {
    PutBack(channel);
  }
}

float ReadNumber(host::Files& files, Channel& channel, CodeAddress at) {
  int byte = TakeByte(files, channel, at);
  while (byte == BLANK)
    byte = TakeByte(files, channel, at);
  // Raised only when no field has begun; a last number that runs up to the end of the data is
  // still converted.
  if (byte == END_OF_DATA) RaiseRunError(ERR_INPUT_PAST_END, at);
  std::string field;
  // A comma or CR that ended the field is already consumed, so skipping here as well would swallow
  // a following empty field.
  if (CollectField(files, channel, byte, field, at)) SkipSeparators(files, channel, at);
  return static_cast<float>(ConvertNumberField(field, 0, NumberKind::kSingle, at).value);
}

// Errors without a case of their own, not just a missing name, are reported as file not found.
int OpenFailure(int error) {
  switch (error) {
    case ENOTDIR:
      return ERR_PATH_NOT_FOUND;
    case EACCES:
    case EISDIR:
      return ERR_PATH_FILE_ACCESS_ERROR;
    default:
      return ERR_FILE_NOT_FOUND;
  }
}

}  // namespace

Channels::Channels(host::Files& files) : files_(files) {}

Channels::~Channels() {
  CloseAll();
}

Channel& Channels::OpenChannel(int channel, CodeAddress at) {
  // The range is tested before the table is indexed, so the order of these conditions matters.
  if (channel < 1 || channel > MAX_CHANNEL || !table_[channel]) {
    RaiseRunError(ERR_BAD_FILE_NAME_OR_NUMBER, at);
  }
  return *table_[channel];
}

void Channels::OpenForInput(std::string_view name, int channel, CodeAddress at) {
  if (name.empty() || channel < 1 || channel > MAX_CHANNEL) {
    RaiseRunError(ERR_BAD_FILE_NAME_OR_NUMBER, at);
  }
  // Tested before the host opens anything, so a refused second open leaves the existing channel as
  // it was and acquires no handle.
  if (table_[channel]) RaiseRunError(ERR_FILE_ALREADY_OPEN, at);
  const auto opened = files_.OpenForReading(std::string(name));
  if (opened.handle < 0) RaiseRunError(OpenFailure(opened.error), at);
  auto open = std::make_unique<Channel>();
  open->handle = opened.handle;
  open->character_device = files_.IsCharacterDevice(opened.handle);
  table_[channel] = std::move(open);
}

// Returns -1 for true and 0 for false, looking one byte ahead, which on a device can mean waiting
// for input. Blanks count as data: with only blanks left this gives 0, yet the next Number raises
// input past end.
int Channels::EndOfFileTest(int channel, CodeAddress at) {
  Channel& open = OpenChannel(channel, at);
  if (TakeByte(files_, open, at) == END_OF_DATA) return -1;
  PutBack(open);
  return 0;
}

Channels::ReadStatement Channels::BeginRead(int channel, CodeAddress at) {
  return ReadStatement(files_, OpenChannel(channel, at));
}

void Channels::ReadStatement::Number(float& target, CodeAddress at) {
  // The target is assigned only after the read succeeds, so an error leaves its old value.
  target = ReadNumber(files_, channel_, at);
}

void Channels::Close(std::span<const int> channels) {
  for (int channel : channels) {
    // Numbers out of range or not open are passed over, so a number listed twice is closed once.
    if (channel < 1 || channel > MAX_CHANNEL || !table_[channel]) continue;
    files_.Close(table_[channel]->handle);
    table_[channel].reset();
  }
}

void Channels::CloseAll() {
  for (int channel = 1; channel <= MAX_CHANNEL; ++channel) {
    const int list[] = {channel};
    Close(list);
  }
}

}  // namespace conio
