#pragma once
// Text between the console's character set, code page 437, and the UTF-16
// of the Windows API: what is typed, the cells shown, file names and the
// environment.

#include <optional>
#include <string>
#include <string_view>

namespace conio::host {

// The graphic of each code, so a control code shows as its symbol.
std::u16string GraphicsOf(std::string_view codes);
// A file name or an environment value in UTF-16; control codes stay
// themselves.
std::u16string WideOf(std::string_view codes);
// The code of a UTF-16 character; control characters are their own code.
std::optional<unsigned char> CodeOf(char16_t character);
// Each character's code; one the code page lacks becomes '?', which no
// typed file name can match.
std::string CodesOf(std::u16string_view text);

}  // namespace conio::host
