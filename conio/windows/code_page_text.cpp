/*
 * Each conversion maps one unit to one unit through code page 437, so the result is as long as its
 * input.
 */
#include "conio/windows/code_page_text.h"

#include "conio/base/code_page_437.h"
#include "conio/base/code_page_utf8.h"

namespace conio::host {
namespace {

constexpr unsigned char FIRST_GRAPHIC = 0x7F;
constexpr unsigned char SPACE = 0x20;

}  // namespace

std::u16string GraphicsOf(std::string_view codes) {
  std::u16string text;
  text.reserve(codes.size());
  // Where char is signed, a code from 0x80 up would index the table negatively without the cast.
  for (const char c : codes)
    text += CODE_PAGE_437[static_cast<unsigned char>(c)];
  return text;
}

std::u16string WideOf(std::string_view codes) {
  std::u16string text;
  text.reserve(codes.size());
  for (const char c : codes) {
    const auto code = static_cast<unsigned char>(c);
    text += code < SPACE ? static_cast<char16_t>(code) : CODE_PAGE_437[code];
  }
  return text;
}

std::optional<unsigned char> CodeOf(char16_t character) {
  // So 'A' (0x41) returns at once, while U+00E9 is looked up and gives 0x82.
  if (character < FIRST_GRAPHIC) return static_cast<unsigned char>(character);
  return CodeOfCharacter(character);
}

std::string CodesOf(std::u16string_view text) {
  std::string codes;
  codes.reserve(text.size());
  for (const char16_t character : text)
    codes += static_cast<char>(CodeOf(character).value_or('?'));
  return codes;
}

}  // namespace conio::host
