#include "conio/terminal/locale_charset.h"

namespace conio::host {
namespace {

bool ContainsNoCase(std::string_view text, std::string_view part) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < part.size() && lower(text[start + i]) == lower(part[i]))
      ++i;
    if (i == part.size()) return true;
  }
  return false;
}

}  // namespace

bool LocaleIsUtf8(const Environment& environment) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::optional<std::string> value = environment.Value(name);
    if (!value || value->empty()) continue;
    return ContainsNoCase(*value, "UTF-8") || ContainsNoCase(*value, "UTF8");
  }
  return false;
}

}  // namespace conio::host
