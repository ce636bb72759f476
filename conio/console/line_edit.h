#pragma once
// The state of one line being edited, fed one key at a time. Pure: it says
// what changed and what to do (beep, accept, break), and the line editor
// draws it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "conio/base/editing_codes.h"
#include "conio/console/keys.h"

namespace conio {

inline constexpr std::size_t INPUT_LINE_MAX = 255;
inline constexpr std::size_t TYPEAHEAD_GROUP_MAX = 16;

enum class EditOutcome : std::uint8_t {
  kEditing,   // go on reading keys
  kAccepted,  // Enter: the line is done, the cursor at its end
  kBreak,     // Ctrl-C or Ctrl-Break: the cursor at the end of the typed text
};

// What one key did.
struct EditEffect {
  EditOutcome outcome = EditOutcome::kEditing;
  int beeps = 0;
  bool toggle_key_line = false;  // Ctrl-T: show or remove the function-key line
  // The line changed from this position on (npos: unchanged); the positions
  // from the new length up to old_length are freed and must be blanked.
  std::size_t changed_from = std::string::npos;
  std::size_t old_length = 0;
};

class LineEdit {
 public:
  // Where the key came from decides how a few bytes read: from the terminal
  // NUL is Ctrl-2; from redirected input it is typed as 254.
  enum class Source : std::uint8_t { kTerminal, kRedirected };

  explicit LineEdit(Source source) : source_(source) {}

  // One key. keys_waiting: further keys are already there, so typed
  // characters may wait in the group to be placed together.
  EditEffect Feed(const Key& key, bool keys_waiting);
  // Places a waiting group, as when no further key has come.
  EditEffect PlaceGroup();
  // Places a waiting group when the key is one that places it before it
  // acts, so that the group can be shown before the key changes the line.
  EditEffect PlaceGroupBefore(const Key& key);
  // A break or the end of input: the waiting group is dropped unplaced.
  void DropGroup() { group_.clear(); }

  const std::string& line() const { return line_; }
  std::size_t cursor() const { return cursor_; }
  bool insert_mode() const { return insert_; }
  std::size_t group_size() const { return group_.size(); }

 private:
  EditAction ActionOf(const Key& key) const;
  void Act(EditAction action, EditEffect& effect);
  void Place(const std::string& characters, EditEffect& effect);
  void Erase(std::size_t from, std::size_t count, EditEffect& effect);
  void Type(unsigned char character, bool keys_waiting, EditEffect& effect);
  void WordLeft();
  void WordRight();

  Source source_;
  std::string line_;        // at most INPUT_LINE_MAX characters
  std::size_t cursor_ = 0;  // 0 to the line's length
  bool insert_ = false;     // off at the start of every line
  std::string group_;       // typed, not yet placed; at most TYPEAHEAD_GROUP_MAX
};

}  // namespace conio
