// The keyboard layer and the F1 trap state it shares with the program.
#pragma once

#include <atomic>
#include <cstdint>

#include "terminal/keys.h"

namespace quelbix {

// The F1 trap: disarmed, armed, or armed with a press pending; and, apart
// from those, whether the terminal is gone. One atomic word, so that the
// keyboard layer can catch F1 (or see the terminal go) on another thread
// while the program only polls it between its steps: a single load tells
// the program whether there is anything to act on.
class F1Trap {
 public:
  enum State : std::uint8_t { kDisarmed = 0, kArmed = 1, kPending = 2, kLost = 4 };

  // Arming an armed trap keeps a press that is pending.
  void Arm() { state_.fetch_or(kArmed, std::memory_order_acq_rel); }
  // Disarming forgets a press not yet acted upon (not a lost terminal).
  void Disarm() { state_.fetch_and(kLost, std::memory_order_acq_rel); }
  bool Armed() const { return (state_.load(std::memory_order_acquire) & kArmed) != 0; }

  // The hot path of every poll: one relaxed load. True when a press is
  // pending or the terminal is gone.
  bool NeedsAction() const { return state_.load(std::memory_order_relaxed) > kArmed; }
  bool Pending() const { return (state_.load(std::memory_order_relaxed) & kPending) != 0; }
  // Takes the pending press, leaving the trap armed; false if none.
  bool TakePending() { return (state_.fetch_and(static_cast<std::uint8_t>(~kPending), std::memory_order_acq_rel) & kPending) != 0; }

  // Called by the keyboard layer for every F1 press. True when the trap
  // caught it (the key must then be dropped); false when disarmed (the key
  // goes on into the input like any other).
  bool Catch() {
    std::uint8_t s = state_.load(std::memory_order_acquire);
    while ((s & kArmed) != 0) {
      if ((s & kPending) != 0) return true;  // several presses count as one
      if (state_.compare_exchange_weak(s, static_cast<std::uint8_t>(s | kPending), std::memory_order_acq_rel)) return true;
    }
    return false;
  }

  // The terminal is gone (its input ended, or a write to it failed for
  // good): the program ends at its next poll. Never undone.
  void MarkLost() { state_.fetch_or(kLost, std::memory_order_release); }
  bool Lost() const { return (state_.load(std::memory_order_acquire) & kLost) != 0; }

 private:
  std::atomic<std::uint8_t> state_{kDisarmed};
};

// Where the program's keys come from: the real terminal or a test script.
// F1 presses are offered to the trap first; a caught press never comes out
// of WaitKey.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until the next key (or a kResize or kInputLost notice).
  virtual Key WaitKey() = 0;
};

}  // namespace quelbix
