// Whole runs of the dialogue against a scripted host, compared byte for byte.

#include "fit/dialogue.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "conio/program/termination.h"
#include "tests/support/test_console.h"

namespace {

using kavlorn_test::ConsoleFlags;
using kavlorn_test::CursorShape;
using kavlorn_test::Position;
using kavlorn_test::TestHost;

const std::string BANNER =
    "************************************\r\n"
    "Find the least squares linear fit***\r\n"
    "  y = a + b*x                       \r\n"
    "************************************\r\n"
    "\r\n";
const std::string ASK_FILE = "Read data from a file (Y/n)? ";
const std::string ASK_NAME = "Filename containing x-y data in 2-column format: ";

// The banner as screen rows: the grid is read with trailing blanks cut, so the formula row is
// shorter than in BANNER, and the two must change together. Its five rows put the first prompt on
// row 6.
const std::vector<std::string> BANNER_ROWS = {
    "************************************", "Find the least squares linear fit***", "  y = a + b*x",
    "************************************", ""};

std::vector<std::string> BannerRowsThen(const std::vector<std::string>& rows) {
  std::vector<std::string> all = BANNER_ROWS;
  all.insert(all.end(), rows.begin(), rows.end());
  return all;
}

// The first rows of the screen, trailing blanks cut.
std::vector<std::string> ShownRows(const TestHost& host, std::size_t count) {
  std::vector<std::string> rows = host.console.screen.TrimmedRows();
  rows.resize(count);
  return rows;
}

std::string ScreenText(const TestHost& host) {
  std::string text;
  for (const std::string& row : host.console.screen.TrimmedRows())
    text += row + "\n";
  return text;
}

// The output is what went to a redirected stream; with both ends on the console it stays empty and
// the text is on the host's screen instead.
struct Outcome {
  int status;
  std::string output;
};

Outcome RunWith(TestHost& host) {
  conio::host::Host machine = host.Host();
  const int status = conio::RunProgram(machine, fit::RunDialogue);
  return {status, host.console.output};
}

Outcome RunWith(const std::string& input) {
  TestHost host(input);
  return RunWith(host);
}

// The data files of the runs, on the test host's disk in memory.
const std::string DATA_DIRECTORY = "/home/user/data";
// Built from DATA_DIRECTORY at start-up, in the order of definition, so it must stay below it.
const std::string DATA_PATH = DATA_DIRECTORY + "/points.dat";

// The output of a run that types the path of a file holding these bytes.
Outcome RunOnFile(const std::string& bytes) {
  // The first Enter is an empty answer, which chooses the file; the path then answers the name
  // prompt.
  TestHost host("\r" + DATA_PATH + "\r");
  host.files.PutFile(DATA_PATH, bytes);
  return RunWith(host);
}

std::string FileRunStart(const std::string& path) {
  return BANNER + ASK_FILE + "\r\n" + ASK_NAME + path + "\r\n";
}

TEST(Dialogue, KeyboardSessionInStreamForm) {
  // In order: n for the keyboard, the point 1, 3, an empty answer that means more, the point 2, 5,
  // and n to stop. The slope is (5 - 3) / (2 - 1) = 2 and the intercept 3 - 2 * 1 = 1.
  const Outcome run = RunWith("n\r1\r3\r\r2\r5\rn\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, BANNER + ASK_FILE + "n\r\n" +
                            "Enter x,y:\r\n"
                            "x(1) = 1\r\n"
                            "y(1) = 3\r\n"
                            "More data (Y/n)? \r\n"
                            "x(2) = 2\r\n"
                            "y(2) = 5\r\n"
                            "More data (Y/n)? n\r\n"
                            "Number of points read =  2 \r\n"
                            "intercept =  1 \r\n"
                            "slope =      2 \r\n");
}

// The session as the user sees it: typed text echoed after each prompt, and
// every row from column 1. The first answer is typed y, Backspace, n.
TEST(Dialogue, KeyboardSessionOnTheScreen) {
  TestHost host("y\bn\r1\r3\r\r2\r5\rn\r", ConsoleFlags{true, true});
  const Outcome run = RunWith(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ShownRows(host, 18), BannerRowsThen({
                                     "Read data from a file (Y/n)? n",
                                     "Enter x,y:",
                                     "x(1) = 1",
                                     "y(1) = 3",
                                     "More data (Y/n)?",
                                     "x(2) = 2",
                                     "y(2) = 5",
                                     "More data (Y/n)? n",
                                     "Number of points read =  2",
                                     "intercept =  1",
                                     "slope =      2",
                                     "",
                                     "",
                                 }));
  // Five banner rows and eleven of text fill rows 1 to 16, so the last line end leaves the cursor
  // at the start of row 17.
  EXPECT_EQ(host.console.screen.cursor, (Position{17, 1}));
  EXPECT_EQ(host.console.screen.shape, CursorShape::kHidden);  // after the line is finished
}

// Blanks around the answer are ignored, but a further character, as in "no" or "n.", chooses the
// file, as does an empty answer.
TEST(Dialogue, OnlyNOrCapitalNChoosesTheKeyboard) {
  struct Case {
    std::string answer;
    bool keyboard;
  } cases[] = {
      {"n", true},  {"N", true},  {"  n  ", true}, {"no", false},
      {"Y", false}, {"y", false}, {"n.", false},   {"", false},
  };
  for (const Case& c : cases) {
    // The input ends after this answer, so the run stops at the next prompt, and which prompt came
    // out tells the choice.
    const Outcome run = RunWith(c.answer + "\r");
    const bool keyboard = run.output.find("Enter x,y:") != std::string::npos;
    const bool file = run.output.find(ASK_NAME) != std::string::npos;
    EXPECT_EQ(keyboard, c.keyboard) << '"' << c.answer << '"';
    EXPECT_NE(keyboard, file) << '"' << c.answer << '"';
  }
}

TEST(Dialogue, OnePointFromTheKeyboardIsCountedAndFitted) {
  // A capital N ends the entry as n does. The count is printed before the fit, which then fails:
  // with one point the numerator and the denominator of the slope are both 0, and 0/0 is reported
  // as Overflow.
  const Outcome run = RunWith("n\r3\r7\rN\r");
  EXPECT_NE(run.output.find("Number of points read =  1 \r\n\r\nOverflow in module KAVLORN  at "
                            "address 1E6B:0400\r\n"),
            std::string::npos)
      << run.output;
}

// More data is still asked after the thousandth point, and Enter there, which otherwise means
// more, goes on to the fit. The squares of x add up to 333833500, beyond the 2^24 up to which a
// Single holds every integer, but doubling is exact in binary, so rounded sums keep y at twice x.
TEST(Dialogue, TheThousandthPointEndsTheKeyboardEntry) {
  std::string input = "n\r";
  for (int i = 1; i <= 1000; ++i)
    input += std::to_string(i) + "\r" + std::to_string(2 * i) + "\r\r";
  const Outcome run = RunWith(input);
  EXPECT_NE(run.output.find("x(1000) = 1000\r\n"), std::string::npos);
  EXPECT_NE(run.output.find("x(10) = 10\r\n"), std::string::npos);
  const std::string tail =
      "More data (Y/n)? \r\n"
      "Number of points read =  1000 \r\n"
      "intercept =  0 \r\n"
      "slope =      2 \r\n";
  // A shorter output would make the unsigned difference below wrap and substr throw, so the test
  // stops here first.
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
}

TEST(Dialogue, AnEntryThatIsNotANumberIsAskedAgain) {
  // After the refusal the entry is read again without its prompt, so 2.5 stands on a line of its
  // own.
  const Outcome run = RunWith("n\rabc\r2.5\r1\rn\r");
  EXPECT_NE(run.output.find("x(1) = abc\r\n\r\nRedo from start\r\n2.5\r\ny(1) = 1\r\n"),
            std::string::npos)
      << run.output;
}

TEST(DataFiles, FilePathReportsTheFit) {
  const Outcome run = RunOnFile("1 3\r\n2 5\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, FileRunStart(DATA_PATH) +
                            "Number of points read =  2 \r\n"
                            "intercept =  1 \r\n"
                            "slope =      2 \r\n");
}

// These runs still end with status 0. In the rounded case the y values add up to 5 and 5/3 has no
// exact Single, so the numerator misses 0 while the denominator is 0: a division by zero, not the
// 0/0 reported as Overflow. The last file has no y for its 3.
TEST(DataFiles, FailuresEndWithTheirReport) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string tail;
  } cases[] = {
      {"empty file", "",
       "Number of points read =  0 \r\n\r\nOverflow in module KAVLORN  at address 1E6B:03C3\r\n"},
      {"equal x with a rounded mean", "1 1\r\n1 2\r\n1 2\r\n",
       "Number of points read =  3 \r\n\r\n"
       "Division by zero in module KAVLORN  at address 1E6B:0400\r\n"},
      {"numbers run out inside a pair", "1 2\r\n3\r\n",
       "\r\nInput past end of file in module KAVLORN  at address 1E6B:0206\r\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunOnFile(c.bytes);
    EXPECT_EQ(run.status, 0) << c.what;
    ASSERT_GE(run.output.size(), c.tail.size()) << c.what;
    EXPECT_EQ(run.output.substr(run.output.size() - c.tail.size()), c.tail) << c.what;
  }
}

