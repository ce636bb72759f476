/*
 * Opens a channel and reads number pairs until end of file or a run error, handing back the raised
 * error as a value, so a failed open returns before any reading starts.
 */
#include "tests/support/channel_reading.h"

#include "tests/support/raised.h"

namespace kavlorn_test {
namespace {

constexpr conio::CodeAddress AT{0x0100};

}  // namespace

Error OpenError(conio::Channels& channels, const std::string& name, int channel) {
  return RaisedNumber([&] { channels.OpenForInput(name, channel, AT); });
}

Reading ReadPairs(conio::Channels& channels) {
  Reading reading;
  // Values pushed before an error stay in reading.
  reading.error = RaisedNumber([&] {
    for (int i = 0; i < 1000; ++i) {
      if (channels.EndOfFileTest(DATA_CHANNEL, AT) != 0) return;
      auto read = channels.BeginRead(DATA_CHANNEL, AT);
      for (int target = 0; target < 2; ++target) {
        // If the read returns without storing a number, -99 is what gets recorded.
        float value = -99;
        read.Number(value, AT);
        reading.values.push_back(value);
      }
    }
  });
  return reading;
}

Reading OpenAndRead(conio::host::Files& files, const std::string& name) {
  conio::Channels channels(files);
  const Error error = OpenError(channels, name);
  if (error) return {{}, error};
  return ReadPairs(channels);
}

}  // namespace kavlorn_test
