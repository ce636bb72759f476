#pragma once
// Case as names and device names know it: only the letters a to z have
// another case; every other byte, from 0x80 up too, stays as it is.

namespace conio {

template <typename Character>
constexpr Character UpperLetter(Character c) {
  return c >= 'a' && c <= 'z' ? static_cast<Character>(c - 'a' + 'A') : c;
}

}  // namespace conio
