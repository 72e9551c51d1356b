#include "terminal/key_decoder.h"

namespace quelbix {
namespace {

constexpr std::uint8_t kEscByte = 0x1b;

// Modifier bits as xterm numbers them in its parameter (the parameter is
// one more than the bits).
constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;

unsigned ModifierBits(int param) { return param >= 2 ? static_cast<unsigned>(param - 1) : 0u; }

// An editing key with modifiers: Ctrl gives the Ctrl variant where the
// program has one; Shift alone changes nothing; anything else is a key the
// program has no use for.
Key EditingKey(KeyCode base, unsigned mods) {
  if (mods & kCtrl) {
    switch (base) {
      case KeyCode::kLeft: return Key::Of(KeyCode::kCtrlLeft);
      case KeyCode::kRight: return Key::Of(KeyCode::kCtrlRight);
      case KeyCode::kEnd: return Key::Of(KeyCode::kCtrlEnd);
      default: return Key::Of(KeyCode::kOther);
    }
  }
  if ((mods & ~kShift) != 0) return Key::Of(KeyCode::kOther);
  return Key::Of(base);
}

// The keys of the "CSI n ~" family (VT220, rxvt, the Linux console), by n.
std::optional<Key> NumberedKey(int n, unsigned mods) {
  switch (n) {
    case 1: case 7: return EditingKey(KeyCode::kHome, mods);
    case 2: return EditingKey(KeyCode::kInsert, mods);
    case 3: return EditingKey(KeyCode::kDelete, mods);
    case 4: case 8: return EditingKey(KeyCode::kEnd, mods);
    case 5: case 6: return Key::Of(KeyCode::kOther);  // Page Up, Page Down
    case 11: case 12: case 13: case 14: case 15: return Key::Function(n - 10);
    case 17: case 18: case 19: case 20: case 21: return Key::Function(n - 11);
    case 23: case 24: case 25: case 26: return Key::Function(n - 12);
    case 28: case 29: return Key::Function(n - 13);
    case 31: case 32: case 33: case 34: return Key::Function(n - 14);
    default: return std::nullopt;
  }
}

// The keys of the letter-final forms shared by CSI and SS3.
std::optional<Key> LetterKey(std::uint8_t final_byte, unsigned mods) {
  switch (final_byte) {
    case 'A': return EditingKey(KeyCode::kUp, mods);
    case 'B': return EditingKey(KeyCode::kDown, mods);
    case 'C': return EditingKey(KeyCode::kRight, mods);
    case 'D': return EditingKey(KeyCode::kLeft, mods);
    case 'H': return EditingKey(KeyCode::kHome, mods);
    case 'F': return EditingKey(KeyCode::kEnd, mods);
    case 'P': case 'Q': case 'R': case 'S': return Key::Function(final_byte - 'P' + 1);
    case 'E': case 'G': return Key::Of(KeyCode::kOther);  // the keypad's middle key
    default: return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::Feed(std::uint8_t byte, Clock::time_point now, std::vector<Key>& keys) {
  if (now - last_byte_ >= kEscDelay) {
    if (state_ != State::kGround) Expire(keys);
    after_cr_ = false;
  }
  last_byte_ = now;
  Step(byte, keys);
}

void KeyDecoder::Tick(Clock::time_point now, std::vector<Key>& keys) {
  if (state_ != State::kGround && now - last_byte_ >= kEscDelay) Expire(keys);
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return last_byte_ + kEscDelay;
}

void KeyDecoder::StartSequence(State state, bool alt) {
  state_ = state;
  alt_ = alt;
  param_len_ = 0;
  overlong_ = false;
  intermediate_ = false;
  raw_[0] = kEscByte;
  raw_[1] = state == State::kCsi ? '[' : 'O';
  raw_len_ = 2;
}

void KeyDecoder::Collect(std::uint8_t byte) {
  if (raw_len_ < static_cast<int>(raw_.size())) raw_[static_cast<std::size_t>(raw_len_++)] = byte;
  if (param_len_ < static_cast<int>(param_.size())) {
    param_[static_cast<std::size_t>(param_len_++)] = byte;
  } else {
    overlong_ = true;
  }
}

// Esc and a byte within the Esc delay that cannot go on a sequence: Esc,
// then that byte as it would be on its own. A quick Esc and a key typed
// right after it must both count, and Alt with a key comes out the same
// way (most terminals send it as Esc and the key).
void KeyDecoder::EscThen(std::uint8_t byte, std::vector<Key>& keys) {
  state_ = State::kGround;
  keys.push_back(Key::Of(KeyCode::kEsc));
  Ground(byte, keys);
}

// A sequence that stopped right after its introducer was most likely Esc
// typed just before "[" or "O" (or Alt with them): give all of it back.
void KeyDecoder::Expire(std::vector<Key>& keys) {
  State state = state_;
  state_ = State::kGround;
  bool bare = param_len_ == 0 && !overlong_ && !intermediate_;
  switch (state) {
    case State::kEscEsc:
      keys.push_back(Key::Of(KeyCode::kEsc));
      [[fallthrough]];
    case State::kEsc:
      keys.push_back(Key::Of(KeyCode::kEsc));
      break;
    case State::kCsi:
    case State::kSs3:
      if (bare) {
        if (alt_) keys.push_back(Key::Of(KeyCode::kEsc));
        keys.push_back(Key::Of(KeyCode::kEsc));
        keys.push_back(Key::Char(state == State::kCsi ? U'[' : U'O'));
      }
      break;
    default:
      break;  // a sequence cut short, or malformed UTF-8: dropped
  }
}

void KeyDecoder::Step(std::uint8_t byte, std::vector<Key>& keys) {
  switch (state_) {
    case State::kGround: return Ground(byte, keys);
    case State::kEsc: return AfterEsc(byte, false, keys);
    case State::kEscEsc: return AfterEsc(byte, true, keys);
    case State::kCsi: return InCsi(byte, keys);
    case State::kSs3: return InSs3(byte, keys);
    case State::kLinuxF: return InLinuxF(byte, keys);
    case State::kUtf8: return InUtf8(byte, keys);
    case State::kAnswer:
    case State::kAnswerEsc: return InAnswer(byte);
  }
}

// A report of a setting, up to its string terminator (Esc \\ or BEL); a
// control string cut short by the Esc delay is dropped with it.
void KeyDecoder::InAnswer(std::uint8_t byte) {
  if (state_ == State::kAnswerEsc) {
    state_ = byte == '\\' ? State::kGround : State::kAnswer;
  } else if (byte == kEscByte) {
    state_ = State::kAnswerEsc;
  } else if (byte == 0x07) {
    state_ = State::kGround;
  }
}

bool KeyDecoder::Described(std::uint8_t final_byte, std::vector<Key>& keys) {
  if (described_.empty() || raw_len_ >= static_cast<int>(raw_.size())) return false;
  raw_[static_cast<std::size_t>(raw_len_++)] = final_byte;
  const std::string_view raw(reinterpret_cast<const char*>(raw_.data()), static_cast<std::size_t>(raw_len_));
  for (const DescribedKey& d : described_) {
    if (d.sequence != raw) continue;
    // With Alt (an Esc before it) a function key is still that key; any
    // other key is one the program has no use for.
    keys.push_back(alt_ && d.key.code != KeyCode::kFunction ? Key::Of(KeyCode::kOther) : d.key);
    return true;
  }
  return false;
}

// After Esc, or after two: "[" and "O" start a sequence (with Alt after
// two), a third Esc makes the first a lone one, anything else is Esc (or
// two) and then that key.
void KeyDecoder::AfterEsc(std::uint8_t byte, bool second, std::vector<Key>& keys) {
  if (byte == '[') return StartSequence(State::kCsi, second);
  if (byte == 'O') return StartSequence(State::kSs3, second);
  if (byte == 'P' && answers_expected_ && !second) {
    state_ = State::kAnswer;
    return;
  }
  if (byte == kEscByte) {
    if (second) keys.push_back(Key::Of(KeyCode::kEsc));  // the first of three was a lone Esc
    state_ = State::kEscEsc;
    return;
  }
  if (second) keys.push_back(Key::Of(KeyCode::kEsc));
  EscThen(byte, keys);
}

void KeyDecoder::InCsi(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte == '[' && param_len_ == 0 && !intermediate_ && !overlong_) {
    state_ = State::kLinuxF;
    raw_[static_cast<std::size_t>(raw_len_++)] = byte;
  } else if (byte >= 0x30 && byte <= 0x3f) {
    if (intermediate_) overlong_ = true;  // parameters after intermediates: malformed
    Collect(byte);
  } else if (byte == '$' && OneNumber()) {
    FinishCsi(byte, keys);  // rxvt's Shift form: "CSI 7$"
  } else if (byte >= 0x20 && byte <= 0x2f) {
    intermediate_ = true;
    if (raw_len_ < static_cast<int>(raw_.size())) raw_[static_cast<std::size_t>(raw_len_++)] = byte;
  } else if (byte >= 0x40 && byte <= 0x7e) {
    FinishCsi(byte, keys);
  } else {
    Interrupted(byte, keys);
  }
}

void KeyDecoder::InSs3(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte >= 0x30 && byte <= 0x3f) {
    Collect(byte);  // the older "ESC O 5 P" form of a modified key
  } else if (byte >= 0x40 && byte <= 0x7e) {
    FinishSs3(byte, keys);
  } else {
    Interrupted(byte, keys);
  }
}

// The Linux console's F1 to F5: "CSI [ A" to "CSI [ E".
void KeyDecoder::InLinuxF(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte >= 0x40 && byte <= 0x7e) {
    state_ = State::kGround;
    if (Described(byte, keys)) return;
    if (byte >= 'A' && byte <= 'E') keys.push_back(Key::Function(byte - 'A' + 1));
  } else {
    Interrupted(byte, keys);
  }
}

void KeyDecoder::InUtf8(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte >= 0x80 && byte <= 0xbf) {
    code_point_ = (code_point_ << 6) | (byte & 0x3fu);
    if (++utf8_len_ == utf8_need_) FinishUtf8(keys);
  } else {
    state_ = State::kGround;
    Ground(byte, keys);
  }
}

