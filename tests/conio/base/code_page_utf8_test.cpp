#include "conio/base/code_page_utf8.h"

#include <gtest/gtest.h>

#include "conio/base/code_page_437.h"

namespace {

// The keyboard's direction undoes the screen's for every code beyond ASCII,
// and for no control code.
TEST(CodePageUtf8, EachGraphicBeyondAsciiNamesItsOwnCode) {
  for (unsigned code = 0x7F; code < 256; ++code)
    EXPECT_EQ(conio::CodeOfCharacter(conio::CODE_PAGE_437[code]), code) << code;
  for (unsigned code = 1; code < 0x20; ++code)
    EXPECT_EQ(conio::CodeOfCharacter(conio::CODE_PAGE_437[code]), std::nullopt) << code;
  EXPECT_EQ(conio::CodeOfCharacter(U'a'), std::nullopt);
  EXPECT_EQ(conio::CodeOfCharacter(U'\u20AC'), std::nullopt);  // the euro sign
}

TEST(CodePageUtf8, CodesAsUtf8) {
  EXPECT_EQ(conio::Utf8OfCodes("PTS.DAT"), "PTS.DAT");
  EXPECT_EQ(conio::Utf8OfCodes("\x82.dat"), "\xC3\xA9.dat");
  EXPECT_EQ(conio::Utf8OfCodes("\xB0\x7F\xFF"), "\xE2\x96\x91\xE2\x8C\x82\xC2\xA0");
}

}  // namespace
