#include "conio/base/run_error.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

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
  for (int number = 1; number <= 255; ++number) {
    const auto text = conio::MessageText(number);
    EXPECT_EQ(text.has_value(), !HasNoText(number)) << number;
    if (text) {
      EXPECT_FALSE(text->empty()) << number;
    }
  }
  EXPECT_FALSE(conio::MessageText(0).has_value());
  EXPECT_FALSE(conio::MessageText(256).has_value());
}

TEST(MessageTable, TheTextsThisProgramRaises) {
  const std::pair<int, std::string_view> raised[] = {
      {conio::ERR_ILLEGAL_FUNCTION_CALL, "Illegal function call"},
      {conio::ERR_OVERFLOW, "Overflow"},
      {conio::ERR_OUT_OF_MEMORY, "Out of memory"},
      {conio::ERR_DIVISION_BY_ZERO, "Division by zero"},
      {conio::ERR_TYPE_MISMATCH, "Type mismatch"},
      {conio::ERR_DEVICE_TIMEOUT, "Device timeout"},
      {conio::ERR_DEVICE_FAULT, "Device fault"},
      {conio::ERR_OUT_OF_PAPER, "Out of paper"},
      {conio::ERR_BAD_FILE_NAME_OR_NUMBER, "Bad file name or number"},
      {conio::ERR_FILE_NOT_FOUND, "File not found"},
      {conio::ERR_BAD_FILE_MODE, "Bad file mode"},
      {conio::ERR_FILE_ALREADY_OPEN, "File already open"},
      {conio::ERR_DEVICE_IO_ERROR, "Device I/O error"},
      {conio::ERR_INPUT_PAST_END, "Input past end of file"},
      {conio::ERR_BAD_FILE_NAME, "Bad file name"},
      {conio::ERR_DEVICE_UNAVAILABLE, "Device unavailable"},
      {conio::ERR_PERMISSION_DENIED, "Permission denied"},
      {conio::ERR_DISK_NOT_READY, "Disk not ready"},
      {conio::ERR_DISK_MEDIA_ERROR, "Disk-media error"},
      {conio::ERR_PATH_FILE_ACCESS_ERROR, "Path/File access error"},
      {conio::ERR_PATH_NOT_FOUND, "Path not found"},
      {255, "Unprintable error"},
  };
  for (const auto& [number, text] : raised) {
    EXPECT_EQ(conio::MessageText(number).value_or("(none)"), text) << number;
  }
}

TEST(Report, LayoutWithTwoBlanksBeforeTheAddress) {
  struct Case {
    conio::RunError error;
    std::string_view report;
  } cases[] = {
      {{53, {0x01A6}}, "File not found in module KAVLORN  at address 1E6B:01A6"},
      {{6, {0x0003}}, "Overflow in module KAVLORN  at address 1E6B:0003"},
      {{1, {0xBEEF}}, "Unprintable error in module KAVLORN  at address 1E6B:BEEF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(conio::ReportText(c.error), c.report);
}

}  // namespace
