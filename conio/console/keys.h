#pragma once
// Terminal bytes to keys. A terminal sends a named key (an arrow, Home, a
// function key, with Shift, Ctrl or Alt) as an escape sequence; the decoder
// is fed one byte at a time and knows nothing of time: the reader calls
// Expire when no byte follows a pending ESC in time. A sequence that names
// no key (an unknown key, a mouse or focus report, a paste marker, a string
// such as an OSC answer) is consumed whole and comes out as kIgnored, so a
// reader waiting for a key sees it end like any other key.

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace conio {

enum class NamedKey : std::uint8_t {
  kNone,  // the key is the byte itself
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kInsert,
  kDelete,
  kPageUp,
  kPageDown,
  kBackTab,            // Shift-Tab
  kBackspace,          // the terminal's Backspace, whether it sends 8 or 127
  kKeypadCenter,       // keypad 5 without Num Lock
  kIgnored,            // a whole sequence that names no key: it does nothing
  kUnmappedCharacter,  // a character typed in UTF-8 that code page 437 lacks
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

inline constexpr std::uint8_t KEY_SHIFT = 1;
inline constexpr std::uint8_t KEY_ALT = 2;
inline constexpr std::uint8_t KEY_CTRL = 4;

struct Key {
  NamedKey name = NamedKey::kNone;
  unsigned char byte = 0;      // the character or control code when name is kNone
  std::uint8_t modifiers = 0;  // KEY_SHIFT | KEY_ALT | KEY_CTRL

  friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key ByteKey(unsigned char byte, std::uint8_t modifiers = 0) {
  return {NamedKey::kNone, byte, modifiers};
}
constexpr Key Named(NamedKey name, std::uint8_t modifiers = 0) {
  return {name, 0, modifiers};
}

class KeyDecoder {
 public:
  // utf8: the terminal sends a character beyond ASCII as its UTF-8 bytes,
  // and the key is the code page 437 character it names. Bytes that are not
  // UTF-8 are keys of their own, one by one.
  explicit KeyDecoder(bool utf8 = false) : utf8_(utf8) {}

  // The key that this byte completes, if any.
  std::optional<Key> Feed(unsigned char byte);
  // Bytes are held that more bytes may complete.
  bool Pending() const { return state_ != State::kGround; }
  // No byte came in time: a lone ESC is the Esc key (two are two), ESC with
  // [, O or a string's introducer alone is Alt with that character, ESC [ M
  // alone is st's Ctrl-Delete, the first byte of an unfinished character is
  // a key of its own, and any other unfinished sequence is dropped as
  // kIgnored.
  Key Expire();
  // Bytes that turned out to begin no key of their own with the bytes held
  // before them (part of a broken character, or ESC after an Esc key) are
  // given back, to be fed again one by one before any byte read after them.
  bool HasGivenBack() const { return given_back_next_ < given_back_count_; }
  std::optional<Key> FeedGivenBack() { return Feed(given_back_[given_back_next_++]); }

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,
    kEscapeEscape,  // ESC ESC: the Esc key, or Alt with a sequence's key
    kCsi,
    kSs3,
    kLinuxFunction,  // ESC [ [ and one letter
    kMouse,          // the three bytes after ESC [ M
    kString,         // OSC, DCS, SOS, PM or APC, up to BEL or ST
    kStringEscape,   // an ESC inside a string: ST when a backslash follows
    kCharacter,      // the first bytes of a character in UTF-8
  };

  std::optional<Key> Ground(unsigned char byte);
  std::optional<Key> AfterEscape(unsigned char byte);
  std::optional<Key> AfterEscapeEscape(unsigned char byte);
  std::optional<Key> InSequence(unsigned char byte);
  std::optional<Key> InString(unsigned char byte);
  std::optional<Key> Finish(unsigned char final_byte);
  std::optional<Key> BeginCharacter(unsigned char byte, std::uint8_t modifiers);
  std::optional<Key> InCharacter(unsigned char byte);
  // The character's first byte as a key; the bytes after it are given back.
  Key BreakCharacter(std::optional<unsigned char> breaker);
  // The held ESC was the Esc key: what came after it is given back.
  Key EscapeKeyGivingBack(std::initializer_list<unsigned char> bytes);
  void Reset();

  // The longest parameter text kept; a longer sequence is still consumed.
  static constexpr int MAX_PARAMETERS = 2;

  State state_ = State::kGround;
  bool sequence_started_ = false;  // a byte has come after the introducer
  bool sequence_alt_ = false;      // an ESC came before the sequence's own
  unsigned char introducer_ = 0;   // the byte after ESC that began a string
  int mouse_bytes_left_ = 0;
  int parameters_[MAX_PARAMETERS] = {};
  int parameter_count_ = 0;      // parameters begun, up to MAX_PARAMETERS
  bool private_marker_ = false;  // a parameter byte such as ? < = >
  bool intermediate_ = false;    // bytes 0x20 to 0x2F seen

  // The longest character in UTF-8, and what is given back when one breaks:
  // its bytes after the first and the byte that broke it.
  static constexpr int MAX_CHARACTER_BYTES = 4;
  bool utf8_;
  unsigned char character_[MAX_CHARACTER_BYTES] = {};
  int character_bytes_ = 0;               // held so far
  int character_length_ = 0;              // the whole character's, from its first byte
  std::uint8_t character_modifiers_ = 0;  // Alt, when an ESC came first
  unsigned char given_back_[MAX_CHARACTER_BYTES] = {};
  int given_back_count_ = 0;
  int given_back_next_ = 0;
};

}  // namespace conio
