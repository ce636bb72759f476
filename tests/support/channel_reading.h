#pragma once
// The program's file loop on a channel, for the tests of the channels and
// of the hosts under them: what it stores, and the error that ends it.

#include <optional>
#include <string>
#include <vector>

#include "conio/base/run_error.h"
#include "conio/data/channels.h"
#include "conio/host/host.h"

namespace kavlorn_test {

inline constexpr int DATA_CHANNEL = 1;
using Error = std::optional<conio::RunErrorNumber>;
inline constexpr Error NO_ERROR = std::nullopt;

// The error that opening the name on the channel raises.
Error OpenError(conio::Channels& channels, const std::string& name, int channel = DATA_CHANNEL);

struct Reading {
  std::vector<float> values;
  Error error = NO_ERROR;
};

// For each of at most 1000 pairs, after a false end-of-file test, one read
// statement with x and y: every value stored, and the error that ended the
// loop.
Reading ReadPairs(conio::Channels& channels);
// The same on the data channel of fresh channels, once the name is open.
Reading OpenAndRead(conio::host::Files& files, const std::string& name);

}  // namespace kavlorn_test
