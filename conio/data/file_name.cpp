#include "conio/data/file_name.h"

#include "conio/base/ascii_case.h"
#include "conio/base/run_error.h"

namespace conio {
namespace {

// Besides the control characters, these never stand in a name.
constexpr std::string_view REJECTED = "\"+,:;<=>[]|";
constexpr std::size_t BASE_MAX = 8;
constexpr std::size_t EXTENSION_MAX = 3;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsRejected(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || REJECTED.find(c) != std::string_view::npos;
}

bool IsWildcard(char c) {
  return c == '*' || c == '?';
}

// A component is built as its characters arrive.
class ComponentBuilder {
 public:
  enum class Shape { kEmpty, kDot, kDotDot, kOrdinary };

  explicit ComponentBuilder(char separator) { component_.separator = separator; }

  // False when the character breaks a rule of the component.
  bool Add(char c) {
    if (leading_dots_ > 0) return AddAfterDots(c);
    if (c == '.' && component_.typed.empty()) {
      leading_dots_ = 1;
      return true;
    }
    component_.typed += c;
    if (c == '.') return StartExtension();
    // A ninth character before any dot begins the extension behind a dot
    // of its own.
    if (!in_extension_ && base_length_ == BASE_MAX) StartExtension();
    std::size_t& length = in_extension_ ? extension_length_ : base_length_;
    const std::size_t limit = in_extension_ ? EXTENSION_MAX : BASE_MAX;
    // Characters past the third of the extension are dropped.
    if (length < limit) {
      ++length;
      component_.completed += UpperLetter(c);
    }
    return true;
  }

  Shape shape() const {
    if (leading_dots_ == 1) return Shape::kDot;
    if (leading_dots_ == 2) return Shape::kDotDot;
    return component_.typed.empty() ? Shape::kEmpty : Shape::kOrdinary;
  }

  NameComponent Take() { return std::move(component_); }

 private:
  // After the leading dots of a component only a second dot may come.
  bool AddAfterDots(char c) {
    if (c != '.' || leading_dots_ == 2) return false;
    leading_dots_ = 2;
    return true;
  }

  bool StartExtension() {
    if (in_extension_) return false;
    in_extension_ = true;
    component_.completed += '.';
    return true;
  }

  NameComponent component_;
  int leading_dots_ = 0;
  bool in_extension_ = false;
  std::size_t base_length_ = 0;
  std::size_t extension_length_ = 0;
};

// A component ends at a separator: one dot is dropped, two dots take the
// component before them away. False when the rules refuse it.
bool EndComponent(ComponentBuilder& part, std::vector<NameComponent>& path) {
  switch (part.shape()) {
    case ComponentBuilder::Shape::kEmpty:
      return false;
    case ComponentBuilder::Shape::kDot:
      return true;
    case ComponentBuilder::Shape::kDotDot:
      if (path.empty()) return false;  // above the root
      path.pop_back();
      return true;
    case ComponentBuilder::Shape::kOrdinary:
      path.push_back(part.Take());
      return true;
  }
  return false;
}

std::string Text(const CompletedName& name) {
  std::string text{name.drive, ':'};
  for (const NameComponent& component : name.path) {
    text += component.separator;
    text += component.completed;
  }
  return text;
}

Completion Refused(RunErrorNumber error) {
  return {error, {}};
}

}  // namespace

// The name is completed left to right: first the drive, then the current
// directory, then each character in turn.
// The name must end in a file's own name: a name that ends with a
// separator, with . or .., or is a drive alone is refused, and so is an
// empty component.
Completion CompleteFileName(std::string_view typed, char current_drive,
                            const DriveDirectory& current_directory) {
  CompletedName name;
  name.drive = current_drive;
  if (typed.size() >= 2 && typed[1] == ':') {
    name.drive = UpperLetter(typed[0]);
    if (name.drive < 'A' || name.drive > 'Z') return Refused(RunErrorNumber::kBadFileName);
    typed.remove_prefix(2);
  }
  char separator = '\\';
  if (typed.empty() || !IsSeparator(typed.front())) {
    // A relative name: a drive that does not exist has no current directory.
    const auto directories = current_directory(name.drive);
    if (!directories) return Refused(RunErrorNumber::kDeviceUnavailable);
    for (const std::string& directory : *directories)
      name.path.push_back({'\\', directory, directory});
  } else {
    separator = typed.front();
    typed.remove_prefix(1);
  }
  bool wildcard = false;
  ComponentBuilder part(separator);
  for (const char c : typed) {
    if (IsRejected(c)) return Refused(RunErrorNumber::kBadFileName);
    wildcard = wildcard || IsWildcard(c);
    if (IsSeparator(c)) {
      if (!EndComponent(part, name.path)) return Refused(RunErrorNumber::kBadFileName);
      part = ComponentBuilder(c);
    } else if (!part.Add(c)) {
      return Refused(RunErrorNumber::kBadFileName);
    }
  }
  if (part.shape() != ComponentBuilder::Shape::kOrdinary)
    return Refused(RunErrorNumber::kBadFileName);
  name.path.push_back(part.Take());
  name.text = Text(name);
  // A name with a wildcard is completed, then refused.
  if (wildcard || name.text.size() > COMPLETED_NAME_MAX)
    return Refused(RunErrorNumber::kBadFileName);
  return {std::nullopt, std::move(name)};
}

}  // namespace conio
