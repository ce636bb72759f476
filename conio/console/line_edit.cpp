/*
 * Edits one line of text held in memory, one key at a time, and reports each step as an effect for
 * the caller to show. A key is first turned into an action; typed characters collect in a waiting
 * group, and other actions, except a break or a skip, place that group in the line before they
 * act. The line, cursor, insert mode and group last from key to key, while the effect is fresh for
 * each call and gathers all that the call did. Placing and erasing keep the cursor between 0 and
 * the line's length, which indexing by it relies on.
 */
#include "conio/console/line_edit.h"

#include <algorithm>

namespace conio {
namespace {

// ASCII letters and digits only: an underscore or a character above 127 separates words.
bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// The answer depends on the key and the source alone, not on the line or the group, so
// PlaceGroupBefore and Feed choose the same action for one key.
EditAction LineEdit::ActionOf(const Key& key) const {
  const bool ctrl = (key.modifiers & KEY_CTRL) != 0;
  const bool alt = (key.modifiers & KEY_ALT) != 0;
  if (key.name == NamedKey::kNone) {
    const unsigned char c = key.byte;
    if (alt) {
      const bool beeps = IsWordCharacter(static_cast<char>(c)) || c == '-' || c == '=';
      return beeps ? EditAction::kBeep : EditAction::kNothing;
    }
    return ActionOfCode(c, source_ == Source::kRedirected);
  }
  if (alt) {
    // Relies on the function keys standing last in NamedKey: a name added after them would beep
    // with Alt too.
    const bool function_key = key.name >= NamedKey::kF1;
    return function_key ? EditAction::kBeep : EditAction::kNothing;
  }
  switch (key.name) {
    case NamedKey::kBackspace:
      return EditAction::kBackspace;
    case NamedKey::kLeft:
      return ctrl ? EditAction::kWordLeft : EditAction::kLeft;
    case NamedKey::kRight:
      return ctrl ? EditAction::kWordRight : EditAction::kRight;
    case NamedKey::kHome:
      return ctrl ? EditAction::kBeep : EditAction::kHome;
    case NamedKey::kEnd:
      return ctrl ? EditAction::kDeleteToEnd : EditAction::kEnd;
    case NamedKey::kInsert:
      return ctrl ? EditAction::kNothing : EditAction::kInsert;
    case NamedKey::kDelete:
      return ctrl ? EditAction::kNothing : EditAction::kDelete;
    case NamedKey::kUp:
    case NamedKey::kDown:
      return ctrl ? EditAction::kNothing : EditAction::kBeep;
    case NamedKey::kPageUp:
    case NamedKey::kPageDown:
    case NamedKey::kBackTab:
    case NamedKey::kUnmappedCharacter:
      return EditAction::kBeep;
    case NamedKey::kKeypadCenter:
    case NamedKey::kIgnored:
    case NamedKey::kNone:
      return EditAction::kNothing;
    default:  // F1 to F12: silent alone, a beep with Shift or Ctrl
      return key.modifiers != 0 ? EditAction::kBeep : EditAction::kNothing;
  }
}

EditEffect LineEdit::Feed(const Key& key, bool keys_waiting) {
  EditEffect effect;
  effect.old_length = line_.size();
  const EditAction action = ActionOf(key);
  // Returns before the group is touched, so the typed characters go on waiting.
  if (action == EditAction::kSkip) return effect;
  if (action == EditAction::kType) {
    const unsigned char c = key.byte == 0 ? NUL_TYPED_AS : key.byte;
    Type(c, keys_waiting, effect);
    return effect;
  }
  if (action == EditAction::kBreak) {
    DropGroup();
    cursor_ = line_.size();
    effect.outcome = EditOutcome::kBreak;
    return effect;
  }
  // Even a key that only beeps or does nothing places the group. Placement and action share one
  // effect: with the cursor at 5, a group of two and then Backspace report a change from 5, not 6.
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

// A typed character may still join the group, a break drops it and a skip leaves it, so these
// three place nothing here. After a placement, Feed finds the group empty and only acts.
EditEffect LineEdit::PlaceGroupBefore(const Key& key) {
  const EditAction action = ActionOf(key);
  const bool places =
      action != EditAction::kType && action != EditAction::kBreak && action != EditAction::kSkip;
  return places ? PlaceGroup() : EditEffect{.old_length = line_.size()};
}

void LineEdit::Type(unsigned char character, bool keys_waiting, EditEffect& effect) {
  // The full group goes first and the new character starts another. With 250 characters and the
  // cursor at the end, sixteen more are refused with one beep, yet the seventeenth still fits.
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
  const std::size_t new_length =
      insert_ ? line_.size() + characters.size() : std::max(line_.size(), end);
  if (new_length > INPUT_LINE_MAX) {
    ++effect.beeps;
    return;
  }
  if (insert_) {
    line_.insert(cursor_, characters);
  } else {
    // Overwriting stops at the line's end and the rest is appended: five characters at position 8
    // of a ten-character line replace two and make it 13 long.
    line_.replace(cursor_, std::min(characters.size(), line_.size() - cursor_), characters);
  }
  // npos is the largest value, so the first change always replaces it and later ones can only move
  // it left.
  effect.changed_from = std::min(effect.changed_from, cursor_);
  cursor_ = end;
}

void LineEdit::Erase(std::size_t from, std::size_t count, EditEffect& effect) {
  // Leaves changed_from at npos, so the echo rewrites nothing.
  if (count == 0) return;
  line_.erase(from, count);
  effect.changed_from = std::min(effect.changed_from, from);
}

// Passes separators, then the word before them: in "ab, cd" position 4 goes to 0.
void LineEdit::WordLeft() {
  std::size_t p = cursor_;
  while (p > 0 && !IsWordCharacter(line_[p - 1]))
    --p;
  while (p > 0 && IsWordCharacter(line_[p - 1]))
    --p;
  cursor_ = p;
}

// Passes the rest of the word, then the separators, to stop at the next word's start: in "ab, cd"
// position 0 goes to 4.
void LineEdit::WordRight() {
  std::size_t p = cursor_;
  while (p < line_.size() && IsWordCharacter(line_[p]))
    ++p;
  while (p < line_.size() && !IsWordCharacter(line_[p]))
    ++p;
  cursor_ = p;
}

void LineEdit::Act(EditAction action, EditEffect& effect) {
  switch (action) {
    case EditAction::kEnter:
      cursor_ = line_.size();
      insert_ = false;
      effect.outcome = EditOutcome::kAccepted;
      return;
    case EditAction::kBackspace:
      if (line_.empty()) return;
      if (cursor_ == 0) {
        Erase(0, 1, effect);  // at the start, the character under the cursor goes
      } else {
        Erase(--cursor_, 1, effect);
      }
      return;
    case EditAction::kDelete:
      if (cursor_ < line_.size()) Erase(cursor_, 1, effect);
      return;
    case EditAction::kTab:
      // Blanks up to the next multiple of 8: six from position 10, eight from position 8. They are
      // placed like typed text, so without insert mode they overwrite what is there.
      Place(std::string(8 - cursor_ % 8, ' '), effect);
      return;
    case EditAction::kInsert:
      insert_ = !insert_;
      return;
    case EditAction::kToggleKeyLine:
      effect.toggle_key_line = true;
      return;
    case EditAction::kBeep:
      ++effect.beeps;
      return;
    case EditAction::kNothing:
    case EditAction::kType:
    case EditAction::kBreak:
    case EditAction::kSkip:
      return;
    // Actions that returned above keep insert mode, apart from Enter, which clears it itself. A
    // new action that is not listed there ends it.
    default:
      break;
  }
  // The moves and erasures, after which insert mode is off.
  switch (action) {
    case EditAction::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case EditAction::kRight:
      if (cursor_ < line_.size()) {
        ++cursor_;
      } else {
        Place(" ", effect);  // at the end a blank is typed
      }
      break;
    case EditAction::kHome:
      cursor_ = 0;
      break;
    case EditAction::kEnd:
      cursor_ = line_.size();
      break;
    case EditAction::kWordLeft:
      WordLeft();
      break;
    case EditAction::kWordRight:
      WordRight();
      break;
    case EditAction::kDeleteToEnd:
      Erase(cursor_, line_.size() - cursor_, effect);
      break;
    case EditAction::kErase:
      Erase(0, line_.size(), effect);
      cursor_ = 0;
      break;
    default:  // Ctrl-Enter
      break;
  }
  insert_ = false;
}

}  // namespace conio
