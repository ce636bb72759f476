#include "conio/console/keys.h"

#include "conio/base/code_page_utf8.h"

namespace conio {
namespace {

constexpr unsigned char BELL = 0x07;
constexpr unsigned char TAB = 0x09;
constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BACKSPACE = 0x08;
constexpr unsigned char DELETE = 0x7F;
constexpr int PARAMETER_CAP = 9999;
constexpr Key IGNORED = Named(NamedKey::kIgnored);
// A mouse report in the oldest form: ESC [ M and three bytes of any value.
constexpr int MOUSE_REPORT_BYTES = 3;

bool IsParameter(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
// After ESC: OSC, DCS, SOS, PM and APC, strings that a terminal sends as
// answers (a colour, a clipboard) and that end at BEL or ST (ESC \).
bool IsStringIntroducer(unsigned char byte) {
  return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

// The modifier parameter of xterm and tmux: 1 + (Shift 1 | Alt 2 | Ctrl 4 |
// Meta 8); Meta counts as Alt.
std::uint8_t ModifierParameter(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  std::uint8_t modifiers = 0;
  if (bits & 1) modifiers |= KEY_SHIFT;
  if (bits & (2 | 8)) modifiers |= KEY_ALT;
  if (bits & 4) modifiers |= KEY_CTRL;
  return modifiers;
}

// ESC [ n ~ (VT220, the Linux console, tmux; 7 and 8 from rxvt). The Linux
// console and rxvt send Shift with F3 to F10 as keys numbered on from F12
// (their Shift-F1 and Shift-F2 are F11 and F12 themselves).
struct NumberedKeyEntry {
  int number;
  NamedKey name;
  std::uint8_t modifiers;
};
constexpr NumberedKeyEntry NUMBERED_KEYS[] = {
    {1, NamedKey::kHome, 0},         {2, NamedKey::kInsert, 0},      {3, NamedKey::kDelete, 0},
    {4, NamedKey::kEnd, 0},          {5, NamedKey::kPageUp, 0},      {6, NamedKey::kPageDown, 0},
    {7, NamedKey::kHome, 0},         {8, NamedKey::kEnd, 0},         {11, NamedKey::kF1, 0},
    {12, NamedKey::kF2, 0},          {13, NamedKey::kF3, 0},         {14, NamedKey::kF4, 0},
    {15, NamedKey::kF5, 0},          {17, NamedKey::kF6, 0},         {18, NamedKey::kF7, 0},
    {19, NamedKey::kF8, 0},          {20, NamedKey::kF9, 0},         {21, NamedKey::kF10, 0},
    {23, NamedKey::kF11, 0},         {24, NamedKey::kF12, 0},        {25, NamedKey::kF3, KEY_SHIFT},
    {26, NamedKey::kF4, KEY_SHIFT},  {28, NamedKey::kF5, KEY_SHIFT}, {29, NamedKey::kF6, KEY_SHIFT},
    {31, NamedKey::kF7, KEY_SHIFT},  {32, NamedKey::kF8, KEY_SHIFT}, {33, NamedKey::kF9, KEY_SHIFT},
    {34, NamedKey::kF10, KEY_SHIFT},
};

std::optional<Key> NumberedKey(int number, std::uint8_t modifiers) {
  for (const NumberedKeyEntry& entry : NUMBERED_KEYS) {
    if (entry.number == number) return Named(entry.name, entry.modifiers | modifiers);
  }
  return std::nullopt;
}

// st, outside keypad transmit mode, sends some editing keys as the
// sequences that do their work on its own screen: Delete as delete a
// character, Insert as insert mode on, Ctrl-End as erase below, and so on.
// A parameter of 0 stands for none.
struct EditingSequenceEntry {
  int parameter;
  unsigned char final_byte;
  Key key;
};
constexpr EditingSequenceEntry EDITING_SEQUENCES[] = {
    {0, 'P', Named(NamedKey::kDelete)},           {4, 'h', Named(NamedKey::kInsert)},
    {0, 'J', Named(NamedKey::kEnd, KEY_CTRL)},    {0, 'K', Named(NamedKey::kEnd, KEY_SHIFT)},
    {2, 'J', Named(NamedKey::kHome, KEY_SHIFT)},  {2, 'K', Named(NamedKey::kDelete, KEY_SHIFT)},
    {0, 'L', Named(NamedKey::kInsert, KEY_CTRL)}, {4, 'l', Named(NamedKey::kInsert, KEY_SHIFT)},
};
// ESC [ M alone, with no mouse report's bytes after it, is st's Ctrl-Delete.
constexpr Key MOUSE_INTRODUCER_ALONE = Named(NamedKey::kDelete, KEY_CTRL);

// ESC [ letter and ESC O letter.
NamedKey LetteredKey(unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
      return NamedKey::kUp;
    case 'B':
      return NamedKey::kDown;
    case 'C':
      return NamedKey::kRight;
    case 'D':
      return NamedKey::kLeft;
    case 'H':
      return NamedKey::kHome;
    case 'F':
      return NamedKey::kEnd;
    case 'E':
    case 'G':  // the Linux console
      return NamedKey::kKeypadCenter;
    case 'P':
      return NamedKey::kF1;
    case 'Q':
      return NamedKey::kF2;
    case 'R':
      return NamedKey::kF3;
    case 'S':
      return NamedKey::kF4;
    case 'Z':
      return NamedKey::kBackTab;
    default:
      return NamedKey::kNone;
  }
}

// The keypad in application mode: ESC O then a letter for a character.
std::optional<unsigned char> KeypadCharacter(unsigned char final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y')
    return static_cast<unsigned char>('0' + final_byte - 'p');
  switch (final_byte) {
    case 'M':
      return '\r';
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    default:
      return std::nullopt;
  }
}

// rxvt sends an arrow with Ctrl (after ESC O) or Shift (after ESC [) as the
// lower-case letter of the plain arrow.
std::optional<NamedKey> RxvtArrow(unsigned char final_byte) {
  if (final_byte < 'a' || final_byte > 'd') return std::nullopt;
  return LetteredKey(static_cast<unsigned char>(final_byte - 'a' + 'A'));
}

std::optional<Key> NamedIfKnown(NamedKey name, std::uint8_t modifiers) {
  if (name == NamedKey::kNone) return std::nullopt;
  return Named(name, modifiers);
}

// UTF-8: the length of the character that this byte begins; 0 for a byte
// that begins none (ASCII, a byte that only continues one, and the bytes
// that no character uses: C0, C1, F5 to FF).
int CharacterLength(unsigned char first) {
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

// Whether the byte may follow at this index of a character that begins
// with first. The second byte's narrower ranges leave out the overlong
// forms, the surrogates and the code points past U+10FFFF.
bool ContinuesCharacter(unsigned char first, int index, unsigned char byte) {
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (index == 1 && first == 0xE0) low = 0xA0;
  if (index == 1 && first == 0xED) high = 0x9F;
  if (index == 1 && first == 0xF0) low = 0x90;
  if (index == 1 && first == 0xF4) high = 0x8F;
  return byte >= low && byte <= high;
}

char32_t CodePoint(const unsigned char* bytes, int length) {
  char32_t point = bytes[0] & (0x7F >> length);
  for (int i = 1; i < length; ++i)
    point = (point << 6) | (bytes[i] & 0x3F);
  return point;
}

}  // namespace

std::optional<Key> KeyDecoder::Feed(unsigned char byte) {
  switch (state_) {
    case State::kGround:
      return Ground(byte);
    case State::kEscape:
      return AfterEscape(byte);
    case State::kEscapeEscape:
      return AfterEscapeEscape(byte);
    case State::kLinuxFunction:
      Reset();
      if (byte >= 'A' && byte <= 'E') {
        return Named(static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + byte - 'A'));
      }
      return IGNORED;
    case State::kMouse:
      if (--mouse_bytes_left_ > 0) return std::nullopt;
      Reset();
      return IGNORED;
    case State::kCsi:
    case State::kSs3:
      return InSequence(byte);
    case State::kString:
    case State::kStringEscape:
      return InString(byte);
    case State::kCharacter:
      return InCharacter(byte);
  }
  return std::nullopt;
}

Key KeyDecoder::Expire() {
  if (state_ == State::kCharacter) return BreakCharacter(std::nullopt);
  if (state_ == State::kEscapeEscape) return EscapeKeyGivingBack({ESC});
  const State state = state_;
  const bool started = sequence_started_;
  const bool alt = sequence_alt_;
  const unsigned char introducer = introducer_;
  const bool mouse_introducer_alone =
      state == State::kMouse && mouse_bytes_left_ == MOUSE_REPORT_BYTES;
  Reset();
  if (state == State::kEscape) return ByteKey(ESC);
  if (mouse_introducer_alone) return MOUSE_INTRODUCER_ALONE;
  // ESC and one byte with nothing after them in time were typed as Alt with
  // that byte; an ESC before them was the Esc key.
  if (!started && (state == State::kCsi || state == State::kSs3)) {
    const unsigned char byte = state == State::kCsi ? '[' : 'O';
    return alt ? EscapeKeyGivingBack({ESC, byte}) : ByteKey(byte, KEY_ALT);
  }
  if (!started && state == State::kString) return ByteKey(introducer, KEY_ALT);
  return IGNORED;
}

std::optional<Key> KeyDecoder::Ground(unsigned char byte) {
  if (byte == ESC) {
    state_ = State::kEscape;
    return std::nullopt;
  }
  if (byte == BACKSPACE || byte == DELETE) return Named(NamedKey::kBackspace);
  if (utf8_ && CharacterLength(byte) > 0) return BeginCharacter(byte, 0);
  return ByteKey(byte);
}

std::optional<Key> KeyDecoder::AfterEscape(unsigned char byte) {
  if (byte == '[' || byte == 'O') {
    Reset();
    state_ = byte == '[' ? State::kCsi : State::kSs3;
    return std::nullopt;
  }
  if (IsStringIntroducer(byte)) {
    Reset();
    state_ = State::kString;
    introducer_ = byte;
    return std::nullopt;
  }
  if (byte == ESC) {
    state_ = State::kEscapeEscape;
    return std::nullopt;
  }
  Reset();
  // The Linux console's Shift-Tab.
  if (byte == TAB) return Named(NamedKey::kBackTab);
  if (utf8_ && CharacterLength(byte) > 0) return BeginCharacter(byte, KEY_ALT);
  if (byte == BACKSPACE || byte == DELETE) return Named(NamedKey::kBackspace, KEY_ALT);
  return ByteKey(byte, KEY_ALT);
}

// rxvt sends a named key with Alt as ESC and the key's sequence. Anything
// else after ESC ESC makes the first ESC the Esc key.
std::optional<Key> KeyDecoder::AfterEscapeEscape(unsigned char byte) {
  if (byte == '[' || byte == 'O') {
    AfterEscape(byte);
    sequence_alt_ = true;
    return std::nullopt;
  }
  if (byte == ESC) return ByteKey(ESC);  // the first of three ESCs stood alone
  return EscapeKeyGivingBack({ESC, byte});
}

Key KeyDecoder::EscapeKeyGivingBack(std::initializer_list<unsigned char> bytes) {
  Reset();
  given_back_count_ = 0;
  given_back_next_ = 0;
  for (const unsigned char byte : bytes)
    given_back_[given_back_count_++] = byte;
  return ByteKey(ESC);
}

std::optional<Key> KeyDecoder::InSequence(unsigned char byte) {
  const bool first = !sequence_started_;
  sequence_started_ = true;
  if (first && state_ == State::kCsi && byte == '[') {
    state_ = State::kLinuxFunction;
    return std::nullopt;
  }
  if (IsParameter(byte)) {
    if (byte >= '0' && byte <= '9') {
      if (parameter_count_ == 0) parameter_count_ = 1;
      if (parameter_count_ <= MAX_PARAMETERS) {
        int& value = parameters_[parameter_count_ - 1];
        value = value >= PARAMETER_CAP ? PARAMETER_CAP : value * 10 + (byte - '0');
      }
    } else if (byte == ';') {
      if (parameter_count_ == 0) parameter_count_ = 1;
      if (parameter_count_ <= MAX_PARAMETERS) ++parameter_count_;
    } else {
      private_marker_ = true;
    }
    return std::nullopt;
  }
  // rxvt ends Shift with a numbered key by '$', which the grammar reads as
  // an intermediate byte; no key sequence has one there.
  const bool rxvt_shift = byte == '$' && state_ == State::kCsi && parameter_count_ > 0;
  if (IsIntermediate(byte) && !rxvt_shift) {
    intermediate_ = true;
    return std::nullopt;
  }
  if (byte == 'M' && state_ == State::kCsi && parameter_count_ == 0 && !private_marker_ &&
      !intermediate_) {
    state_ = State::kMouse;
    mouse_bytes_left_ = MOUSE_REPORT_BYTES;
    return std::nullopt;
  }
  if (IsFinal(byte) || rxvt_shift) {
    Key key = Finish(byte).value_or(IGNORED);
    if (sequence_alt_ && key != IGNORED) key.modifiers |= KEY_ALT;
    Reset();
    return key;
  }
  // A control byte or one above 0x7E breaks the sequence off; the sequence
  // is dropped and the byte is taken on its own.
  Reset();
  return Ground(byte);
}

std::optional<Key> KeyDecoder::Finish(unsigned char final_byte) {
  if (private_marker_ || intermediate_) return std::nullopt;
  const std::uint8_t modifiers = ModifierParameter(parameters_[1]);
  if (state_ == State::kSs3) {
    if (const auto character = KeypadCharacter(final_byte)) return ByteKey(*character);
    if (const auto arrow = RxvtArrow(final_byte)) return Named(*arrow, KEY_CTRL);
    return NamedIfKnown(LetteredKey(final_byte),
                        ModifierParameter(parameters_[parameter_count_ > 1 ? 1 : 0]));
  }
  const int parameter = parameter_count_ == 1 ? parameters_[0] : 0;
  if (parameter_count_ <= 1) {
    for (const EditingSequenceEntry& entry : EDITING_SEQUENCES) {
      if (entry.final_byte == final_byte && entry.parameter == parameter) return entry.key;
    }
  }
  switch (final_byte) {
    case '~':
      return NumberedKey(parameters_[0], modifiers);
    case '^':  // rxvt: Ctrl, Shift, both
      return NumberedKey(parameters_[0], KEY_CTRL);
    case '$':
      return NumberedKey(parameters_[0], KEY_SHIFT);
    case '@':
      return NumberedKey(parameters_[0], KEY_CTRL | KEY_SHIFT);
    default:
      break;
  }
  if (const auto arrow = RxvtArrow(final_byte)) return Named(*arrow, KEY_SHIFT);
  // A modified F3 is CSI 1 ; m R; with another first number it is the
  // terminal's answer to a cursor query that came too late.
  if (final_byte == 'R' && parameters_[0] > 1) return std::nullopt;
  return NamedIfKnown(LetteredKey(final_byte), modifiers);
}

// The string's bytes are dropped as they come, so a long one costs nothing.
// An ESC that is not the start of ST ends the string and begins a sequence
// of its own.
std::optional<Key> KeyDecoder::InString(unsigned char byte) {
  sequence_started_ = true;
  if (state_ == State::kStringEscape) {
    Reset();
    if (byte == '\\') return IGNORED;
    state_ = State::kEscape;
    return AfterEscape(byte);
  }
  if (byte == ESC) {
    state_ = State::kStringEscape;
    return std::nullopt;
  }
  if (byte != BELL) return std::nullopt;
  Reset();
  return IGNORED;
}

std::optional<Key> KeyDecoder::BeginCharacter(unsigned char byte, std::uint8_t modifiers) {
  state_ = State::kCharacter;
  character_[0] = byte;
  character_bytes_ = 1;
  character_length_ = CharacterLength(byte);
  character_modifiers_ = modifiers;
  return std::nullopt;
}

std::optional<Key> KeyDecoder::InCharacter(unsigned char byte) {
  if (!ContinuesCharacter(character_[0], character_bytes_, byte)) return BreakCharacter(byte);
  character_[character_bytes_++] = byte;
  if (character_bytes_ < character_length_) return std::nullopt;
  const std::optional<unsigned char> code =
      CodeOfCharacter(CodePoint(character_, character_length_));
  const std::uint8_t modifiers = character_modifiers_;
  Reset();
  if (!code) return Named(NamedKey::kUnmappedCharacter, modifiers);
  return ByteKey(*code, modifiers);
}

// The bytes given back are the held ones after the first, which only
// continue a character and so are keys of their own, and the breaker, the
// one byte that may begin something again. So the bytes given back before
// are all taken by the time a character breaks once more.
Key KeyDecoder::BreakCharacter(std::optional<unsigned char> breaker) {
  const Key first = ByteKey(character_[0], character_modifiers_);
  given_back_count_ = 0;
  given_back_next_ = 0;
  for (int i = 1; i < character_bytes_; ++i)
    given_back_[given_back_count_++] = character_[i];
  if (breaker) given_back_[given_back_count_++] = *breaker;
  Reset();
  return first;
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  sequence_started_ = false;
  sequence_alt_ = false;
  introducer_ = 0;
  mouse_bytes_left_ = 0;
  parameters_[0] = parameters_[1] = 0;
  parameter_count_ = 0;
  private_marker_ = false;
  intermediate_ = false;
  character_bytes_ = 0;
  character_length_ = 0;
  character_modifiers_ = 0;
}

}  // namespace conio
