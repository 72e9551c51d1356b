// Keys as the program sees them, decoded from whatever the keyboard sends.
#pragma once

#include <cstdint>

namespace quelbix {

enum class KeyCode : std::uint8_t {
  kChar,       // a character; `ch` holds it (printable ASCII, or another code point)
  kEnter,
  kBackspace,
  kDelete,
  kInsert,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kCtrlLeft,
  kCtrlRight,
  kCtrlEnd,
  kEsc,
  kTab,
  kCtrlT,
  kCtrlC,
  kFunction,   // F1 to F12 (with or without Shift, Ctrl or Alt); `ch` holds the number
  kOther,      // a key the program has no use for (PgUp, Alt+x, ...)
  kResize,     // not a key: the terminal changed size
  kInputLost,  // not a key: the keyboard is gone (the terminal hung up)
};

struct Key {
  KeyCode code = KeyCode::kOther;
  char32_t ch = 0;

  static constexpr Key Char(char32_t c) { return Key{KeyCode::kChar, c}; }
  static constexpr Key Function(int n) { return Key{KeyCode::kFunction, static_cast<char32_t>(n)}; }
  static constexpr Key Of(KeyCode code) { return Key{code, 0}; }
  bool IsF1() const { return code == KeyCode::kFunction && ch == 1; }
  bool operator==(const Key&) const = default;
};

}  // namespace quelbix
