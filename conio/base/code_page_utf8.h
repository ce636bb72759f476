#pragma once
// The console's characters as UTF-8, both ways, by the one chart of
// code_page_437.h: what a UTF-8 terminal shows for a code, the name a UTF-8
// disk holds for a typed name, and the code a character typed on a UTF-8
// keyboard names.

#include <optional>
#include <string>
#include <string_view>

namespace conio {

// The graphic of the code in UTF-8; printable ASCII is itself.
void AppendUtf8Graphic(std::string& out, unsigned char code);
// Every code's graphic in UTF-8, ASCII as itself.
std::string Utf8OfCodes(std::string_view codes);
// The code whose graphic is this character, for a character beyond ASCII;
// nothing when the code page lacks it. The graphics that show the control
// codes 1 to 31 name no code: typed, they would act as editing keys.
std::optional<unsigned char> CodeOfCharacter(char32_t character);

}  // namespace conio
