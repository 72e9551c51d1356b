/*
 * Matches input byte by byte against a cursor answer, holding back what fits so far: ESC [ 24 ; 80
 * R returns 24 and adds nothing to the keys. A mismatch gives the held bytes back first.
 */
#include "terminal/cursor_report.h"

namespace quelbix {

int CursorReports::Feed(std::uint8_t byte, std::string& keys) {
  if (held_.empty()) {
    if (byte != 0x1b || awaited_.load() <= 0) {
      keys.push_back(static_cast<char>(byte));
      return 0;
    }
    held_.push_back(static_cast<char>(byte));
    row_ = 0;
    in_col_ = false;
    return 0;
  }
  const bool digit = byte >= '0' && byte <= '9';
  const bool fits = held_.size() == 1   ? byte == '['
                    : held_.size() == 2 ? digit
                    : held_.size() > 16 ? false
                    : digit || (byte == ';' && !in_col_ && held_.back() != ';') ||
                          (byte == 'R' && in_col_ && held_.back() != ';');
  if (!fits) {
    Release(keys);
    // Nothing is held now, so this call goes no deeper.
    return Feed(byte, keys);  // an ESC may start an answer of its own
  }
  if (byte == 'R') {
    held_.clear();
    awaited_.fetch_sub(1);
    // 0 means no answer, so a reported row 0 becomes 1.
    return row_ > 0 ? row_ : 1;
  }
  held_.push_back(static_cast<char>(byte));
  if (byte == ';') {
    in_col_ = true;
  } else if (digit && !in_col_ && row_ < 100000) {
    // The limit keeps the row at 999999 or less, so it cannot overflow.
    row_ = row_ * 10 + (byte - '0');
  }
  return 0;
}

void CursorReports::Release(std::string& keys) {
  keys += held_;
  held_.clear();
}

}  // namespace quelbix
