// The input statement through the test host: what is assigned, what is
// written, and when a line is asked for again.

#include "conio/console/console_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conio/console/console_session.h"
#include "tests/support/test_console.h"

namespace {

using kavlorn_test::ConsoleFlags;
using kavlorn_test::TestHost;

// None of the tests compares this address; the statement just needs one.
constexpr conio::CodeAddress AT{0x0042};

// Runs one statement with these targets on redirected streams and gives what
// reached standard output.
std::string RunStatement(const std::string& input, std::string_view prompt,
                         std::vector<conio::InputTarget> targets) {
  // The targets point at the caller's variables, so the caller can check the values after the
  // return, while the output comes back as the result.
  TestHost host(input);
  conio::ConsoleSession console(host.console);
  EXPECT_TRUE(conio::InputStatement(console, conio::InputRequest{prompt}, targets, AT));
  return host.console.output;
}

// The expected output holds the answer as typed, blanks and quotes included, with its carriage
// return written as "\r\n". A refused line adds an empty line, "Redo from start" and the prompt
// again: "data,txt" is refused for its comma, then the quoted form is taken whole as one value.
TEST(InputStatement, TextTargets) {
  struct Case {
    const char* what;
    std::string input;
    std::string value;
    std::string output;
  } cases[] = {
      {"blanks around the answer", "  n  \r", "n", "P   n  \r\n"},
      {"an empty line", "\r", "", "P \r\n"},
      {"between double quotes", "\"n\"\r", "n", "P \"n\"\r\n"},
      {"blanks after the closing quote", "\"a b\"  \r", "a b", "P \"a b\"  \r\n"},
      {"no closing quote", "\"a,b\r", "a,b", "P \"a,b\r\n"},
      {"quotes inside an unquoted answer", "a\"b\r", "a\"b", "P a\"b\r\n"},
      {"a comma refuses the line", "data,txt\r\"data,txt\"\r", "data,txt",
       "P data,txt\r\n\r\nRedo from start\r\nP \"data,txt\"\r\n"},
      {"n followed by a comma", "n,\rN\r", "N", "P n,\r\n\r\nRedo from start\r\nP N\r\n"},
      {"a letter after the closing quote", "\"ab\"c\rx\r", "x",
       "P \"ab\"c\r\n\r\nRedo from start\r\nP x\r\n"},
  };
  for (const Case& c : cases) {
    // The starting text differs from every expected value, so the empty-line case proves that an
    // empty string was really assigned.
    std::string value = "unset";
    EXPECT_EQ(RunStatement(c.input, "P ", {&value}), c.output) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
  }
}

// An empty line counts as 0, and blanks inside a number are skipped, so "1 2" is 12. The largest
// Single is about 3.4e38, so 1e39 is refused with an Overflow line ahead of the usual request; a
// suffix that does not fit gives Type mismatch in the same place.
TEST(InputStatement, SingleTargets) {
  struct Case {
    const char* what;
    std::string input;
    float value;
    std::string output;
  } cases[] = {
      {"an empty line", "\r", 0, "\r\n"},
      {"blanks inside a number", "1 2\r", 12, "1 2\r\n"},
      {"a second field", "1,2\r3\r", 3, "1,2\r\n\r\nRedo from start\r\n3\r\n"},
      {"not a number", "abc\r2.5\r", 2.5f, "abc\r\n\r\nRedo from start\r\n2.5\r\n"},
      {"too large for a Single", "1e39\r2.5\r", 2.5f,
       "1e39\r\n\r\nOverflow\r\nRedo from start\r\n2.5\r\n"},
      {"a suffix that does not fit", "5.5%\r-1\r", -1,
       "5.5%\r\n\r\nType mismatch\r\nRedo from start\r\n-1\r\n"},
  };
  for (const Case& c : cases) {
    float value = -99;
    EXPECT_EQ(RunStatement(c.input, "", {&value}), c.output) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
  }
}

// The first line has one field for two targets and the second has three, so both are refused and
// the prompt returns each time. Only the third line, with exactly two fields, ends the statement.
TEST(InputStatement, SeveralTargetsAreAssignedOnlyFromAWholeLine) {
  float x = -1;
  std::string name = "unset";
  const std::string output = RunStatement("7\r8,\"a\",9\r8,\"a\"\r", "? ", {&x, &name});
  EXPECT_EQ(output,
            "? 7\r\n\r\nRedo from start\r\n"
            "? 8,\"a\",9\r\n\r\nRedo from start\r\n"
            "? 8,\"a\"\r\n");
  EXPECT_EQ(x, 8);
  EXPECT_EQ(name, "a");
}

TEST(InputStatement, OtherNumericTargets) {
  std::int16_t small = 0;
  std::int32_t large = 0;
  double wide = 0;
  // One line fills three widths: 70000 would not fit the 16-bit target, and 1.1 would differ from
  // the double literal if it passed through a Single on its way.
  RunStatement("12.5, 70000, 1.1\r", "", {&small, &large, &wide});
  EXPECT_EQ(small, 12);  // nearest, ties to even
  EXPECT_EQ(large, 70000);
  EXPECT_EQ(wide, 1.1);
  // 40000 is above 32767, the most a 16-bit target holds, so the line is refused and the 1 after
  // it is stored.
  const std::string output = RunStatement("40000\r1\r", "", {&small});
  EXPECT_EQ(output, "40000\r\n\r\nOverflow\r\nRedo from start\r\n1\r\n");
  EXPECT_EQ(small, 1);
}

TEST(InputStatement, TheQuestionMarkFlag) {
  TestHost host("x\r");
  conio::ConsoleSession console(host.console);
  std::string value;
  const conio::InputTarget targets[] = {&value};
  // With both flags given as false, the statement adds a question mark and a blank after the
  // prompt; the requests in the other tests give the prompt alone and print it unchanged.
  EXPECT_TRUE(
      conio::InputStatement(console, conio::InputRequest{"Name", false, false}, targets, AT));
  EXPECT_EQ(host.console.output, "Name? x\r\n");
}

TEST(InputStatement, APromptNearTheMarginWrapsWithTheTypedText) {
  // The screen is 20 columns wide and the prompt takes 15, so five of the nine digits fit beside
  // it and four go on to the next row. The wrap must not split the value, which still arrives
  // whole.
  TestHost host("123456789\r", ConsoleFlags{true, true}, {20, 6});
  conio::ConsoleSession console(host.console);
  std::string value;
  const conio::InputTarget targets[] = {&value};
  EXPECT_TRUE(conio::InputStatement(console, conio::InputRequest{"Enter a value: "}, targets, AT));
  const auto rows = host.console.screen.TrimmedRows();
  EXPECT_EQ(rows[0], "Enter a value: 12345");
  EXPECT_EQ(rows[1], "6789");
  EXPECT_EQ(value, "123456789");
}

// Letter case, a trailing blank and a zero byte all make a difference. IsNo in the dialogue rests
// on this when it compares an answer with "n" and "N".
TEST(StringEquality, BytesAndLengthOnly) {
  EXPECT_TRUE(conio::StringsEqual("n", "n"));
  EXPECT_FALSE(conio::StringsEqual("n", "N"));
  EXPECT_FALSE(conio::StringsEqual("n ", "n"));
  EXPECT_FALSE(conio::StringsEqual("", "n"));
  EXPECT_TRUE(conio::StringsEqual("", ""));
  // The length is given because a plain literal would be cut at its first zero byte and compare
  // equal to "n".
  EXPECT_FALSE(conio::StringsEqual(std::string("n\0", 2), "n"));
}

}  // namespace
