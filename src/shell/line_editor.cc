#include "shell/line_editor.h"

#include <algorithm>
#include <cctype>

namespace quelbix {
namespace {
constexpr long kCols = Screen::kCols;
}

LineEditor::LineEditor(Screen& screen)
    : screen_(screen),
      base_((screen.CursorRow() - 1) * kCols + (screen.CursorCol() - 1)),
      start_past_end_(screen.CursorCol() > Screen::kCols) {
  screen_.SetInsertCursor(false);
}

// Scrolls the text window until the cell of `index` is on row 24 or above.
void LineEditor::MakeVisible(std::size_t index) {
  while (Offset(index) / kCols + 1 > Screen::kTextRows) {
    screen_.ScrollTextWindow();
    base_ -= kCols;
  }
}

void LineEditor::Redraw(std::size_t from, std::size_t old_length) {
  std::size_t end = std::max(text_.size(), old_length);
  if (end > from) MakeVisible(end - 1);
  for (std::size_t i = from; i < end; ++i) {
    long off = Offset(i);
    if (off < 0) continue;  // scrolled off the top
    std::uint8_t ch = i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : ' ';
    screen_.SetCell(static_cast<int>(off / kCols) + 1, static_cast<int>(off % kCols) + 1, ch,
                    screen_.Foreground());
  }
}

// The cursor after the last character of a row stands in column 81 of that
// row, as it does after written text; a line end from there goes to the
// next row, not the one after.
void LineEditor::PlaceCursor() {
  long off = Offset(cursor_);
  bool past_end = cursor_ == text_.size() && off % kCols == 0 && (cursor_ > 0 || start_past_end_);
  if (past_end) {
    screen_.MoveCursor(static_cast<int>(off / kCols), Screen::kCols + 1);
    return;
  }
  if (off / kCols + 1 > Screen::kTextRows) {
    screen_.MoveCursor(Screen::kTextRows, Screen::kCols + 1);
    return;
  }
  screen_.MoveCursor(static_cast<int>(off / kCols) + 1, static_cast<int>(off % kCols) + 1);
}

void LineEditor::MoveScreenCursorToEnd() {
  cursor_ = text_.size();
  PlaceCursor();
}

bool LineEditor::PutChar(char ch) {
  std::size_t old_length = text_.size();
  if (insert_ || cursor_ == text_.size()) {
    if (text_.size() >= kMaxLength) return false;
    text_.insert(text_.begin() + static_cast<long>(cursor_), ch);
  } else {
    text_[cursor_] = ch;
  }
  Redraw(cursor_, old_length);
  ++cursor_;
  return true;
}

void LineEditor::MoveTo(std::size_t index) {
  cursor_ = index;
  insert_ = false;
}

bool LineEditor::IsWordChar(std::size_t index) const {
  return std::isalnum(static_cast<unsigned char>(text_[index])) != 0;
}

LineEditor::Outcome LineEditor::Feed(const Key& key) {
  Outcome outcome = Outcome::kContinue;
  std::size_t old_length = text_.size();
  switch (key.code) {
    case KeyCode::kChar:
      if (key.ch >= 32 && key.ch < 127) {
        if (!PutChar(static_cast<char>(key.ch))) outcome = Outcome::kBeep;
      }
      break;
    case KeyCode::kEnter:
      MoveScreenCursorToEnd();
      screen_.SetInsertCursor(false);
      screen_.LineEnd();
      return Outcome::kDone;
    case KeyCode::kBackspace:
      if (cursor_ > 0) {
        --cursor_;
        text_.erase(cursor_, 1);
        Redraw(cursor_, old_length);
      } else if (!text_.empty()) {
        text_.erase(0, 1);
        Redraw(0, old_length);
      }
      break;
    case KeyCode::kDelete:
      if (cursor_ < text_.size()) {
        text_.erase(cursor_, 1);
        Redraw(cursor_, old_length);
      }
      break;
    case KeyCode::kLeft:
      MoveTo(cursor_ > 0 ? cursor_ - 1 : 0);
      break;
    case KeyCode::kRight:
      insert_ = false;
      if (cursor_ < text_.size()) {
        ++cursor_;
      } else if (!PutChar(' ')) {
        outcome = Outcome::kBeep;
      }
      break;
    case KeyCode::kHome:
      MoveTo(0);
      break;
    case KeyCode::kEnd:
      MoveTo(text_.size());
      break;
    case KeyCode::kCtrlLeft: {
      std::size_t i = cursor_;
      while (i > 0 && !IsWordChar(i - 1)) --i;
      while (i > 0 && IsWordChar(i - 1)) --i;
      MoveTo(i);
      break;
    }
    case KeyCode::kCtrlRight: {
      std::size_t i = cursor_;
      while (i < text_.size() && IsWordChar(i)) ++i;
      while (i < text_.size() && !IsWordChar(i)) ++i;
      MoveTo(i);
      break;
    }
    case KeyCode::kCtrlEnd:
      text_.resize(cursor_);
      Redraw(cursor_, old_length);
      MoveTo(cursor_);
      break;
    case KeyCode::kEsc:
      text_.clear();
      Redraw(0, old_length);
      MoveTo(0);
      break;
    case KeyCode::kInsert:
      insert_ = !insert_;
      break;
    case KeyCode::kTab: {
      // All the blanks or none: a Tab that would pass the limit is refused.
      std::size_t blanks = 8 - cursor_ % 8;
      std::size_t overwritten = insert_ ? 0 : std::min(blanks, text_.size() - cursor_);
      if (text_.size() + blanks - overwritten > kMaxLength) {
        outcome = Outcome::kBeep;
        break;
      }
      for (std::size_t i = 0; i < blanks; ++i) PutChar(' ');
      break;
    }
    case KeyCode::kCtrlT:
      screen_.SetKeyLine(!screen_.KeyLineOn());
      break;
    case KeyCode::kUp:
    case KeyCode::kDown:
      outcome = Outcome::kBeep;
      break;
    case KeyCode::kCtrlC:
    case KeyCode::kCtrlBreak:
      screen_.SetInsertCursor(false);
      return Outcome::kBreak;
    default:  // function keys and keys the editor has no use for
      break;
  }
  screen_.SetInsertCursor(insert_);
  PlaceCursor();
  return outcome;
}

}  // namespace quelbix
