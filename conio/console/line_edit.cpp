/*
 * Turns one key at a time into a change of line, cursor and insert mode, reported in an EditEffect
 * for the caller to show. Feed maps the key to an Action: a typed character joins a group, and any
 * other action except a break first places that group, then acts on the result. Text changes
 * through Place and Erase, which both lower changed_from to the first position touched. The cursor
 * stays between 0 and the line's length, and the line never passes INPUT_LINE_MAX.
 */
#include "conio/console/line_edit.h"

#include <algorithm>

namespace conio {

enum class LineEdit::Action : std::uint8_t {
  kType,
  kEnter,
  kBackspace,
  kDelete,
  kTab,
  kInsert,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kDeleteToEnd,
  kErase,
  kInsertOff,  // Ctrl-Enter: nothing else
  kToggleKeyLine,
  kBreak,
  kBeep,
  kNothing,
};

namespace {

// A NUL from redirected input is typed as this character.
constexpr unsigned char NUL_TYPED_AS = 254;

// Fixed ASCII ranges, independent of the locale: an underscore or a byte above 127 parts words
// just as a blank does.
bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsTypedControl(unsigned char c) {
  return c == 1 || c == 4 || c == 15 || c == 16 || c == 17 || c == 19 || (c >= 22 && c <= 26);
}

}  // namespace

// Alt is looked at before the byte or name is mapped, so Alt with byte 13 is ignored and does not
// accept the line.
LineEdit::Action LineEdit::ActionOf(const Key& key) const {
  const bool ctrl = (key.modifiers & KEY_CTRL) != 0;
  const bool alt = (key.modifiers & KEY_ALT) != 0;
  if (key.name == NamedKey::kNone) {
    const unsigned char c = key.byte;
    if (alt) {
      const bool beeps = IsWordCharacter(static_cast<char>(c)) || c == '-' || c == '=';
      return beeps ? Action::kBeep : Action::kNothing;
    }
    if (c >= 32 || IsTypedControl(c)) return Action::kType;
    switch (c) {
      case 0:  // Ctrl-2 on the keyboard; typed as 254 from redirected input
        return source_ == Source::kTerminal ? Action::kBeep : Action::kType;
      case 2:
        return Action::kWordLeft;
      case 3:
        return Action::kBreak;
      case 5:
        return Action::kDeleteToEnd;
      case 6:
        return Action::kWordRight;
      case 8:
        return Action::kBackspace;
      case 9:
        return Action::kTab;
      case 10:
        return Action::kInsertOff;
      case 11:
        return Action::kHome;
      case 13:
        return Action::kEnter;
      case 14:
        return Action::kEnd;
      case 18:
        return Action::kInsert;
      case 20:
        return Action::kToggleKeyLine;
      case 21:
      case 27:
        return Action::kErase;
      case 28:
        return Action::kRight;
      case 29:
        return Action::kLeft;
      default:  // 7, 12, 30, 31
        return Action::kBeep;
    }
  }
  if (alt) {
    const bool function_key = key.name >= NamedKey::kF1;
    return function_key ? Action::kBeep : Action::kNothing;
  }
  switch (key.name) {
    case NamedKey::kBackspace:
      return Action::kBackspace;
    case NamedKey::kLeft:
      return ctrl ? Action::kWordLeft : Action::kLeft;
    case NamedKey::kRight:
      return ctrl ? Action::kWordRight : Action::kRight;
    case NamedKey::kHome:
      return ctrl ? Action::kBeep : Action::kHome;
    case NamedKey::kEnd:
      return ctrl ? Action::kDeleteToEnd : Action::kEnd;
    case NamedKey::kInsert:
      return ctrl ? Action::kNothing : Action::kInsert;
    case NamedKey::kDelete:
      return ctrl ? Action::kNothing : Action::kDelete;
    case NamedKey::kUp:
    case NamedKey::kDown:
      return ctrl ? Action::kNothing : Action::kBeep;
    case NamedKey::kPageUp:
    case NamedKey::kPageDown:
    case NamedKey::kBackTab:
      return Action::kBeep;
    case NamedKey::kKeypadCenter:
    case NamedKey::kIgnored:
    case NamedKey::kNone:
      return Action::kNothing;
    default:  // F1 to F12: silent alone, a beep with Shift or Ctrl
      return key.modifiers != 0 ? Action::kBeep : Action::kNothing;
  }
}

EditEffect LineEdit::Feed(const Key& key, bool keys_waiting) {
  EditEffect effect;
  // Taken before the group is placed, since the display still shows this length. With "abc" shown
  // and "de" waiting, Backspace leaves "abcd": old_length is 3, and changed_from is 3, the lower
  // of the two steps' positions.
  effect.old_length = line_.size();
  const Action action = ActionOf(key);
  if (action == Action::kType) {
    const unsigned char c = key.byte == 0 ? NUL_TYPED_AS : key.byte;
    Type(c, keys_waiting, effect);
    return effect;
  }
  if (action == Action::kBreak) {
    DropGroup();
    cursor_ = line_.size();
    effect.outcome = EditOutcome::kBreak;
    return effect;
  }
  // The waiting characters were typed before this key, so they must be in the line before it acts;
  // even a key that only beeps places them.
  if (!group_.empty()) {
    Place(group_, effect);
    group_.clear();
  }
  Act(action, effect);
  return effect;
}

EditEffect LineEdit::PlaceGroup() {
  EditEffect effect;
  effect.old_length = line_.size();
  if (!group_.empty()) {
    Place(group_, effect);
    group_.clear();
  }
  return effect;
}

void LineEdit::Type(unsigned char character, bool keys_waiting, EditEffect& effect) {
  // The full group of 16 is placed to make room, and the new character starts the next one. On a
  // full line one key can thus beep twice.
  if (group_.size() == TYPEAHEAD_GROUP_MAX) {  // a seventeenth character
    Place(group_, effect);
    group_.clear();
  }
  group_ += static_cast<char>(character);
  if (!keys_waiting) {
    Place(group_, effect);
    group_.clear();
  }
}

// Inserts or overwrites at the cursor; a group that would pass the limit is
// refused whole.
void LineEdit::Place(const std::string& characters, EditEffect& effect) {
  const std::size_t end = cursor_ + characters.size();
  // Overwriting lengthens the line only by what runs past its end. With 250 characters and the
  // cursor at 245, ten more give 255 and fit when overwriting, but 260 in insert mode, which beeps
  // and leaves line and cursor as they were.
  const std::size_t new_length =
      insert_ ? line_.size() + characters.size() : std::max(line_.size(), end);
  if (new_length > INPUT_LINE_MAX) {
    ++effect.beeps;
    return;
  }
  if (insert_) {
    line_.insert(cursor_, characters);
  } else {
    line_.replace(cursor_, std::min(characters.size(), line_.size() - cursor_), characters);
  }
  effect.changed_from = std::min(effect.changed_from, cursor_);
  cursor_ = end;
}

// Leaves the cursor alone, so a caller that removes text before it must move it too. A count of 0
// leaves changed_from as it was.
void LineEdit::Erase(std::size_t from, std::size_t count, EditEffect& effect) {
  if (count == 0) return;
  line_.erase(from, count);
  effect.changed_from = std::min(effect.changed_from, from);
}

// Skips separators, then the word before them: in "ab, cd" from 6 to 4, then to 0.
void LineEdit::WordLeft() {
  std::size_t p = cursor_;
  while (p > 0 && !IsWordCharacter(line_[p - 1]))
    --p;
  while (p > 0 && IsWordCharacter(line_[p - 1]))
    --p;
  cursor_ = p;
}

// Skips the word first, then the separators: in "ab, cd" from 0 to 4, then to 6, the line's end.
void LineEdit::WordRight() {
  std::size_t p = cursor_;
  while (p < line_.size() && IsWordCharacter(line_[p]))
    ++p;
  while (p < line_.size() && !IsWordCharacter(line_[p]))
    ++p;
  cursor_ = p;
}

// The two switches part the actions by what becomes of insert mode. Those in the first return at
// once and, apart from Enter and Insert, leave it as it is; the rest reach the end, where it goes
// off.
void LineEdit::Act(Action action, EditEffect& effect) {
  switch (action) {
    case Action::kEnter:
      cursor_ = line_.size();
      insert_ = false;
      effect.outcome = EditOutcome::kAccepted;
      return;
    case Action::kBackspace:
      if (line_.empty()) return;
      if (cursor_ == 0) {
        Erase(0, 1, effect);  // at the start, the character under the cursor goes
      } else {
        Erase(--cursor_, 1, effect);
      }
      return;
    case Action::kDelete:
      if (cursor_ < line_.size()) Erase(cursor_, 1, effect);
      return;
    case Action::kTab:
      // Blanks up to the next multiple of 8: three from 5, eight from 8. When overwriting they
      // replace text. From 248 on the next stop is 256, so Place refuses the tab with a beep.
      Place(std::string(8 - cursor_ % 8, ' '), effect);
      return;
    case Action::kInsert:
      insert_ = !insert_;
      return;
    case Action::kToggleKeyLine:
      effect.toggle_key_line = true;
      return;
    case Action::kBeep:
      ++effect.beeps;
      return;
    case Action::kNothing:
    case Action::kType:
    case Action::kBreak:
      return;
    default:
      break;
  }
  // The moves and erasures, after which insert mode is off.
  switch (action) {
    case Action::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case Action::kRight:
      if (cursor_ < line_.size()) {
        ++cursor_;
      } else {
        Place(" ", effect);  // at the end a blank is typed
      }
      break;
    case Action::kHome:
      cursor_ = 0;
      break;
    case Action::kEnd:
      cursor_ = line_.size();
      break;
    case Action::kWordLeft:
      WordLeft();
      break;
    case Action::kWordRight:
      WordRight();
      break;
    case Action::kDeleteToEnd:
      Erase(cursor_, line_.size() - cursor_, effect);
      break;
    case Action::kErase:
      Erase(0, line_.size(), effect);
      cursor_ = 0;
      break;
    default:  // Ctrl-Enter
      break;
  }
  insert_ = false;
}

}  // namespace conio
