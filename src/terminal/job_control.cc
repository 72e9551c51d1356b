// Suspend, continue, and the end by a signal: the reader's side of job
// control.
#include <time.h>

#include <chrono>

#include "terminal/terminal.h"
#include "terminal/terminal_modes.h"

namespace quelbix {
namespace {

using namespace std::chrono_literals;

// What the terminal has to take in of what the writer holds before a
// suspend or an end goes on without it.
constexpr auto kSuspendDrain = 40ms;
constexpr auto kEndDrain = 100ms;
// The wait for the give-back bytes themselves.
constexpr int kGiveBackWaitMs = 30;

void Nap() {
  timespec pause{0, 100000000};
  ::nanosleep(&pause, nullptr);
}

}  // namespace

// Stops the whole job the way the terminal's own Ctrl+Z would, with the
// terminal given back first; the continue brings it back (OnContinue).
// Where the stop would be discarded nothing changes.
void Terminal::Suspend() {
  if (closed_ || !modes::CanStop()) return;
  writer_->Pause(Writer::Clock::now() + kSuspendDrain);
  suspended_ = true;
  modes::GiveBack(true, kGiveBackWaitMs);
  if (!modes::StopJob(false)) ResumeInFront();  // discarded after all
}

// Continued (after a suspend, or after a stop from outside): in the
// background the program stops itself again until it is brought to the
// front; there raw mode again and everything drawn afresh, once for each
// continue.
void Terminal::OnContinue() {
  if (closed_ || modes::Continues() == handled_continues_) return;
  while (!modes::InForeground()) {
    if (!suspended_) {
      writer_->Pause(Writer::Clock::now());  // nothing more drawn over the shell
      suspended_ = true;
    }
    if (int sig = modes::EndingSignal(); sig != 0) EndOnSignal(sig);
    if (!modes::CanStop() || !modes::StopJob(true)) Nap();  // cannot stop: wait
  }
  ResumeInFront();
}

void Terminal::ResumeInFront() {
  handled_continues_ = modes::Continues();
  modes::TakeRaw();
  suspended_ = false;
  resumed_ = true;  // the shell moved the cursor: nothing to measure from
  writer_->Resume();
  OnResize();  // the size may have changed; the next update draws everything
}

void Terminal::EndOnSignal(int sig) {
  writer_->Stop(Writer::Clock::now() + kEndDrain);
  modes::GiveBack(true, kGiveBackWaitMs);
  modes::EndBy(sig);
}

}  // namespace quelbix
