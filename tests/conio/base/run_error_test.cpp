/*
 * Checks the message texts of run-time errors and the report line built from them. The numbers 1
 * to 255 are first sorted into those with and without a text, then chosen texts are compared word
 * for word, and last whole reports are compared, including one for a number that has no text.
 */
#include "conio/base/run_error.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Each pair is a first and last number, both included, so a single number stands twice. 255 lies
// past the last range and does have a text.
bool HasNoText(int number) {
  const std::pair<int, int> without[] = {{1, 1},   {8, 8},   {12, 12}, {15, 15},
                                         {17, 18}, {21, 23}, {26, 26}, {28, 38},
                                         {41, 49}, {60, 60}, {65, 66}, {77, 254}};
  for (const auto& [first, last] : without) {
    if (number >= first && number <= last) return true;
  }
  return false;
}

TEST(MessageTable, NumbersWithAndWithoutText) {
  // The comparison works both ways: a text for a listed number fails, and so does a missing text
  // for any other. The number is printed to show which one it was.
  for (int number = 1; number <= 255; ++number) {
    const auto text = conio::MessageText(static_cast<conio::RunErrorNumber>(number));
    EXPECT_EQ(text.has_value(), !HasNoText(number)) << number;
    if (text) {
      EXPECT_FALSE(text->empty()) << number;
    }
  }
  // Zero is checked by itself, since it is outside the loop and HasNoText(0) would give false.
  EXPECT_FALSE(conio::MessageText(conio::RunErrorNumber{0}).has_value());
}

TEST(MessageTable, TheTextsThisProgramRaises) {
  const std::pair<conio::RunErrorNumber, std::string_view> raised[] = {
      {conio::RunErrorNumber::kIllegalFunctionCall, "Illegal function call"},
      {conio::RunErrorNumber::kOverflow, "Overflow"},
      {conio::RunErrorNumber::kOutOfMemory, "Out of memory"},
      {conio::RunErrorNumber::kDivisionByZero, "Division by zero"},
      {conio::RunErrorNumber::kTypeMismatch, "Type mismatch"},
      {conio::RunErrorNumber::kDeviceTimeout, "Device timeout"},
      {conio::RunErrorNumber::kDeviceFault, "Device fault"},
      {conio::RunErrorNumber::kOutOfPaper, "Out of paper"},
      {conio::RunErrorNumber::kBadFileNameOrNumber, "Bad file name or number"},
      {conio::RunErrorNumber::kFileNotFound, "File not found"},
      {conio::RunErrorNumber::kBadFileMode, "Bad file mode"},
      {conio::RunErrorNumber::kFileAlreadyOpen, "File already open"},
      {conio::RunErrorNumber::kDeviceIoError, "Device I/O error"},
      {conio::RunErrorNumber::kInputPastEnd, "Input past end of file"},
      {conio::RunErrorNumber::kBadFileName, "Bad file name"},
      {conio::RunErrorNumber::kDeviceUnavailable, "Device unavailable"},
      {conio::RunErrorNumber::kPermissionDenied, "Permission denied"},
      {conio::RunErrorNumber::kDiskNotReady, "Disk not ready"},
      {conio::RunErrorNumber::kDiskMediaError, "Disk-media error"},
      {conio::RunErrorNumber::kPathFileAccessError, "Path/File access error"},
      {conio::RunErrorNumber::kPathNotFound, "Path not found"},
      {conio::RunErrorNumber{255}, "Unprintable error"},
  };
  for (const auto& [number, text] : raised) {
    // A missing text is compared as "(none)", so it shows up as an ordinary failure and the loop
    // goes on to the other numbers.
    EXPECT_EQ(conio::MessageText(number).value_or("(none)"), text) << static_cast<int>(number);
  }
}

TEST(Report, LayoutWithTwoBlanksBeforeTheAddress) {
  // The address is expected as four hexadecimal digits with leading zeros, so 0x0003 reads 0003.
  // Number 1 has no text of its own, and its report falls back on the words that belong to 255.
  struct Case {
    conio::RunError error;
    std::string_view report;
  } cases[] = {
      {{conio::RunErrorNumber::kFileNotFound, {0x01A6}},
       "File not found in module KAVLORN  at address 1E6B:01A6"},
      {{conio::RunErrorNumber::kOverflow, {0x0003}},
       "Overflow in module KAVLORN  at address 1E6B:0003"},
      {{conio::RunErrorNumber{1}, {0xBEEF}},
       "Unprintable error in module KAVLORN  at address 1E6B:BEEF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(conio::ReportText(c.error), c.report);
}

}  // namespace
