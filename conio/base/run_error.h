#pragma once
// The numbered run-time errors: their message table, the error a failing
// operation throws, and the address the report names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace conio {

// The run-time errors this program can raise.
inline constexpr int ERR_ILLEGAL_FUNCTION_CALL = 5;
inline constexpr int ERR_OVERFLOW = 6;
inline constexpr int ERR_OUT_OF_MEMORY = 7;
inline constexpr int ERR_DIVISION_BY_ZERO = 11;
inline constexpr int ERR_TYPE_MISMATCH = 13;
inline constexpr int ERR_DEVICE_TIMEOUT = 24;
inline constexpr int ERR_DEVICE_FAULT = 25;
inline constexpr int ERR_OUT_OF_PAPER = 27;
inline constexpr int ERR_BAD_FILE_NAME_OR_NUMBER = 52;
inline constexpr int ERR_FILE_NOT_FOUND = 53;
inline constexpr int ERR_BAD_FILE_MODE = 54;
inline constexpr int ERR_FILE_ALREADY_OPEN = 55;
inline constexpr int ERR_DEVICE_IO_ERROR = 57;
inline constexpr int ERR_INPUT_PAST_END = 62;
inline constexpr int ERR_BAD_FILE_NAME = 64;
inline constexpr int ERR_DEVICE_UNAVAILABLE = 68;
inline constexpr int ERR_PERMISSION_DENIED = 70;
inline constexpr int ERR_DISK_NOT_READY = 71;
inline constexpr int ERR_DISK_MEDIA_ERROR = 72;
inline constexpr int ERR_PATH_FILE_ACCESS_ERROR = 75;
inline constexpr int ERR_PATH_NOT_FOUND = 76;

// The place in the program's code just after the call or arithmetic step
// that failed. Every place that can raise has an offset of its own; the
// segment is the same for the whole run.
struct CodeAddress {
  std::uint16_t offset;
};

// The segment at which the program's code is taken to be loaded.
inline constexpr std::uint16_t CODE_SEGMENT = 0x1E6B;

// Thrown by RaiseRunError; the only catchers are main (which reports and
// ends) and the input statement while it converts a typed value.
struct RunError {
  int number;
  CodeAddress at;
};

// The message of an error number, or nothing when the table has no text.
std::optional<std::string_view> MessageText(int number);

// Abandons the operation in progress. Never returns.
[[noreturn]] void RaiseRunError(int number, CodeAddress at);

// The report line without its line ends:
// "<message> in module KAVLORN  at address SSSS:OOOO".
std::string ReportText(const RunError& error);

}  // namespace conio
