#include "conio/windows/console_key_bytes.h"

#include <optional>

#include "conio/windows/code_page_text.h"

namespace conio::host {
namespace {

// The console's virtual-key codes and control-key bits (they are fixed by
// the console's input records).
enum VirtualKey : std::uint16_t {
  kVkCancel = 0x03,
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkClear = 0x0C,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkSnapshot = 0x2C,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,
  kVk2 = 0x32,
  kVk9 = 0x39,
  kVkA = 0x41,
  kVkZ = 0x5A,
  kVkLeftWin = 0x5B,
  kVkRightWin = 0x5C,
  kVkF1 = 0x70,
  kVkF12 = 0x7B,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkLeftShift = 0xA0,
  kVkRightMenu = 0xA5,
};
constexpr std::uint32_t RIGHT_ALT = 0x01;
constexpr std::uint32_t LEFT_ALT = 0x02;
constexpr std::uint32_t RIGHT_CTRL = 0x04;
constexpr std::uint32_t LEFT_CTRL = 0x08;
constexpr std::uint32_t SHIFT = 0x10;

constexpr char ESC = '\x1b';
constexpr char BELL = '\x07';
// Esc goes on as Ctrl-U, which erases the line alike: a lone ESC waits for
// the next byte, and a key typed right after it would join it as Alt with
// that key.
constexpr char ERASE_LINE = '\x15';
// A complete sequence that names no key: the decoder reads it as a key that
// does nothing, as it reads a terminal's unknown key.
constexpr std::string_view NO_KEY = "\x1b[0~";

// What an xterm sends for a named key: ESC [ and a final letter, ESC [ and
// a number and ~, or (F1 to F4 alone) ESC O and a letter.
struct NamedKeyBytes {
  std::uint16_t virtual_key;
  std::uint8_t number;  // 0 for the lettered form
  char final_byte;      // the letter of the lettered form
  bool ss3 = false;     // ESC O when no modifier is held
};
constexpr NamedKeyBytes NAMED_KEYS[] = {
    {kVkUp, 0, 'A'},           {kVkDown, 0, 'B'},         {kVkRight, 0, 'C'},
    {kVkLeft, 0, 'D'},         {kVkHome, 0, 'H'},         {kVkEnd, 0, 'F'},
    {kVkClear, 0, 'E'},        {kVkInsert, 2, '~'},       {kVkDelete, 3, '~'},
    {kVkPrior, 5, '~'},        {kVkNext, 6, '~'},         {kVkF1, 0, 'P', true},
    {kVkF1 + 1, 0, 'Q', true}, {kVkF1 + 2, 0, 'R', true}, {kVkF1 + 3, 0, 'S', true},
    {kVkF1 + 4, 15, '~'},      {kVkF1 + 5, 17, '~'},      {kVkF1 + 6, 18, '~'},
    {kVkF1 + 7, 19, '~'},      {kVkF1 + 8, 20, '~'},      {kVkF1 + 9, 21, '~'},
    {kVkF1 + 10, 23, '~'},     {kVkF12, 24, '~'},
};

struct Held {
  bool shift;
  bool ctrl;
  bool alt;
};

bool IsModifierAlone(std::uint16_t key) {
  return key == kVkShift || key == kVkControl || key == kVkMenu || key == kVkCapital ||
         key == kVkNumLock || key == kVkScroll || key == kVkLeftWin || key == kVkRightWin ||
         key == kVkPause || (key >= kVkLeftShift && key <= kVkRightMenu);
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4.
int ModifierParameter(Held held) {
  return 1 + (held.shift ? 1 : 0) + (held.alt ? 2 : 0) + (held.ctrl ? 4 : 0);
}

std::optional<std::string> NamedBytes(std::uint16_t virtual_key, int modifiers) {
  for (const NamedKeyBytes& named : NAMED_KEYS) {
    if (named.virtual_key != virtual_key) continue;
    const std::string with = modifiers > 1 ? ";" + std::to_string(modifiers) : "";
    if (named.number != 0) return std::string{ESC, '['} + std::to_string(named.number) + with + '~';
    if (modifiers > 1) return std::string{ESC, '[', '1'} + with + named.final_byte;
    return std::string{ESC, named.ss3 ? 'O' : '['} + named.final_byte;
  }
  return std::nullopt;
}

// Enter, Backspace, Tab and Esc, whatever character the console gives with
// them (some leave it 0). Shift changes none but Tab; with Ctrl or Alt a key
// gives no character, and such a key does nothing, apart from Ctrl-Enter
// (a line feed) and Ctrl-Backspace (127, which reads as Backspace as a
// terminal's 127 does).
std::optional<std::string> EditingKeyBytes(std::uint16_t virtual_key, Held held) {
  switch (virtual_key) {
    case kVkReturn:
      if (held.alt) return std::string(NO_KEY);
      return std::string(1, held.ctrl ? '\n' : '\r');
    case kVkBack:
      if (held.alt) return std::string(NO_KEY);
      return std::string(1, held.ctrl ? '\x7f' : '\b');
    case kVkTab:
      if (held.ctrl || held.alt) return std::string(NO_KEY);
      return held.shift ? std::string{ESC, '[', 'Z'} : std::string(1, '\t');
    case kVkEscape:
      if (held.ctrl || held.alt) return std::string(NO_KEY);
      return std::string(1, ERASE_LINE);
    default:
      return std::nullopt;
  }
}

// The character of a letter or digit key that came without one: Ctrl with
// a letter is its control code, Alt with a letter or a digit is that
// character.
char16_t CharacterOfKey(std::uint16_t virtual_key, Held held) {
  const bool letter = virtual_key >= kVkA && virtual_key <= kVkZ;
  const bool digit = virtual_key >= kVk0 && virtual_key <= kVk9;
  if (letter && held.ctrl && !held.alt) return static_cast<char16_t>(virtual_key - kVkA + 1);
  if (!held.alt || held.ctrl) return 0;
  if (letter) return static_cast<char16_t>(held.shift ? virtual_key : virtual_key + 32);
  if (digit) return virtual_key;
  return 0;
}

std::string CharacterBytes(char16_t character, Held held) {
  const auto code = CodeOf(character);
  if (!code) return std::string(NO_KEY);
  // AltGr (right Alt with Ctrl) types the character it shows; Alt alone
  // comes before the character as ESC.
  const bool alt_gr = held.ctrl && held.alt;
  std::string bytes = held.alt && !alt_gr ? std::string{ESC} : "";
  bytes += *code == ESC ? ERASE_LINE : static_cast<char>(*code);
  return bytes;
}

}  // namespace

std::string TerminalBytesOf(const ConsoleKey& key) {
  if (IsModifierAlone(key.virtual_key) || key.virtual_key == kVkCancel) return "";
  const Held held{(key.control_state & SHIFT) != 0,
                  (key.control_state & (LEFT_CTRL | RIGHT_CTRL)) != 0,
                  (key.control_state & (LEFT_ALT | RIGHT_ALT)) != 0};
  if (const auto named = NamedBytes(key.virtual_key, ModifierParameter(held))) return *named;
  if (const auto editing = EditingKeyBytes(key.virtual_key, held)) return *editing;
  // No terminal sends Ctrl-PrtSc; the bell byte beeps the same way.
  if (key.virtual_key == kVkSnapshot && held.ctrl) return std::string{BELL};
  const char16_t character =
      key.character != 0 ? key.character : CharacterOfKey(key.virtual_key, held);
  if (character == 0) {
    if (key.virtual_key == kVk2 && held.ctrl) return std::string(1, '\0');  // Ctrl-2
    return std::string(NO_KEY);
  }
  return CharacterBytes(character, held);
}

}  // namespace conio::host