TEST(DataFiles, AMissingFileIsReportedBeforeAnyPoint) {
  const std::string path = DATA_DIRECTORY + "/nosuch.dat";
  TestHost host("\r" + path + "\r");
  // The directory exists without the file, so the lookup fails at the file name itself. Comparing
  // the whole output shows that no count is printed.
  host.files.PutDirectory(DATA_DIRECTORY);
  const Outcome run = RunWith(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            FileRunStart(path) + "\r\nFile not found in module KAVLORN  at address 1E6B:01A6\r\n");
}

// Memory that runs out is the numbered report, never an abort: in the name
// lookup at the open's address, anywhere else at the run-time's own.
TEST(DataFiles, MemoryThatRunsOutIsItsReport) {
  const std::string typed = DATA_DIRECTORY + "/POINTS.DAT";
  TestHost host("\r" + typed + "\r");
  host.files.PutFile(DATA_PATH, "1 2\r\n");
  host.files.listing_runs_out_of_memory = true;
  const Outcome run = RunWith(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            FileRunStart(typed) + "\r\nOut of memory in module KAVLORN  at address 1E6B:01A6\r\n");

  TestHost elsewhere("");
  conio::host::Host machine = elsewhere.Host();
  EXPECT_EQ(conio::RunProgram(machine, [](conio::Runtime&) { throw std::bad_alloc(); }), 0);
  EXPECT_EQ(elsewhere.console.output,
            "\r\nOut of memory in module KAVLORN  at address 1E6B:0000\r\n");
}

