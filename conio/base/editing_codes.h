#pragma once
// The control codes that edit the line when they arrive as characters, from
// the keyboard or from redirected input, and what each of them does. The
// line editor reads a code's meaning here, and so do the hosts and the tests
// that look for the break among typed keys, so that a code's meaning is
// changed in this one table.

#include <array>
#include <cstdint>

namespace conio {

// What a key does to the line being edited.
enum class EditAction : std::uint8_t {
  kType,  // the key is a character to be typed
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
  kInsertOff,  // Ctrl-Enter: insert mode off, nothing else
  kToggleKeyLine,
  kBreak,
  kBeep,
  kNothing,
  kSkip,  // passed over before the editor sees it: no group is placed
};

struct EditingCode {
  unsigned char code;
  EditAction from_keyboard;
  EditAction from_redirected;
};

// Every control code not listed here, and every code from 32 up, is typed.
inline constexpr std::array<EditingCode, 21> EDITING_CODES = {{
    // Ctrl-2 beeps; a NUL byte of redirected input is typed as NUL_TYPED_AS.
    {0, EditAction::kBeep, EditAction::kType},
    {2, EditAction::kWordLeft, EditAction::kWordLeft},             // Ctrl-B
    {3, EditAction::kBreak, EditAction::kBreak},                   // Ctrl-C, Ctrl-Break
    {5, EditAction::kDeleteToEnd, EditAction::kDeleteToEnd},       // Ctrl-E
    {6, EditAction::kWordRight, EditAction::kWordRight},           // Ctrl-F
    {7, EditAction::kBeep, EditAction::kBeep},                     // Ctrl-G
    {8, EditAction::kBackspace, EditAction::kBackspace},           // Ctrl-H
    {9, EditAction::kTab, EditAction::kTab},                       // Ctrl-I
    {10, EditAction::kInsertOff, EditAction::kSkip},               // Ctrl-J, Ctrl-Enter
    {11, EditAction::kHome, EditAction::kHome},                    // Ctrl-K
    {12, EditAction::kBeep, EditAction::kBeep},                    // Ctrl-L
    {13, EditAction::kEnter, EditAction::kEnter},                  // Ctrl-M
    {14, EditAction::kEnd, EditAction::kEnd},                      // Ctrl-N
    {18, EditAction::kInsert, EditAction::kInsert},                // Ctrl-R
    {20, EditAction::kToggleKeyLine, EditAction::kToggleKeyLine},  // Ctrl-T
    {21, EditAction::kErase, EditAction::kErase},                  // Ctrl-U
    {27, EditAction::kErase, EditAction::kErase},                  // Esc
    {28, EditAction::kRight, EditAction::kRight},                  // Ctrl-backslash
    {29, EditAction::kLeft, EditAction::kLeft},                    // Ctrl-]
    {30, EditAction::kBeep, EditAction::kBeep},
    {31, EditAction::kBeep, EditAction::kBeep},
}};

// The character a NUL byte of redirected input is typed as.
inline constexpr unsigned char NUL_TYPED_AS = 254;

// The table by code, built when the program is compiled, so that a key's
// action is one lookup: for each of the 32 control codes, its action from
// the keyboard [0] and from redirected input [1]. A code of the table from
// 32 up would fail the build at the at().
inline constexpr auto ACTIONS_OF_CONTROL_CODES = [] {
  std::array<std::array<EditAction, 2>, 32> actions{};
  for (auto& both : actions)
    both = {EditAction::kType, EditAction::kType};
  for (const EditingCode& entry : EDITING_CODES)
    actions.at(entry.code) = {entry.from_keyboard, entry.from_redirected};
  return actions;
}();

// What the code does when it arrives from the keyboard or, when redirected,
// from redirected standard input.
constexpr EditAction ActionOfCode(unsigned char code, bool redirected) {
  if (code >= ACTIONS_OF_CONTROL_CODES.size()) return EditAction::kType;
  return ACTIONS_OF_CONTROL_CODES[code][redirected ? 1 : 0];
}

// The first code that acts from the keyboard as `action` does.
constexpr unsigned char CodeOf(EditAction action) {
  for (const EditingCode& entry : EDITING_CODES) {
    if (entry.from_keyboard == action) return entry.code;
  }
  return 0;
}

// The byte that a break key is, among typed keys or in redirected input.
inline constexpr unsigned char BREAK_CODE = CodeOf(EditAction::kBreak);

}  // namespace conio
