// Text between code page 437 and the UTF-16 of the Windows API: the cells
// show every code as its graphic, names and the environment keep control
// codes as themselves, and what comes back from the API finds its code.

#include "conio/windows/code_page_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using conio::host::CodeOf;
using conio::host::CodesOf;
using conio::host::GraphicsOf;
using conio::host::WideOf;

struct Shown {
  std::string codes;
  std::u16string graphics;  // what the console's cells show
  std::u16string wide;      // what a file name or a value becomes
};

TEST(CodePageText, CellsShowGraphicsAndNamesKeepControlCodes) {
  const Shown cases[] = {
      {"PTS.DAT", u"PTS.DAT", u"PTS.DAT"},
      {"\x01", u"\u263A", u"\x01"},
      {"\x1F\x7F", u"\u25BC\u2302", u"\x1F\u2302"},
      {"\x82.dat", u"\u00E9.dat", u"\u00E9.dat"},
      {"\xB0\xFF", u"\u2591\u00A0", u"\u2591\u00A0"},
      {std::string(1, '\0'), u" ", std::u16string(1, u'\0')},
  };
  for (const Shown& shown : cases) {
    EXPECT_EQ(GraphicsOf(shown.codes), shown.graphics) << shown.codes;
    EXPECT_EQ(WideOf(shown.codes), shown.wide) << shown.codes;
  }
}

// A name the program opens and the name the API lists for it are the same
// bytes, whatever the codes in it.
TEST(CodePageText, EveryCodeComesBackFromItsWideForm) {
  std::string codes;
  for (int code = 0; code < 256; ++code)
    codes += static_cast<char>(code);
  EXPECT_EQ(CodesOf(WideOf(codes)), codes);
}

TEST(CodePageText, CharactersTheCodePageLacksBecomeAQuestionMark) {
  EXPECT_EQ(CodeOf(u'\u20AC'), std::nullopt);  // the euro sign
  // A control code's graphic names no code: only the code itself does.
  EXPECT_EQ(CodeOf(u'\u263A'), std::nullopt);
  EXPECT_EQ(CodesOf(u"a\u20AC\u00E9\u4E00"), "a?\x82?");
}

}  // namespace
