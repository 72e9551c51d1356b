// One run of the program: the console, the working values and the F1 trap
// operations. Every calculation takes the session it runs in.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/console.h"
#include "shell/working_values.h"

namespace quelbix {

// Unwinds an abandoned calculation to the main menu (F1, option 2).
struct ReturnToMainMenu {};

struct Session {
  explicit Session(Console& console);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Console& console;
  WorkingValues values;
  // Tests only: runs at every PollF1Trap before the pending flag is looked
  // at, so that a test can press F1 at an exact step of a calculation.
  std::function<void()> poll_probe;
};

void ArmF1Trap(Session& s);
void DisarmF1Trap(Session& s);

void RunOptionsPrompt(Session& s);

// Between any two steps of a calculation, and in every round of its loops.
// Console operations poll by themselves before they run. A long
// computation also keeps the display up to date through here.
inline void PollF1Trap(Session& s) {
  if (s.poll_probe) [[unlikely]] s.poll_probe();
  if (s.console.trap().Pending()) [[unlikely]] {
    if (s.console.trap().TakePending()) RunOptionsPrompt(s);
  }
  s.console.KeepFresh();
}

// Clears the screen, shows the function-key line and ends the program with
// status 0.
[[noreturn]] void ExitProgram(Session& s);

// Keep-or-change entry of a working value: a value of 0 is asked for at
// once with `entry_prompt`; otherwise `label` and the first `cut`
// characters of its number text are shown, then `change_prompt`, and only
// "n" or "N" keeps it. Returns true when a new value was entered (after it
// is stored).
// `before_new_entry`, if given, runs between a "change" answer and the new
// entry (one calculation clears the screen there).
bool KeepOrChange(Session& s, float& value, std::string_view label, int cut,
                  std::string_view change_prompt, std::string_view entry_prompt,
                  const std::function<void()>& before_new_entry = {});

enum class YesNo { kYes, kNo, kNeither };
// The strict yes/no answer: "Y"/"y", "N"/"n", or neither.
YesNo YesNoAnswer(std::string_view answer);

// A calculation's heading in light green at (row, col), a rule of hyphens
// of its length on the row below, then white again for what follows.
void WriteHeading(Console& con, int row, int col, std::string_view heading);

// "Try another set of data (Y/N) > " after `empty_lines` empty lines, asked
// again after as many until the answer is "Y", "y", "N" or "n". True for
// yes.
bool AskTryAnother(Session& s, int empty_lines);

// The first `cut` characters of the number text of `value` (all of it if
// shorter).
std::string CutNumberText(float value, int cut);

}  // namespace quelbix