// A control byte or Esc inside a sequence ends it and counts as itself.
void KeyDecoder::Interrupted(std::uint8_t byte, std::vector<Key>& keys) {
  Expire(keys);
  Ground(byte, keys);
}

void KeyDecoder::Ground(std::uint8_t byte, std::vector<Key>& keys) {
  bool after_cr = after_cr_;
  after_cr_ = false;
  if (byte >= 0x20 && byte < 0x7f) {
    keys.push_back(Key::Char(byte));
    return;
  }
  switch (byte) {
    case '\r':
      after_cr_ = true;
      keys.push_back(Key::Of(KeyCode::kEnter));
      return;
    case '\n':
      if (!after_cr) keys.push_back(Key::Of(KeyCode::kEnter));
      return;
    case 0x7f:
    case 0x08: keys.push_back(Key::Of(KeyCode::kBackspace)); return;
    case '\t': keys.push_back(Key::Of(KeyCode::kTab)); return;
    case 0x14: keys.push_back(Key::Of(KeyCode::kCtrlT)); return;
    case 0x03: keys.push_back(Key::Of(KeyCode::kCtrlC)); return;
    case kEscByte: state_ = State::kEsc; return;
    default: break;
  }
  if (byte < 0x20) {
    keys.push_back(Key{KeyCode::kOther, byte});
    return;
  }
  // The lead byte of a UTF-8 character; C0, C1 and F5 to FF never lead one,
  // and a continuation byte on its own is dropped.
  if (byte >= 0xc2 && byte <= 0xf4) {
    state_ = State::kUtf8;
    utf8_need_ = byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1;
    utf8_len_ = 0;
    code_point_ = byte & (byte >= 0xf0 ? 0x07u : byte >= 0xe0 ? 0x0fu : 0x1fu);
  }
}

