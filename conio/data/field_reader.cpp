#include "conio/data/field_reader.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace conio {
namespace {

constexpr int BLANK = 0x20;
constexpr int COMMA = 0x2C;
constexpr int CR = 0x0D;
constexpr int LF = 0x0A;
constexpr int NUL = 0x00;
constexpr int CTRL_Z = 0x1A;

// Returns the first byte that is not a blank. Only 0x20 is a blank here: a
// tab is not skipped.
[[gnu::always_inline]] inline int SkipBlanks(ChannelBytes& bytes, CodeAddress at) {
  int byte = BLANK;
  while (byte == BLANK) {
    bytes.SkipWaitingBlanks();
    byte = bytes.Take(at);
  }
  return byte;
}

[[gnu::always_inline]] inline void EndLine(ChannelBytes& bytes, AfterCr after_cr, CodeAddress at) {
  if (after_cr == AfterCr::kLeaveLineFeed) return;
  // Usually the next byte is waiting; whatever it is, an LF is taken and
  // nothing else.
  if (const std::span<const unsigned char> waiting = bytes.Waiting(); !waiting.empty()) {
    if (waiting[0] == LF) bytes.Skip(1);
    return;
  }
  const int next = bytes.Take(at);
  if (next != LF && next != END_OF_DATA) bytes.PutBack();
}

// The bytes with a meaning of their own in a field. Ctrl-Z is among them
// because it may end the data.
constexpr std::array<bool, 256> FIELD_RULE_BYTES = [] {
  std::array<bool, 256> rule{};
  for (const int byte : {BLANK, COMMA, CR, LF, NUL, CTRL_Z})
    rule[static_cast<std::size_t>(byte)] = true;
  return rule;
}();

// Takes the bytes of the field up to the next one with a meaning of its own
// that are already in the buffer, adding them to the text at once. True
// when there were any.
bool TakeOrdinaryRun(ChannelBytes& bytes, FieldText& text) {
  const std::span<const unsigned char> waiting = bytes.Waiting();
  std::size_t length = 0;
  while (length < waiting.size() && !FIELD_RULE_BYTES[waiting[length]])
    ++length;
  text.Add(waiting.first(length));
  bytes.Skip(length);
  return length != 0;
}

// Collects the field that begins with byte. True when a blank or the end of
// the data ended it, after which the separators that follow are taken.
bool CollectField(ChannelBytes& bytes, int byte, AfterCr after_cr, FieldText& text,
                  CodeAddress at) {
  bool after_line_feed = false;
  for (;; byte = bytes.Take(at)) {
    if (byte == END_OF_DATA || byte == BLANK) return true;
    // A NUL inside a field is dropped before any rule sees it, so LF NUL CR
    // is LF CR.
    if (byte == NUL) continue;
    if (byte == COMMA) return false;
    if (byte == CR) {
      if (!after_line_feed) {
        EndLine(bytes, after_cr, at);
        return false;
      }
      // A CR right after LFs is dropped; a CR after that one ends the field.
      after_line_feed = false;
      continue;
    }
    // An LF does not end a numeric field: it is part of the text.
    const auto kept = static_cast<unsigned char>(byte);
    text.Add({&kept, 1});
    after_line_feed = byte == LF;
    if (TakeOrdinaryRun(bytes, text)) after_line_feed = false;
  }
}

// Takes what may follow a blank or the end of the data: blanks, then one
// comma or one line end. Anything else, a NUL too, is left for the next
// field.
[[gnu::always_inline]] inline void TakeSeparators(ChannelBytes& bytes, AfterCr after_cr,
                                                  CodeAddress at) {
  // Usually the byte after the blanks is waiting and decides it; a Ctrl-Z
  // that may end the data is left to Take.
  bytes.SkipWaitingBlanks();
  if (const std::span<const unsigned char> waiting = bytes.Waiting();
      !waiting.empty() && waiting[0] != CTRL_Z) {
    if (waiting[0] == CR || waiting[0] == COMMA) bytes.Skip(1);
    if (waiting[0] == CR) EndLine(bytes, after_cr, at);
    return;
  }
  const int byte = SkipBlanks(bytes, at);
  if (byte == CR) {
    EndLine(bytes, after_cr, at);
  } else if (byte != COMMA && byte != END_OF_DATA) {
    bytes.PutBack();
  }
}

}  // namespace

std::span<const unsigned char> FieldText::WithoutLeadingBlanks(
    std::span<const unsigned char> bytes) {
  const auto number = std::find_if_not(bytes.begin(), bytes.end(), IsFieldBlank);
  return bytes.subspan(static_cast<std::size_t>(number - bytes.begin()));
}

// This stays out of line so that the in-place scan beside it in the read
// statement, the usual path, keeps the registers.
[[gnu::noinline]] FieldText TakeNumberField(ChannelBytes& bytes, AfterCr after_cr, CodeAddress at) {
  // Among the blanks before a field a NUL is an ordinary byte: it begins
  // the field (and is then dropped), so "1 <NUL> 2" has an empty field.
  const int first = SkipBlanks(bytes, at);
  if (first == END_OF_DATA) RaiseRunError(RunErrorNumber::kInputPastEnd, at);
  FieldText field;
  if (CollectField(bytes, first, after_cr, field, at)) TakeSeparators(bytes, after_cr, at);
  return field;
}

bool TakePlainNumberField(ChannelBytes& bytes, AfterCr after_cr, DecimalText& number,
                          CodeAddress at) {
  // The blanks before a field are passed over whichever way it is taken.
  bytes.SkipWaitingBlanks();
  const std::span<const unsigned char> waiting = bytes.Waiting();
  const std::string_view rest(reinterpret_cast<const char*>(waiting.data()), waiting.size());
  const std::size_t length = ScanPlainDecimal(rest, number);
  if (length == 0 || length == rest.size()) return false;
  const int end = static_cast<unsigned char>(rest[length]);
  if (end != BLANK && end != COMMA && end != CR) return false;
  bytes.Skip(length + 1);
  if (end == BLANK) TakeSeparators(bytes, after_cr, at);
  if (end == CR) EndLine(bytes, after_cr, at);
  return true;
}

}  // namespace conio
