#pragma once
// Case as names and device names know it: only the letters a to z have
// another case; every other byte, from 0x80 up too, stays as it is.

namespace conio {

constexpr char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace conio
