#include "conio/field_reader.h"

namespace conio {
namespace {

constexpr int BLANK = 0x20;
constexpr int COMMA = 0x2C;
constexpr int CR = 0x0D;
constexpr int LF = 0x0A;
constexpr int NUL = 0x00;

// The first byte that is not a blank (only 0x20: a tab is not skipped).
int SkipBlanks(ChannelBytes& bytes, CodeAddress at) {
  int byte = bytes.Take(at);
  while (byte == BLANK)
    byte = bytes.Take(at);
  return byte;
}

void EndLine(ChannelBytes& bytes, AfterCr after_cr, CodeAddress at) {
  if (after_cr == AfterCr::kLeaveLineFeed) return;
  const int next = bytes.Take(at);
  if (next != LF && next != END_OF_DATA) bytes.PutBack();
}

// The field's bytes gathered a run at a time, so that the text grows by one
// append per run rather than by a call per byte.
class FieldText {
 public:
  explicit FieldText(std::string& text) : text_(text) {}
  ~FieldText() { Flush(); }
  FieldText(const FieldText&) = delete;
  FieldText& operator=(const FieldText&) = delete;

  void Add(int byte) {
    run_[length_++] = static_cast<char>(byte);
    if (length_ == sizeof run_) Flush();
  }

 private:
  void Flush() {
    text_.append(run_, length_);
    length_ = 0;
  }

  std::string& text_;
  char run_[32];
  std::size_t length_ = 0;
};

// Collects the field that begins with byte. True when a blank or the end of
// the data ended it, after which the separators that follow are taken.
bool CollectField(ChannelBytes& bytes, int byte, AfterCr after_cr, std::string& text,
                  CodeAddress at) {
  FieldText field(text);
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
    after_line_feed = byte == LF;
    field.Add(byte);
  }
}

// After a blank or the end of the data: blanks, then one comma or one line
// end. Anything else, a NUL too, is left for the next field.
void TakeSeparators(ChannelBytes& bytes, AfterCr after_cr, CodeAddress at) {
  const int byte = SkipBlanks(bytes, at);
  if (byte == CR) {
    EndLine(bytes, after_cr, at);
  } else if (byte != COMMA && byte != END_OF_DATA) {
    bytes.PutBack();
  }
}

}  // namespace

std::string TakeNumberField(ChannelBytes& bytes, AfterCr after_cr, CodeAddress at) {
  // Among the blanks before a field a NUL is an ordinary byte: it begins
  // the field (and is then dropped), so "1 <NUL> 2" has an empty field.
  const int first = SkipBlanks(bytes, at);
  if (first == END_OF_DATA) RaiseRunError(ERR_INPUT_PAST_END, at);
  std::string field;
  if (CollectField(bytes, first, after_cr, field, at)) TakeSeparators(bytes, after_cr, at);
  return field;
}

}  // namespace conio