// A terminal too big for the memory there is: the display cannot be made, and the report and
// the end go to the terminal as a stream's bytes, the key wait included.
TEST(DataFiles, NoMemoryForTheDisplayIsTheReport) {
  TestHost host("typed-too-early", {.input_is_console = true, .output_is_console = true});
  host.console.display_runs_out_of_memory = true;
  host.console.keys_after_pause = "k";
  const Outcome run = RunWith(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "\r\nOut of memory in module KAVLORN  at address 1E6B:0000\r\n"
            "\r\nHit any key to return to system\r\n");
  EXPECT_EQ(host.console.discarded, "typed-too-early");
  EXPECT_FALSE(host.console.ReadInputByte().has_value());  // the key was read
}

TEST(DataFiles, AtMostAThousandPairsAreRead) {
  std::string bytes;
  // x cycles through 0 to 3 so that every sum stays exact: y = 3x + 1.
  for (int i = 1; i <= 1005; ++i)
    bytes += std::to_string(i % 4) + " " + std::to_string(3 * (i % 4) + 1) + "\r\n";
  // The first 1000 pairs hold each x from 0 to 3 exactly 250 times. The five pairs beyond lie on
  // the same line and would not change the fit, so the count is what proves the limit.
  const Outcome run = RunOnFile(bytes);
  EXPECT_NE(run.output.find("Number of points read =  1000 \r\n"
                            "intercept =  1 \r\n"
                            "slope =      3 \r\n"),
            std::string::npos)
      << run.output;
}

// The value is printed ahead of the banner with leading blanks cut and trailing ones kept; a blank
// or empty value prints nothing, not even a line end. The name must be in capitals.
TEST(Termination, No87ValueComesFirst) {
  struct Case {
    std::string name, value, first_output;
  } cases[] = {
      {"NO87", "hello", "hello\r\n" + BANNER},
      {"NO87", "   hi there ", "hi there \r\n" + BANNER},
      {"NO87", "   ", BANNER},
      {"NO87", "", BANNER},
      {"no87", "hello", BANNER},
  };
  for (const Case& c : cases) {
    TestHost host("");
    host.environment.entries[c.name] = c.value;
    const Outcome run = RunWith(host);
    EXPECT_EQ(run.output.substr(0, c.first_output.size()), c.first_output) << c.value;
  }
}

TEST(Termination, BreakAndEndOfInputAtAPrompt) {
  // Ctrl-C is the byte 3; the ab and 12 typed before it do not appear. In the fourth case the
  // input ends behind the 3 without Enter, so that entry is neither echoed nor taken and the read
  // fails.
  struct Case {
    std::string input, tail;
  } cases[] = {
      {"\x03", ASK_FILE + "*Break*"},
      // The typed text reaches a redirected stream only with Enter.
      {"n\r1\r3\rab\x03", "\r\nMore data (Y/n)? *Break*"},
      {"n\r12\x03", "\r\nx(1) = *Break*"},
      {"n\r1\r3", "y(1) = \r\nInput past end of file in module KAVLORN  at address 1E6B:0106\r\n"},
      {"", ASK_FILE + "\r\nInput past end of file in module KAVLORN  at address 1E6B:0052\r\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunWith(c.input);
    EXPECT_EQ(run.status, 0);
    ASSERT_GE(run.output.size(), c.tail.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - c.tail.size()), c.tail);
  }
}

