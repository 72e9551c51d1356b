// The questions the program asks the terminal at its start, in raw mode,
// before the reader takes the input: the cursor's shape (a report of the
// setting of DECSCUSR, "DCS $ q SP q ST": xterm and kitty answer it), and,
// where the frame is to be drawn with box-drawing characters, how many
// columns one of them takes (one written at the start of the cursor's
// row, then a report of the cursor's position; the row is erased again).
// GNU screen and the Linux console are not asked for the shape: they show
// the text of a control string they do not know (GNU screen on the
// terminal outside, where it stays). Then the terminal's kind (the
// secondary device attributes, "CSI > c": VTE answers 65, xterm 41, urxvt
// 85, kitty 1; st and the Linux console ignore the question). The device
// attributes are asked last: nearly every terminal answers them, and
// answers come in order, so their answer ends the wait at once; where
// nothing answers, the wait ends at kAnswerDeadline.
//
// Bytes that are no answer (keys typed meanwhile) are kept for the key
// decoder, in order.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelbix {

struct TerminalAnswers {
  // The cursor's shape as reported, as the sequence that sets it again
  // ("\x1b[4 q"); empty where it was not reported.
  std::string cursor_shape;
  // The columns the frame character took; 0 where not asked or not told.
  int frame_width = 0;
  // The terminal's kind, the first number of its secondary device
  // attributes; -1 where not told.
  int kind = -1;
  // The device attributes came: no answer is still on its way.
  bool complete = false;
  // What came that was no answer.
  std::string typed;
};

// The questions, in one write: the cursor's shape where `shape`; the width
// of `frame_character` where it is not empty; the terminal's kind; the
// device attributes.
std::string QueryBytes(bool shape, std::string_view frame_character);

// Separates the answers from everything else, fed in pieces as they come.
class AnswerReader {
 public:
  void Feed(std::string_view bytes);
  // An answer cut short at the deadline is handed on as typed bytes.
  void Flush();
  bool Done() const { return answers_.complete; }
  const TerminalAnswers& answers() const { return answers_; }

 private:
  enum class State : std::uint8_t { kGround, kEsc, kCsi, kString, kStringEsc };
  void Step(char byte);
  void FinishCsi();
  void FinishString();

  State state_ = State::kGround;
  std::string sequence_;  // the sequence being read, from its Esc
  TerminalAnswers answers_;
};

// How long the program waits at most for the answers.
inline constexpr std::chrono::milliseconds kAnswerDeadline{150};

// Asks the terminal on `in` and `out` (in raw mode) and waits for its
// answers until the device attributes come or `deadline` has passed.
TerminalAnswers AskTerminal(int in, int out, bool shape, std::string_view frame_character,
                            std::chrono::milliseconds deadline = kAnswerDeadline);

}  // namespace quelbix
