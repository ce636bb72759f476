#pragma once
// The bits of one value read as another type of the same size. The standard
// std::bit_cast is missing from some C++ libraries still in use (LLVM 13's,
// which the WebAssembly build links); the compiler's builtin behind it is in
// every g++ and clang++ we build with, constant evaluation included.

namespace conio {

template <typename To, typename From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "a bit cast keeps the size");
  return __builtin_bit_cast(To, from);
}

}  // namespace conio
