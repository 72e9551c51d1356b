// One run of the program, as the calculations see it: the console they
// write on, the working values, and the one seam where the F1 options
// interrupt acts.
//
// Every entry a calculation reads and every result it keeps goes through
// here, and each is one step: the F1 trap is polled right after it (an
// entry typed into a working value is stored first, so the options' "Main
// Menu" keeps it). Console operations poll before they run. So a
// calculation never polls by itself; between two steps that neither read,
// store nor write it calls Checkpoint, and a model's long loop passes the
// session as its LoopCheckpoint.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/console.h"
#include "shell/numeric.h"
#include "shell/working_values.h"

namespace quelbix {

// Unwinds an abandoned calculation to the main menu (F1, option 2). Raised
// only by the session.
struct ReturnToMainMenu {};

class Session : public LoopCheckpoint {
 public:
  explicit Session(Console& console);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Console& console() { return console_; }
  const WorkingValues& values() const { return values_; }
  // For setting up the values before a run starts (tests, benchmarks).
  WorkingValues& StartingValues() { return values_; }

  // Entries: the prompt, the typed line, then the checkpoint.
  float ReadNumber(std::string_view prompt);
  std::string ReadText(std::string_view prompt);
  std::pair<float, float> ReadTwoNumbers(std::string_view prompt);
  // An entry typed into a working value: stored the moment it is accepted,
  // then the checkpoint.
  void EnterValue(float WorkingValues::*field, std::string_view prompt);
  // The same where `accepts` must take the value: one it refuses is not
  // stored, and false comes back after the checkpoint.
  bool EnterValue(float WorkingValues::*field, std::string_view prompt, bool (*accepts)(float));

  // The one way a result reaches the working values: stored, then the
  // checkpoint.
  void Store(float WorkingValues::*field, float value);

  // Between two steps: a pending F1 press brings up the options prompt.
  void Checkpoint();
  // The same, in a round of a model's long loop.
  void Pass() override { Checkpoint(); }

  // Tests only: runs at every poll of the session (after an entry, after a
  // store, at a checkpoint) before the pending flag is looked at, so that a
  // test can press F1 at an exact step. Before a console operation it runs
  // only when a press is already pending: the console looks at the flag
  // first.
  void SetPollProbe(std::function<void()> probe) { poll_probe_ = std::move(probe); }
  void RunPollProbe() {
    if (poll_probe_) [[unlikely]] poll_probe_();
  }

 private:
  Console& console_;
  WorkingValues values_;
  std::function<void()> poll_probe_;
};

void ArmF1Trap(Session& s);
void DisarmF1Trap(Session& s);

// The options prompt: returns to continue, raises ReturnToMainMenu, or ends
// the program.
void RunOptionsPrompt(Session& s);

// Acts on a pending F1 press (or ends the program when the terminal is
// gone); otherwise returns at once (keeping the display up to date in a
// long computation).
inline void PollF1Trap(Session& s) {
  s.RunPollProbe();
  Console& con = s.console();
  if (con.trap().NeedsAction()) [[unlikely]] {
    con.EndIfTerminalLost();
    if (con.trap().TakePending()) RunOptionsPrompt(s);
  }
  con.KeepFresh();
}

inline void Session::Checkpoint() { PollF1Trap(*this); }

// Clears the screen, shows the function-key line and ends the program with
// status 0.
[[noreturn]] void ExitProgram(Session& s);

}  // namespace quelbix
