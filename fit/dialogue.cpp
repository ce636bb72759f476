#include "fit/dialogue.h"

#include <string>

#include "conio/console/console_input.h"
#include "conio/number/extended.h"
#include "conio/number/number_text.h"
#include "conio/program/input.h"
#include "fit/code_addresses.h"
#include "fit/fit_line.h"

namespace fit {
namespace {

using conio::ItemEnd;

constexpr std::string_view BANNER_STARS = "************************************";
constexpr std::string_view BANNER_TITLE = "Find the least squares linear fit***";
constexpr std::string_view BANNER_LINE = "  y = a + b*x                       ";
constexpr std::string_view ASK_FILE = "Read data from a file (Y/n)? ";
constexpr std::string_view ENTER_POINTS = "Enter x,y:";
constexpr std::string_view ASK_MORE = "More data (Y/n)? ";
constexpr std::string_view ASK_FILE_NAME = "Filename containing x-y data in 2-column format: ";
constexpr std::string_view COUNT_LABEL = "Number of points read = ";
constexpr std::string_view INTERCEPT_LABEL = "intercept = ";
// Padded to the 12 characters of the intercept label, so that the two values start in the same
// column.
constexpr std::string_view SLOPE_LABEL = "slope =     ";

constexpr int DATA_CHANNEL = 1;

// The program's variables live in one struct, so that every part of the
// dialogue shares them, as the program's global variables are shared, and
// every run starts with them zero. Every number is a Single, the counter i
// too: the entry loops add to it, compare it and index with it in Single
// arithmetic (x(i) rounds i to an index), and the count n is taken from i
// after the loop, so that every step on it is the program's own Single
// arithmetic, with its checks at their own code addresses.
struct Program {
  Points x{};
  Points y{};
  float i = 0;
  float n = 0;
  float a = 0;
  float b = 0;
  std::string first_answer;
  std::string more_answer;
  std::string index_text;
  std::string file_name;
};

// The Single counter is turned into an index under one address for x and y alike. The loops keep
// it within 1 to MAX_POINTS; at() would throw beyond the array.
float& Element(Points& points, float i) {
  return points.at(static_cast<std::size_t>(conio::ToIndex(i, at::POINT_INDEX)));
}

// Only the exact answers "n" and "N" mean no. An empty line, "no" or any other text counts as yes,
// so it picks the file at the first question and asks for another point at the later one.
bool IsNo(const std::string& answer) {
  const bool lower = conio::StringsEqual(answer, "n");
  const bool upper = conio::StringsEqual(answer, "N");
  return lower || upper;
}

void PrintBanner(conio::ConsoleOut& out) {
  out.PrintString(BANNER_STARS, ItemEnd::kLineEnd);
  out.PrintString(BANNER_TITLE, ItemEnd::kLineEnd);
  out.PrintString(BANNER_LINE, ItemEnd::kLineEnd);
  out.PrintString(BANNER_STARS, ItemEnd::kLineEnd);
  out.PrintString("", ItemEnd::kLineEnd);
}

void PrintPointLabel(conio::ConsoleOut& out, std::string_view name, const std::string& index) {
  out.PrintString(name, ItemEnd::kNothing);
  out.PrintString(index, ItemEnd::kNothing);
  out.PrintString(") = ", ItemEnd::kNothing);
}

void ReadFromKeyboard(conio::Runtime& runtime, Program& p) {
  runtime.console.out.PrintString(ENTER_POINTS, ItemEnd::kLineEnd);
  for (p.i = 1; conio::SinglesAtMost(p.i, MAX_POINTS);
       p.i = conio::StoreSingleSum(p.i, 1, at::NEXT_KEYBOARD_POINT)) {
    // Without the trim, a blank in front of the number would stand inside the brackets of the
    // label, which should read "x(1) = ".
    p.index_text = conio::LeftTrim(conio::NumberToText(p.i));
    PrintPointLabel(runtime.console.out, "x(", p.index_text);
    conio::InputSingle(runtime, "", Element(p.x, p.i), at::ENTER_X);
    PrintPointLabel(runtime.console.out, "y(", p.index_text);
    conio::InputSingle(runtime, "", Element(p.y, p.i), at::ENTER_Y);
    conio::InputString(runtime, ASK_MORE, p.more_answer, at::MORE_ANSWER);
    if (IsNo(p.more_answer)) {
      // The question comes after both numbers of point i are stored, so i is itself the count.
      p.n = p.i;
      return;
    }
  }
  // The thousandth point ends the entry whatever its more answer was.
  p.n = MAX_POINTS;
}

void ReadFromFile(conio::Runtime& runtime, Program& p) {
  conio::InputString(runtime, ASK_FILE_NAME, p.file_name, at::FILE_NAME);
  runtime.channels.OpenForInput(p.file_name, DATA_CHANNEL, at::OPEN_FILE);
  for (p.i = 1; conio::SinglesAtMost(p.i, MAX_POINTS);
       p.i = conio::StoreSingleSum(p.i, 1, at::NEXT_FILE_POINT)) {
    // The test comes before each point, so an empty file ends the loop at once with i at 1 and
    // reads nothing.
    if (runtime.channels.EndOfFileTest(DATA_CHANNEL, at::END_OF_FILE_TEST) != 0) break;
    // One read serves both numbers of a point, y going on where x stopped; each has its own
    // address for a fault.
    auto read = runtime.channels.BeginRead(DATA_CHANNEL, at::READ_X);
    read.Number(Element(p.x, p.i), at::READ_X);
    read.Number(Element(p.y, p.i), at::READ_Y);
  }
  const int close_list[] = {DATA_CHANNEL};
  runtime.channels.Close(close_list, at::CLOSE_FILE);
  // At either way out i is one past the last point: after three points the end is met at i = 4 and
  // n becomes 3, while a full table stops at 1001 and gives 1000.
  p.n = conio::StoreSingleSum(p.i, -1, at::COUNT_FILE_POINTS);
}

void PrintResult(conio::ConsoleOut& out, std::string_view label, float value) {
  out.PrintString(label, ItemEnd::kNothing);
  out.PrintNumber(value, ItemEnd::kLineEnd);
}

}  // namespace

void RunDialogue(conio::Runtime& runtime) {
  Program p;
  PrintBanner(runtime.console.out);
  conio::InputString(runtime, ASK_FILE, p.first_answer, at::FIRST_ANSWER);
  if (IsNo(p.first_answer)) {
    ReadFromKeyboard(runtime, p);
  } else {
    ReadFromFile(runtime, p);
  }
  // Printed before the fit, so the count is on the screen even when the fit ends the program with
  // a run-time error.
  PrintResult(runtime.console.out, COUNT_LABEL, p.n);
  FitLine(p.x, p.y, p.n, p.a, p.b);
  PrintResult(runtime.console.out, INTERCEPT_LABEL, p.a);
  PrintResult(runtime.console.out, SLOPE_LABEL, p.b);
}

}  // namespace fit
