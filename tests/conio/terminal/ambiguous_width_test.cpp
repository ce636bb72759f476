// How wide the terminal draws the East Asian Ambiguous characters, from its
// answers or its locale, and what a terminal that draws them two cells wide
// is sent so that every code still fills one cell.

#include "conio/terminal/ambiguous_width.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "conio/terminal/terminal_renderer.h"

namespace {

using conio::host::AmbiguousTwoCellsFromAnswers;
using conio::host::AmbiguousTwoCellsInLocale;
using conio::host::Position;
using conio::host::TerminalRenderer;

TEST(AmbiguousWidth, WhereTheCursorWentTells) {
  const struct {
    const char* what;
    std::optional<Position> before, after;
    std::optional<bool> two_cells;
  } cases[] = {
      {"one cell", Position{4, 1}, Position{4, 2}, false},
      {"two cells", Position{4, 1}, Position{4, 3}, true},
      {"held at the right margin", Position{4, 80}, Position{4, 80}, std::nullopt},
      {"no first answer", std::nullopt, Position{4, 3}, std::nullopt},
      {"no second answer", Position{4, 1}, std::nullopt, std::nullopt},
      {"another row", Position{4, 80}, Position{5, 2}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AmbiguousTwoCellsFromAnswers(c.before, c.after), c.two_cells) << c.what;
}

TEST(AmbiguousWidth, ChineseJapaneseAndKoreanLocalesDrawTwoCells) {
  for (const char* locale : {"ja_JP.UTF-8", "zh_CN.UTF-8", "zh_TW.utf8", "ko_KR.UTF-8", "ja"})
    EXPECT_TRUE(AmbiguousTwoCellsInLocale(locale)) << locale;
  for (const char* locale : {"C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "", "jam_JM.UTF-8", "kok_IN"})
    EXPECT_FALSE(AmbiguousTwoCellsInLocale(locale)) << locale;
}

// é as e with a combining acute, ± (no narrow form) as "?", → as the
// halfwidth arrow, the box drawing's vertical as the halfwidth one; ☺ and
// ░ are narrow everywhere and stay, and so does ASCII.
TEST(AmbiguousWidth, EveryCodeFillsOneCellOnATerminalThatDrawsThemTwoCellsWide) {
  const std::string codes(
      "\x82\xf1\x1a\xb3\x01\xb0"
      "A");
  const std::string colours = "\x1b[0m";
  for (const bool two_cells : {false, true}) {
    TerminalRenderer renderer({80, 25}, true);
    renderer.TakeAmbiguousTwoCells(two_cells);
    renderer.Start(Position{1, 1});
    renderer.TakeBytes();
    renderer.PutCells({1, 1}, codes);
    renderer.PlaceCursor({1, 8});
    EXPECT_EQ(renderer.TakeBytes(), colours + (two_cells ? "e\u0301?\uffeb\uffe8\u263a\u2591A"
                                                         : "\u00e9\u00b1\u2192\u2502\u263a\u2591A"))
        << (two_cells ? "two cells" : "one cell");
  }
}

}  // namespace
