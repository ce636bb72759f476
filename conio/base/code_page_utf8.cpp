/*
 * Codes other than printable ASCII are indexed into the chart for their code point, which is then
 * written as one to three UTF-8 bytes; the way back searches the same chart for the character.
 */
#include "conio/base/code_page_utf8.h"

#include "conio/base/code_page_437.h"

namespace conio {
namespace {

// The first code beyond printable ASCII; from here on every graphic names
// its code.
constexpr unsigned FIRST_GRAPHIC = 0x7F;
constexpr char32_t FIRST_BEYOND_ASCII = 0x80;

// Three bytes are the longest form written, so a point must lie below 0x10000. U+00E9 takes the
// second branch and gives C3 A9.
void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

void AppendUtf8Graphic(std::string& out, unsigned char code) {
  if (code >= 0x20 && code < FIRST_GRAPHIC) {
    out += static_cast<char>(code);
  } else {
    AppendUtf8(out, CODE_PAGE_437[code]);
  }
}

std::string Utf8OfCodes(std::string_view codes) {
  std::string text;
  text.reserve(codes.size());
  for (const char code : codes)
    AppendUtf8Graphic(text, static_cast<unsigned char>(code));
  return text;
}

std::optional<unsigned char> CodeOfCharacter(char32_t character) {
  if (character < FIRST_BEYOND_ASCII) return std::nullopt;
  // Starting lower would let the control codes' graphics be found. If a character stood twice, the
  // lowest code would win.
  for (unsigned code = FIRST_GRAPHIC; code < CODE_PAGE_437.size(); ++code) {
    if (CODE_PAGE_437[code] == character) return static_cast<unsigned char>(code);
  }
  return std::nullopt;
}

}  // namespace conio
