#pragma once
// Bytes through the key decoder, as the line editor reads them.

#include <string>
#include <vector>

#include "conio/console/keys.h"

namespace kavlorn_test {

// Every key the bytes give; when bytes are still pending at the end, no
// further byte came in time.
inline std::vector<conio::Key> DecodeKeys(const std::string& bytes) {
  conio::KeyDecoder decoder;
  std::vector<conio::Key> keys;
  for (const char byte : bytes) {
    if (const auto key = decoder.Feed(static_cast<unsigned char>(byte))) keys.push_back(*key);
  }
  if (decoder.Pending()) keys.push_back(decoder.Expire());
  return keys;
}

}  // namespace kavlorn_test
