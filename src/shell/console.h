// The console: every screen write and every keyboard entry of the program
// goes through here. It keeps the logical screen, shows it on a Display (if
// any) and reads keys from a Keyboard.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/display.h"
#include "shell/entry_parse.h"
#include "terminal/keyboard.h"
#include "shell/screen.h"

namespace quelbix {

// Raised to end the program (menu choice 5, option 3, Ctrl+C, a terminal
// that is gone); caught by main(), which gives the terminal back and exits
// with `status`.
struct ProgramExit {
  int status = 0;
};

// The exit status after Ctrl+C (Ctrl+Break too, where the terminal sends it
// as Ctrl+C): the shell's usual code for a
// program stopped by the interrupt key.
inline constexpr int kBreakExitStatus = 130;

// Where the console reads the time: the steady clock, or a test's own.
class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
};

class Console {
 public:
  // `clock`: the steady clock when none is given.
  Console(Keyboard& keyboard, F1Trap& trap, Display* display = nullptr, const Clock* clock = nullptr);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  F1Trap& trap() { return trap_; }

  // A terminal that is gone ends the program with status 1 (ProgramExit),
  // as a wait for a key does when the keyboard is gone.
  void EndIfTerminalLost() {
    if (trap_.Lost()) [[unlikely]] EndForLostTerminal();
  }

  // Run before every console operation, so that a pending F1 press is acted
  // upon between the program's steps. Set by the session.
  void SetPollHook(std::function<void()> hook) { poll_hook_ = std::move(hook); }
  // Run after every write of text; lets tests press keys "while" output is
  // being written.
  void SetWriteHook(std::function<void()> hook) { write_hook_ = std::move(hook); }

  void ClearScreen();
  // What the screen shows now adds nothing to the session's transcript in
  // the terminal's scrollback (the main menu): the next ClearScreen drops it.
  void LeaveScreenOutOfScrollback() { screen_.LeaveOutOfScrollback(); }
  void MoveCursor(int row, int col);
  void SetForeground(int colour);
  void WriteText(std::string_view text, bool end_line);
  // An empty line: the empty text, ending the line.
  void WriteEmptyLine() { WriteText("", true); }
  void SetKeyLine(bool on);

  void WriteNumber(float value, bool end_line);
  void WritePicture(std::string_view picture, float value, bool end_line);

  // Writes the prompt, lets the user type and edit one line, and returns the
  // values once the whole line is acceptable; a refused line is typed again
  // after "Redo from start".
  std::vector<EntryValue> ReadEntry(std::string_view prompt,
                                    std::initializer_list<ValueKind> kinds);
  float ReadNumber(std::string_view prompt);
  std::string ReadText(std::string_view prompt);
  std::pair<float, float> ReadTwoNumbers(std::string_view prompt);

  // Sends the screen to the display now.
  void Flush();
  // Between the steps of a long computation: shows what was written last if
  // the display has not been brought up to date for a while, so that the
  // rows before a slow one do not wait for the next write.
  void KeepFresh() {
    if (unpresented_) [[unlikely]] PresentIfStale();
  }
  void Beep();
  // The program ends from here on (ExitProgram, Ctrl+C): the display draws
  // what is left in the terminal's own colours.
  void StartEnding() {
    if (display_ != nullptr) display_->StartEnding();
  }

 private:
  void Poll() {
    if (trap_.NeedsAction()) [[unlikely]] {
      EndIfTerminalLost();
      if (poll_hook_) poll_hook_();
    }
  }
  [[noreturn]] void EndForLostTerminal();
  void Put(std::string_view text);
  void AfterWrite();
  void PresentIfStale();
  std::string EditLine();
  Key NextKey();
  [[noreturn]] void Break(class LineEditor& editor);

  Screen screen_;
  Keyboard& keyboard_;
  F1Trap& trap_;
  Display* display_;
  const Clock& clock_;
  std::function<void()> poll_hook_;
  std::function<void()> write_hook_;
  Clock::TimePoint last_present_{};
  bool unpresented_ = false;  // the screen changed since the display last showed it
  std::uint64_t presented_scrolls_ = 0;  // the screen's scroll count when the display last saw it
};

// A calculation's heading in light green at (row, col), a rule of hyphens
// of its length on the row below, then white again for what follows.
void WriteHeading(Console& con, int row, int col, std::string_view heading);

}  // namespace quelbix
