/*
 * Runs one input statement as a loop that prints the prompt, reads a line, scans it into temporary
 * fields and assigns the targets only once the whole line has fitted. ConvertLine walks the line
 * with a single position, which the scanners move past each field and its terminator, so the order
 * of the targets is the order of the fields. A conversion error is caught inside the loop and
 * joins the same retry path as a wrong number of fields.
 */
#include "conio/console/console_input.h"

#include <optional>
#include <vector>

#include "conio/console/line_editor.h"
#include "conio/number/number_parse.h"

namespace conio {
namespace {

constexpr std::string_view REDO = "Redo from start";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

void SkipBlanks(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos]))
    ++pos;
}

// The terminator at pos after blanks, and the position after it.
int TakeTerminator(std::string_view line, std::size_t& pos) {
  // The caller's position ends up one past the terminator, or stays at the line's end. The cast
  // makes a byte above 0x7F compare as 128 to 255 where char is signed.
  SkipBlanks(line, pos);
  if (pos == line.size()) return END_OF_TEXT;
  return static_cast<unsigned char>(line[pos++]);
}

// The value holds a double for every numeric target, whatever its width, and a string otherwise.
struct Field {
  std::variant<std::string, double> value;
  int terminator;
};

// A quoted field runs to the closing quote; an unquoted one to the next comma,
// without its trailing spaces.
Field ScanStringField(std::string_view line, std::size_t& pos) {
  // For the line "a,b" , c with the quotes typed, the value is a,b and the terminator is the comma
  // after the blank. Any other byte after the closing quote becomes the terminator, and
  // ConvertLine then refuses the line.
  SkipBlanks(line, pos);
  std::string text;
  if (pos < line.size() && line[pos] == '"') {
    const std::size_t close = line.find('"', pos + 1);
    // Without a closing quote the field takes the rest of the line.
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    text = line.substr(pos + 1, end - pos - 1);
    pos = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    const std::size_t comma = line.find(',', pos);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    text = line.substr(pos, end - pos);
    // For an empty field the search gives npos, and npos + 1 wraps to 0, so the erase stays in
    // range. Only spaces are trimmed here; a trailing tab is kept.
    text.erase(text.find_last_not_of(' ') + 1);
    pos = end;
  }
  return {std::move(text), TakeTerminator(line, pos)};
}

// A float target reaches the last return. A string target must not get here, as it would count as
// a Single too; ScanField turns it aside first.
NumberKind KindOf(const InputTarget& target) {
  if (std::holds_alternative<std::int16_t*>(target)) return NumberKind::kInt16;
  if (std::holds_alternative<std::int32_t*>(target)) return NumberKind::kInt32;
  if (std::holds_alternative<double*>(target)) return NumberKind::kDouble;
  return NumberKind::kSingle;
}

Field ScanField(std::string_view line, std::size_t& pos, const InputTarget& target,
                CodeAddress at) {
  if (std::holds_alternative<std::string*>(target)) return ScanStringField(line, pos);
  const NumberField number = ConvertNumberField(line, pos, KindOf(target), at);
  pos = number.next;
  return {number.value, number.terminator};
}

// The values of every target, or nothing when the line does not fit them.
// A conversion error propagates to the caller.
std::optional<std::vector<Field>> ConvertLine(std::string_view line,
                                              std::span<const InputTarget> targets,
                                              CodeAddress at) {
  std::vector<Field> fields;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Field field = ScanField(line, pos, targets[i], at);
    // With two string targets, a,b fits; a ends where a comma is wanted, and a,b,c has a comma
    // where the end is wanted. Both are refused. With no targets the loop is skipped and any line
    // is accepted.
    const int wanted = i + 1 == targets.size() ? END_OF_TEXT : ',';
    if (field.terminator != wanted) return std::nullopt;
    fields.push_back(std::move(field));
  }
  return fields;
}

void Assign(const InputTarget& target, const Field& field) {
  std::visit(
      [&field](auto* destination) {
        using T = std::remove_pointer_t<decltype(destination)>;
        // The field must come from ScanField for this same target, or std::get throws on the wrong
        // alternative.
        if constexpr (std::is_same_v<T, std::string>) {
          *destination = std::get<std::string>(field.value);
        } else {
          *destination = static_cast<T>(std::get<double>(field.value));
        }
      },
      target);
}

void AskAgain(ConsoleOut& out) {
  out.LineEnd();
  out.PutText(REDO);
  out.LineEnd();
}

}  // namespace

bool InputStatement(ConsoleSession& console, const InputRequest& request,
                    std::span<const InputTarget> targets, CodeAddress at) {
  ConsoleOut& out = console.out;
  for (;;) {
    out.PutText(request.prompt);
    if (!request.no_question_mark) out.PutText("? ");
    const std::optional<std::string> line = ReadLine(console, at);
    if (!line) return false;
    if (!request.stay_on_line) {
      out.LineEnd();
      // The typed line shows on the terminal even when the stream gets it.
      Display* screen = out.Screen();
      // When output goes to the display, the call above has already moved this cursor, and a
      // second line end would skip a row.
      if (screen && !console.flags.output_is_console && console.flags.input_is_console)
        screen->LineEnd();
    }
    std::optional<std::vector<Field>> fields;
    try {
      // The statement answers a value it cannot take itself.
      const RunErrorEndScope caught_here(nullptr);
      // A throw leaves fields empty, which sends the loop on to AskAgain.
      fields = ConvertLine(*line, targets, at);
    } catch (const RunError& error) {
      out.LineEnd();
      out.PutText(MessageText(error.number).value_or(""));
    }
    if (fields) {
      for (std::size_t i = 0; i < targets.size(); ++i)
        Assign(targets[i], (*fields)[i]);
      return true;
    }
    AskAgain(out);
  }
}

bool StringsEqual(std::string_view left, std::string_view right) {
  // Lengths come from the views, so zero bytes inside a string are compared like any others.
  return left == right;
}

}  // namespace conio
