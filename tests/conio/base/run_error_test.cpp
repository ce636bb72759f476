/*
 * Checks run-time errors from number to text, from error to report line, and from raising to the
 * way control leaves. The first two parts call MessageText and ReportText directly. The last
 * raises errors through RaisedAs while RunErrorEndScope objects come and go, since the innermost
 * live scope decides whether an error goes to an end handler or is thrown. Its steps depend on
 * their order: each expectation holds only for the scopes alive at that point.
 */
#include "conio/base/run_error.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

bool HasNoText(int number) {
  // Both bounds of a pair are inclusive, so a lone number is written twice. For example, 22 falls
  // in {21, 23} and has no text, while 255 lies just past the last range and has one.
  const std::pair<int, int> without[] = {{1, 1},   {8, 8},   {12, 12}, {15, 15},
                                         {17, 18}, {21, 23}, {26, 26}, {28, 38},
                                         {41, 49}, {60, 60}, {65, 66}, {77, 254}};
  for (const auto& [first, last] : without) {
    if (number >= first && number <= last) return true;
  }
  return false;
}

TEST(MessageTable, NumbersWithAndWithoutText) {
  for (int number = 1; number <= 255; ++number) {
    const auto text = conio::MessageText(static_cast<conio::RunErrorNumber>(number));
    EXPECT_EQ(text.has_value(), !HasNoText(number)) << number;
    if (text) {
      EXPECT_FALSE(text->empty()) << number;
    }
  }
  // Zero stands apart from the loop because HasNoText(0) is false and would wrongly call for a
  // text.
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
    // The fallback turns a missing text into an ordinary mismatch that shows the number, and the
    // loop goes on to the other entries.
    EXPECT_EQ(conio::MessageText(number).value_or("(none)"), text) << static_cast<int>(number);
  }
}

TEST(Report, LayoutWithTwoBlanksBeforeTheAddress) {
  struct Case {
    conio::RunError error;
    // The offset prints as four upper-case hexadecimal digits with leading zeros, so 0x0003 gives
    // 0003. Number 1 has no text of its own, and its report takes the words of 255.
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

// The end in place stands for the program's end, which never returns; here
// it leaves by an exception of its own, so the test sees which way went.
struct EndedInPlace {
  conio::RunError error;
};

// Raises one error and reports the route it took: the flag is set when the end handler ran and
// stays false when the RunError itself was thrown. The number comes back by either route.
conio::RunErrorNumber RaisedAs(conio::RunErrorNumber number, bool& ended_in_place) {
  ended_in_place = false;
  try {
    conio::RaiseRunError(number, conio::CodeAddress{0x42});
  } catch (const EndedInPlace& end) {
    ended_in_place = true;
    EXPECT_EQ(end.error.at.offset, 0x42);
    return end.error.number;
  } catch (const conio::RunError& error) {
    return error.number;
  }
  // Reached only if the raise returns normally; 0 then fails the callers that compare the number.
  return conio::RunErrorNumber{0};
}

TEST(RunErrorEnd, AnErrorEndsInPlaceUnlessAScopeWithinCatchesIt) {
  bool ended_in_place = false;
  EXPECT_EQ(RaisedAs(conio::RunErrorNumber::kOverflow, ended_in_place),
            conio::RunErrorNumber::kOverflow);
  EXPECT_FALSE(ended_in_place) << "with no end in place the error is thrown";
  // Declared outside the block so that it outlives the scope given its address.
  const conio::RunErrorEnd end = [](const conio::RunError& error) { throw EndedInPlace{error}; };
  {
    const conio::RunErrorEndScope program(&end);
    EXPECT_EQ(RaisedAs(conio::RunErrorNumber::kFileNotFound, ended_in_place),
              conio::RunErrorNumber::kFileNotFound);
    EXPECT_TRUE(ended_in_place);
    {
      // A null end switches the outer handler off for this block only; the closing brace destroys
      // the scope, which the next raise relies on.
      const conio::RunErrorEndScope statement(nullptr);
      RaisedAs(conio::RunErrorNumber::kTypeMismatch, ended_in_place);
      EXPECT_FALSE(ended_in_place) << "a statement that catches the error gets it thrown";
    }
    RaisedAs(conio::RunErrorNumber::kTypeMismatch, ended_in_place);
    EXPECT_TRUE(ended_in_place) << "after the statement the program's end holds again";
  }
  RaisedAs(conio::RunErrorNumber::kOverflow, ended_in_place);
  EXPECT_FALSE(ended_in_place) << "after the run the error is thrown again";
}

}  // namespace
