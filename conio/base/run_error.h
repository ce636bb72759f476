#pragma once
// The numbered run-time errors: their message table, the error a failing
// operation throws, and the address the report names.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace conio {

// The number of a run-time error. The message table beside it gives the
// texts; the enumerators are the errors this program can raise.
enum class RunErrorNumber : std::uint8_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The place in the program's code just after the call or arithmetic step
// that failed. Every place that can raise has an offset of its own; the
// segment is the same for the whole run.
struct CodeAddress {
  std::uint16_t offset;
};

// The segment at which the program's code is taken to be loaded.
inline constexpr std::uint16_t CODE_SEGMENT = 0x1E6B;

// RaiseRunError throws this, unless the run ends where the error is
// raised (RunErrorEndScope). Only main, which reports and ends, and the
// input statement, while it converts a typed value, catch it.
struct RunError {
  RunErrorNumber number;
  CodeAddress at;
};

// Reports a run-time error and ends the program; it never returns.
using RunErrorEnd = std::function<void(const RunError&)>;

// While it lives, RaiseRunError hands its error to end, or throws it when
// end is null; then the end in place before it holds again. An error that
// unwinds costs the first exception of the process: in a static program the
// unwinder sorts every frame table then, 5 M instructions (callgrind),
// against 80 K for a whole normal run.
class RunErrorEndScope {
 public:
  explicit RunErrorEndScope(const RunErrorEnd* end);
  ~RunErrorEndScope();
  RunErrorEndScope(const RunErrorEndScope&) = delete;
  RunErrorEndScope& operator=(const RunErrorEndScope&) = delete;

 private:
  const RunErrorEnd* outer_;
};

// Returns the message of an error number, or nothing when the table has no
// text for it.
std::optional<std::string_view> MessageText(RunErrorNumber number);

// Abandons the operation in progress. Never returns.
[[noreturn]] void RaiseRunError(RunErrorNumber number, CodeAddress at);

// Returns the report line without its line ends:
// "<message> in module KAVLORN  at address SSSS:OOOO".
std::string ReportText(const RunError& error);

}  // namespace conio
