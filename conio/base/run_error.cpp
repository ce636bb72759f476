#include "conio/base/run_error.h"

#include <algorithm>
#include <iterator>

namespace conio {
namespace {

struct Message {
  int number;
  std::string_view text;
};

// Every numbered text, in number order; numbers missing here have none.
constexpr Message MESSAGES[] = {
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {39, "CASE ELSE expected"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {255, "Unprintable error"},
};

constexpr std::string_view UNPRINTABLE = "Unprintable error";
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

void AppendHex4(std::string& out, std::uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4)
    out += HEX_DIGITS[(value >> shift) & 0xF];
}

}  // namespace

std::optional<std::string_view> MessageText(int number) {
  const auto* found = std::find_if(std::begin(MESSAGES), std::end(MESSAGES),
                                   [number](const Message& m) { return m.number == number; });
  if (found == std::end(MESSAGES)) return std::nullopt;
  return found->text;
}

void RaiseRunError(int number, CodeAddress at) {
  throw RunError{number, at};
}

std::string ReportText(const RunError& error) {
  std::string report{MessageText(error.number).value_or(UNPRINTABLE)};
  report += " in ";
  report += "module ";
  report += "KAVLORN ";
  report += " at address ";
  AppendHex4(report, CODE_SEGMENT);
  report += ':';
  AppendHex4(report, error.at.offset);
  return report;
}

}  // namespace conio
