#pragma once
// Bytes through the key decoder, as the line editor reads them.

#include <string>
#include <vector>

#include "conio/console/keys.h"

namespace kavlorn_test {

// Every key the bytes give, the bytes that a broken character gives back
// fed again before the next; when bytes are still pending at the end, no
// further byte came in time. utf8: the terminal's keyboard sends UTF-8.
inline std::vector<conio::Key> DecodeKeys(const std::string& bytes, bool utf8 = false) {
  conio::KeyDecoder decoder(utf8);
  std::vector<conio::Key> keys;
  const auto take_given_back = [&] {
    while (decoder.HasGivenBack()) {
      if (const auto key = decoder.FeedGivenBack()) keys.push_back(*key);
    }
  };
  for (const char byte : bytes) {
    if (const auto key = decoder.Feed(static_cast<unsigned char>(byte))) keys.push_back(*key);
    take_given_back();
  }
  while (decoder.Pending()) {
    keys.push_back(decoder.Expire());
    take_given_back();
  }
  return keys;
}

}  // namespace kavlorn_test
