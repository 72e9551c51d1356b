// Where the logical screen is shown: the real terminal, or nothing in tests.
#pragma once

namespace quelbix {

class Screen;

class Display {
 public:
  virtual ~Display() = default;
  // Brings what is shown up to date with the logical screen, in one update.
  // On a terminal too small for the screen, long output may wait here until
  // the terminal is large enough (or an F1 press is pending).
  virtual void Present(const Screen& screen) = 0;
  // Shows everything again from scratch (after a resize or a resume).
  virtual void Redraw(const Screen& screen) = 0;
  virtual void Beep() = 0;
  // The program is ending: what is drawn from here on is drawn in the
  // terminal's own colours, so that what comes after the program looks as
  // it did before it.
  virtual void StartEnding() {}
};

}  // namespace quelbix
