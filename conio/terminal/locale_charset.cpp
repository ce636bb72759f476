/*
 * Takes the locale's name from the environment and looks in it for UTF-8, with or without the
 * hyphen and in either case.
 */
#include "conio/terminal/locale_charset.h"

#include <utility>

namespace conio::host {
namespace {

bool ContainsNoCase(std::string_view text, std::string_view part) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // The sum is compared, since subtracting the sizes would wrap round for a text shorter than the
  // part.
  for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < part.size() && lower(text[start + i]) == lower(part[i]))
      ++i;
    if (i == part.size()) return true;
  }
  return false;
}

}  // namespace

std::string LocaleName(const Environment& environment) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::optional<std::string> value = environment.Value(name);
    // An empty value counts as unset: with LC_ALL empty and LC_CTYPE unset, LANG decides.
    if (value && !value->empty()) return std::move(*value);
  }
  return {};
}

bool LocaleIsUtf8(const Environment& environment) {
  const std::string locale = LocaleName(environment);
  return ContainsNoCase(locale, "UTF-8") || ContainsNoCase(locale, "UTF8");
}

}  // namespace conio::host
