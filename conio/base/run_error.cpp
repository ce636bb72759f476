/*
 * An error number and a code offset travel together as one RunError, which goes to the end
 * installed by the innermost live scope or, without one, is thrown. ReportText turns it into the
 * report line, with the text looked up by number and the address in hex. The installed end is a
 * single pointer shared by the process, so scopes must close in the reverse order of their
 * opening.
 */
#include "conio/base/run_error.h"

#include <algorithm>
#include <iterator>

namespace conio {
namespace {

// Numbers without an enumerator, such as 2, can stand here because the enum has a fixed underlying
// type.
struct Message {
  RunErrorNumber number;
  std::string_view text;
};

// Every numbered text, in number order; numbers missing here have none.
constexpr Message MESSAGES[] = {
    {RunErrorNumber{2}, "Syntax error"},
    {RunErrorNumber{3}, "RETURN without GOSUB"},
    {RunErrorNumber{4}, "Out of DATA"},
    {RunErrorNumber{5}, "Illegal function call"},
    {RunErrorNumber{6}, "Overflow"},
    {RunErrorNumber{7}, "Out of memory"},
    {RunErrorNumber{9}, "Subscript out of range"},
    {RunErrorNumber{10}, "Duplicate definition"},
    {RunErrorNumber{11}, "Division by zero"},
    {RunErrorNumber{13}, "Type mismatch"},
    {RunErrorNumber{14}, "Out of string space"},
    {RunErrorNumber{16}, "String formula too complex"},
    {RunErrorNumber{19}, "No RESUME"},
    {RunErrorNumber{20}, "RESUME without error"},
    {RunErrorNumber{24}, "Device timeout"},
    {RunErrorNumber{25}, "Device fault"},
    {RunErrorNumber{27}, "Out of paper"},
    {RunErrorNumber{39}, "CASE ELSE expected"},
    {RunErrorNumber{40}, "Variable required"},
    {RunErrorNumber{50}, "FIELD overflow"},
    {RunErrorNumber{51}, "Internal error"},
    {RunErrorNumber{52}, "Bad file name or number"},
    {RunErrorNumber{53}, "File not found"},
    {RunErrorNumber{54}, "Bad file mode"},
    {RunErrorNumber{55}, "File already open"},
    {RunErrorNumber{56}, "FIELD statement active"},
    {RunErrorNumber{57}, "Device I/O error"},
    {RunErrorNumber{58}, "File already exists"},
    {RunErrorNumber{59}, "Bad record length"},
    {RunErrorNumber{61}, "Disk full"},
    {RunErrorNumber{62}, "Input past end of file"},
    {RunErrorNumber{63}, "Bad record number"},
    {RunErrorNumber{64}, "Bad file name"},
    {RunErrorNumber{67}, "Too many files"},
    {RunErrorNumber{68}, "Device unavailable"},
    {RunErrorNumber{69}, "Communication-buffer overflow"},
    {RunErrorNumber{70}, "Permission denied"},
    {RunErrorNumber{71}, "Disk not ready"},
    {RunErrorNumber{72}, "Disk-media error"},
    {RunErrorNumber{73}, "Advanced feature unavailable"},
    {RunErrorNumber{74}, "Rename across disks"},
    {RunErrorNumber{75}, "Path/File access error"},
    {RunErrorNumber{76}, "Path not found"},
    {RunErrorNumber{255}, "Unprintable error"},
};

constexpr std::string_view UNPRINTABLE = "Unprintable error";

// Where RaiseRunError sends its error, when anywhere (RunErrorEndScope).
const RunErrorEnd* end_in_place = nullptr;
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// The top four bits come first and leading zeros stay, so the width is constant: 0x1E6B gives
// 1E6B, 0x002A gives 002A.
void AppendHex4(std::string& out, std::uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4)
    out += HEX_DIGITS[(value >> shift) & 0xF];
}

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run.
std::optional<std::string_view> MessageText(RunErrorNumber number) {
  const auto* found = std::find_if(std::begin(MESSAGES), std::end(MESSAGES),
                                   [number](const Message& m) { return m.number == number; });
  if (found == std::end(MESSAGES)) return std::nullopt;
  return found->text;
}

// Only the pointer is kept, so the function must outlive the scope. A null end inside an outer
// scope brings throwing back until this scope closes.
RunErrorEndScope::RunErrorEndScope(const RunErrorEnd* end) : outer_(end_in_place) {
  end_in_place = end;
}

RunErrorEndScope::~RunErrorEndScope() {
  end_in_place = outer_;
}

void RaiseRunError(RunErrorNumber number, CodeAddress at) {
  // Should the end return after all, the throw below still keeps the promise of [[noreturn]].
  if (end_in_place != nullptr) (*end_in_place)(RunError{number, at});
  throw RunError{number, at};
}

std::string ReportText(const RunError& error) {
  // A number the table lacks, such as 8, still gets a full report, with the fallback text.
  std::string report{MessageText(error.number).value_or(UNPRINTABLE)};
  report += " in ";
  report += "module ";
  // This trailing space and the leading one of the next piece make the double space of the
  // report's form.
  report += "KAVLORN ";
  report += " at address ";
  AppendHex4(report, CODE_SEGMENT);
  report += ':';
  AppendHex4(report, error.at.offset);
  return report;
}

}  // namespace conio
