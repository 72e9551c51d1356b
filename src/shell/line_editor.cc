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

void LineEditor::Repaint(std::size_t from, std::size_t old_length) {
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
  Repaint(cursor_, old_length);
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

// Backspace at the start of the line deletes the character under the
// cursor, as Delete does.
void LineEditor::DeleteLeft() {
  const std::size_t old_length = text_.size();
  if (cursor_ > 0) {
    --cursor_;
  } else if (text_.empty()) {
    return;
  }
  text_.erase(cursor_, 1);
  Repaint(cursor_, old_length);
}

void LineEditor::DeleteUnder() {
  if (cursor_ >= text_.size()) return;
  const std::size_t old_length = text_.size();
  text_.erase(cursor_, 1);
  Repaint(cursor_, old_length);
}

// Right at the end of the text adds a blank.
bool LineEditor::MoveRight() {
  insert_ = false;
  if (cursor_ < text_.size()) {
    ++cursor_;
    return true;
  }
  return PutChar(' ');
}

// The start of the previous word, or of the next one: words are runs of
// letters and digits.
std::size_t LineEditor::PreviousWord() const {
  std::size_t i = cursor_;
  while (i > 0 && !IsWordChar(i - 1)) --i;
  while (i > 0 && IsWordChar(i - 1)) --i;
  return i;
}

std::size_t LineEditor::NextWord() const {
  std::size_t i = cursor_;
  while (i < text_.size() && IsWordChar(i)) ++i;
  while (i < text_.size() && !IsWordChar(i)) ++i;
  return i;
}

// Erases from `from` to the end of the line; the cursor goes to `from`.
void LineEditor::EraseFrom(std::size_t from) {
  const std::size_t old_length = text_.size();
  text_.resize(from);
  Repaint(from, old_length);
  MoveTo(from);
}

// All the blanks up to the next multiple of 8, or none: a Tab that would
// pass the limit is refused.
bool LineEditor::Tab() {
  const std::size_t blanks = 8 - cursor_ % 8;
  const std::size_t overwritten = insert_ ? 0 : std::min(blanks, text_.size() - cursor_);
  if (text_.size() + blanks - overwritten > kMaxLength) return false;
  for (std::size_t i = 0; i < blanks; ++i) PutChar(' ');
  return true;
}

// Applies one key; false when it is refused with a beep.
bool LineEditor::Edit(const Key& key) {
  switch (key.code) {
    case KeyCode::kChar: return !(key.ch >= 32 && key.ch < 127) || PutChar(static_cast<char>(key.ch));
    case KeyCode::kBackspace: DeleteLeft(); return true;
    case KeyCode::kDelete: DeleteUnder(); return true;
    case KeyCode::kLeft: MoveTo(cursor_ > 0 ? cursor_ - 1 : 0); return true;
    case KeyCode::kRight: return MoveRight();
    case KeyCode::kHome: MoveTo(0); return true;
    case KeyCode::kEnd: MoveTo(text_.size()); return true;
    case KeyCode::kCtrlLeft: MoveTo(PreviousWord()); return true;
    case KeyCode::kCtrlRight: MoveTo(NextWord()); return true;
    case KeyCode::kCtrlEnd: EraseFrom(cursor_); return true;
    case KeyCode::kEsc: EraseFrom(0); return true;
    case KeyCode::kInsert: insert_ = !insert_; return true;
    case KeyCode::kTab: return Tab();
    case KeyCode::kCtrlT: screen_.SetKeyLine(!screen_.KeyLineOn()); return true;
    case KeyCode::kUp:
    case KeyCode::kDown: return false;
    default: return true;  // function keys and keys the editor has no use for
  }
}

// The cursor shows the insert mode while the line is typed, and the
// overwrite shape once it is ended.
LineEditor::Outcome LineEditor::Feed(const Key& key) {
  switch (key.code) {
    case KeyCode::kEnter:
      MoveScreenCursorToEnd();
      screen_.SetInsertCursor(false);
      screen_.LineEnd();
      return Outcome::kDone;
    case KeyCode::kCtrlC:
      screen_.SetInsertCursor(false);
      return Outcome::kBreak;
    default:
      break;
  }
  const bool taken = Edit(key);
  screen_.SetInsertCursor(insert_);
  PlaceCursor();
  return taken ? Outcome::kContinue : Outcome::kBeep;
}

}  // namespace quelbix
