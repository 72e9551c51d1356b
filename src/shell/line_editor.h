// The editor for one entry line: a state machine fed one key at a time,
// drawing the line on the logical screen as it changes.
#pragma once

#include <string>

#include "terminal/keys.h"
#include "shell/screen.h"

namespace quelbix {

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  enum class Outcome {
    kContinue,  // keep feeding keys
    kDone,      // Enter: the line is ended, cursor at column 1 below it
    kBreak,     // Ctrl+C
    kBeep,      // the key was refused with a beep
  };

  // Starts a fresh line at the screen's cursor, in overwrite mode.
  explicit LineEditor(Screen& screen);

  Outcome Feed(const Key& key);

  const std::string& Text() const { return text_; }
  // Puts the screen's cursor after the last character of the line.
  void MoveScreenCursorToEnd();

 private:
  bool Edit(const Key& key);
  bool PutChar(char ch);  // false (and nothing changes) at the length limit
  void DeleteLeft();
  void DeleteUnder();
  bool MoveRight();
  std::size_t PreviousWord() const;
  std::size_t NextWord() const;
  void EraseFrom(std::size_t from);
  bool Tab();
  void MoveTo(std::size_t index);
  // Draws the line's cells from `from` on, blanking what is left of a line
  // that was `old_length` long.
  void Repaint(std::size_t from, std::size_t old_length);
  void PlaceCursor();
  long Offset(std::size_t index) const { return base_ + static_cast<long>(index); }
  void MakeVisible(std::size_t index);
  bool IsWordChar(std::size_t index) const;

  Screen& screen_;
  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  long base_;           // screen offset of the line's first character: (row-1)*80 + (col-1)
  bool start_past_end_; // the line began with the cursor in column 81
};

}  // namespace quelbix
