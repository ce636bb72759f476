#include "conio/windows/console_key_bytes.h"

#include <optional>

#include "conio/windows/code_page_text.h"

namespace conio::host {
namespace {

// The console's virtual-key codes and control-key bits (they are fixed by
// the console's input records).
enum VirtualKey : std::uint16_t {
  kVkCancel = 0x03,
  kVkTab = 0x09,
  kVkClear = 0x0C,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,
  kVkPause = 0x13,
  kVkCapital = 0x14,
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
  kVk2 = 0x32,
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

bool IsModifierAlone(std::uint16_t key) {
  return key == kVkShift || key == kVkControl || key == kVkMenu || key == kVkCapital ||
         key == kVkNumLock || key == kVkScroll || key == kVkLeftWin || key == kVkRightWin ||
         key == kVkPause || (key >= kVkLeftShift && key <= kVkRightMenu);
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4.
int ModifierParameter(bool shift, bool alt, bool ctrl) {
  return 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);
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

}  // namespace

std::string TerminalBytesOf(const ConsoleKey& key) {
  if (IsModifierAlone(key.virtual_key) || key.virtual_key == kVkCancel) return "";
  const bool shift = (key.control_state & SHIFT) != 0;
  const bool ctrl = (key.control_state & (LEFT_CTRL | RIGHT_CTRL)) != 0;
  const bool alt = (key.control_state & (LEFT_ALT | RIGHT_ALT)) != 0;
  if (const auto named = NamedBytes(key.virtual_key, ModifierParameter(shift, alt, ctrl)))
    return *named;
  if (key.virtual_key == kVkTab && shift) return std::string{ESC, '[', 'Z'};
  // No terminal sends Ctrl-PrtSc; the bell byte beeps the same way.
  if (key.virtual_key == kVkSnapshot && ctrl) return std::string{BELL};
  if (key.character == 0) {
    if (key.virtual_key == kVk2 && ctrl) return std::string(1, '\0');  // Ctrl-2
    return std::string(NO_KEY);
  }
  const auto code = CodeOf(key.character);
  if (!code) return std::string(NO_KEY);
  // AltGr (right Alt with Ctrl) types the character it shows; Alt alone
  // comes before the character as ESC.
  const bool alt_gr = ctrl && alt;
  std::string bytes = alt && !alt_gr ? std::string{ESC} : "";
  bytes += static_cast<char>(*code);
  return bytes;
}

}  // namespace conio::host