void KeyDecoder::FinishUtf8(std::vector<Key>& keys) {
  state_ = State::kGround;
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  char32_t cp = code_point_;
  // C1 controls (U+0080 to U+009F) are not characters either.
  if (cp < kLeast[utf8_need_] || (cp >= 0x80 && cp < 0xa0) || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return;
  keys.push_back(Key::Char(cp));
}

// Only a single number before "$" makes rxvt's Shift form; with more, "$"
// is an intermediate byte of some other sequence.
bool KeyDecoder::OneNumber() const {
  if (param_len_ == 0 || intermediate_ || overlong_) return false;
  for (int i = 0; i < param_len_; ++i) {
    std::uint8_t b = param_[static_cast<std::size_t>(i)];
    if (b < '0' || b > '9') return false;
  }
  return true;
}

bool KeyDecoder::Params(int& first, int& second) const {
  if (overlong_) return false;
  int values[2] = {0, 0};
  int index = 0;
  for (int i = 0; i < param_len_; ++i) {
    std::uint8_t b = param_[static_cast<std::size_t>(i)];
    if (b == ';') {
      ++index;
    } else if (b >= '0' && b <= '9') {
      if (index < 2 && values[index] < 10000) values[index] = values[index] * 10 + (b - '0');
    } else {
      return false;  // private markers and sub-parameters: not a key we know
    }
  }
  first = values[0];
  second = values[1];
  return true;
}

void KeyDecoder::FinishCsi(std::uint8_t final_byte, std::vector<Key>& keys) {
  state_ = State::kGround;
  if (answers_expected_) {
    // The answers: a cursor position, and the device attributes that end them.
    const bool private_marker = param_len_ > 0 && param_[0] == '?';
    if (final_byte == 'R' && param_len_ > 0 && !private_marker) return;
    if (final_byte == 'c' && private_marker) {
      answers_expected_ = false;
      return;
    }
  }
  if (Described(final_byte, keys)) return;
  int first = 0;
  int second = 0;
  if (intermediate_ || !Params(first, second)) return;
  // st outside the keypad's transmit mode: Insert, Delete, Ctrl+End as the
  // editing functions they stand for (insert mode, delete a character,
  // erase below).
  if (param_len_ == 0 && !alt_) {
    if (final_byte == 'P') return keys.push_back(Key::Of(KeyCode::kDelete));
    if (final_byte == 'J') return keys.push_back(Key::Of(KeyCode::kCtrlEnd));
  }
  if (final_byte == 'h' && first == 4 && second == 0 && !alt_) return keys.push_back(Key::Of(KeyCode::kInsert));
  unsigned extra = alt_ ? kAlt : 0u;
  std::optional<Key> key;
  switch (final_byte) {
    case '~': key = NumberedKey(first, ModifierBits(second) | extra); break;
    case '^': key = NumberedKey(first, ModifierBits(second) | kCtrl | extra); break;
    case '$': key = NumberedKey(first, ModifierBits(second) | kShift | extra); break;
    case '@': key = NumberedKey(first, ModifierBits(second) | kCtrl | kShift | extra); break;
    case 'a': case 'b': case 'c': case 'd':  // rxvt's Shift+arrow
      key = LetterKey(static_cast<std::uint8_t>(final_byte - 'a' + 'A'), kShift | extra);
      break;
    case 'Z': key = Key::Of(KeyCode::kOther); break;  // Shift+Tab
    default: {
      // "CSI 1;5D"; older terminals leave out the 1 ("CSI 5D").
      int mod = second != 0 ? second : first;
      key = LetterKey(final_byte, ModifierBits(mod) | extra);
      break;
    }
  }
  if (key) keys.push_back(*key);
}

void KeyDecoder::FinishSs3(std::uint8_t final_byte, std::vector<Key>& keys) {
  state_ = State::kGround;
  if (Described(final_byte, keys)) return;
  int first = 0;
  int second = 0;
  if (!Params(first, second)) return;
  unsigned mods = ModifierBits(first) | (alt_ ? kAlt : 0u);
  std::optional<Key> key;
  if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt's Ctrl+arrow
    key = LetterKey(static_cast<std::uint8_t>(final_byte - 'a' + 'A'), mods | kCtrl);
  } else if (final_byte == 'M') {
    key = Key::Of(KeyCode::kEnter);  // the keypad's Enter in application mode
  } else {
    key = LetterKey(final_byte, mods);
  }
  if (key) keys.push_back(*key);
}

}  // namespace quelbix