TEST(Termination, OnTheConsoleAnErrorWaitsForOneFreshKey) {
  // The keys behind Ctrl-C are already waiting when the program asks for a key, so they are
  // discarded, and the k that comes after the pause ends the wait. The escape ends before the t
  // because t is no hexadecimal digit; a digit or a letter from a to f there would become part of
  // it.
  TestHost host("\x03typed-too-early", ConsoleFlags{true, true});
  host.console.keys_after_pause = "k";
  const Outcome run = RunWith(host);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ShownRows(host, 8),
            BannerRowsThen({ASK_FILE + "*Break*", "Hit any key to return to system", ""}));
  EXPECT_EQ(host.console.screen.cursor, (Position{8, 1}));
  EXPECT_EQ(host.console.discarded, "typed-too-early");
  EXPECT_EQ(host.console.pauses, 1);
  EXPECT_FALSE(host.console.ReadInputByte().has_value());  // the key was read
}

// On a UTF-8 keyboard a character is one key: all its bytes end the wait,
// and what follows it stays for the shell.
TEST(Termination, TheEndWaitTakesACharacterTypedInUtf8Whole) {
  TestHost host("\x03", ConsoleFlags{true, true, true});
  host.console.keys_after_pause =
      "\xC3\xA9"
      "b";
  EXPECT_EQ(RunWith(host).status, 0);
  EXPECT_EQ(host.console.ReadInputByte(), 'b');
}

// Ctrl-C after typing 12 at x(1), the cursor moved back first: the break
// stands right after the typed text.
TEST(Termination, BreakAfterTypedTextOnTheScreen) {
  TestHost host("n\r12\x1b[D\x1b[D\x03", ConsoleFlags{true, true});
  host.console.keys_after_pause = "k";
  EXPECT_EQ(RunWith(host).status, 0);
  EXPECT_EQ(ShownRows(host, 10), BannerRowsThen({ASK_FILE + "n", "Enter x,y:", "x(1) = 12*Break*",
                                                 "Hit any key to return to system", ""}));
}

// Keys typed on the terminal while a device is read: a Ctrl-C among them
// ends the program through the break at once, the keys dropped as at a
// prompt; other keys leave the read alone and wait, in order, for what
// reads input next (here the end wait, which drops them).
TEST(Termination, KeysTypedWhileADeviceIsRead) {
  // The keys arrive before the first read in both cases. Ctrl-C then ends the run with no read
  // made; xy lets the read happen, and the empty device gives no points, so the fit fails with
  // 0/0.
  struct Case {
    std::string device, keys;
    int keys_at_read;  // the device reads made before the keys come
    std::vector<std::string> rows;
    int reads;
  } cases[] = {
      {"/dev/null", "ab\x03", 0, {"*Break*", "Hit any key to return to system", ""}, 0},
      {"/dev/null",
       "xy",
       0,
       {"Number of points read =  0", "", "Overflow in module KAVLORN  at address 1E6B:03C3", "",
        "Hit any key to return to system", ""},
       1},
  };
  for (const Case& c : cases) {
    TestHost host("\r" + c.device + "\r" + c.keys, ConsoleFlags{true, true});
    host.console.keys_after_pause = "k";
    host.files.PutDevice(c.device, "");
    host.files.keys_before_device_read = {c.keys_at_read};
    std::vector<std::string> rows = {"Read data from a file (Y/n)?", ASK_NAME + c.device};
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(RunWith(host).status, 0) << c.device;
    EXPECT_EQ(ShownRows(host, 5 + rows.size()), BannerRowsThen(rows)) << c.device;
    EXPECT_EQ(host.files.device_reads, c.reads) << c.device;
    // The device is closed exactly once, after a break as well.
    EXPECT_EQ(host.files.closed.size(), 1u) << c.device;
    EXPECT_EQ(host.console.discarded, c.keys) << c.device;
  }
}

TEST(Termination, WithARedirectedStreamNoKeyIsAwaited) {
  // One redirected end, whichever it is, is enough to leave out the key request and the pause.
  for (const ConsoleFlags flags : {ConsoleFlags{true, false}, ConsoleFlags{false, true}}) {
    TestHost host("\x03", flags);
    host.console.keys_after_pause = "k";
    RunWith(host);
    EXPECT_EQ(host.console.pauses, 0);
    const std::string shown = flags.output_is_console ? ScreenText(host) : host.console.output;
    EXPECT_NE(shown.find("*Break*"), std::string::npos);
    EXPECT_EQ(shown.find("Hit any key"), std::string::npos);
  }
}

}  // namespace
