// The keyboard layer and the F1 trap state it shares with the program.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/keys.h"

namespace quelbix {

// The F1 trap: disarmed, armed, or armed with a press pending. One atomic
// word, so that the keyboard layer can catch F1 on another thread while the
// program only polls it between its steps.
class F1Trap {
 public:
  enum State : std::uint8_t { kDisarmed = 0, kArmed = 1, kPending = 2 };

  // Arming an armed trap keeps a press that is pending.
  void Arm() {
    std::uint8_t expected = kDisarmed;
    state_.compare_exchange_strong(expected, kArmed, std::memory_order_acq_rel);
  }
  // Disarming forgets a press not yet acted upon.
  void Disarm() { state_.store(kDisarmed, std::memory_order_release); }
  bool Armed() const { return state_.load(std::memory_order_acquire) != kDisarmed; }

  // The hot path of every poll: one relaxed load.
  bool Pending() const { return state_.load(std::memory_order_relaxed) == kPending; }
  // Takes the pending press, leaving the trap armed; false if none.
  bool TakePending() {
    std::uint8_t expected = kPending;
    return state_.compare_exchange_strong(expected, kArmed, std::memory_order_acq_rel);
  }

  // Called by the keyboard layer for every F1 press. True when the trap
  // caught it (the key must then be dropped); false when disarmed (the key
  // goes on into the input like any other).
  bool Catch() {
    std::uint8_t s = state_.load(std::memory_order_acquire);
    while (s != kDisarmed) {
      if (s == kPending) return true;  // several presses count as one
      if (state_.compare_exchange_weak(s, kPending, std::memory_order_acq_rel)) return true;
    }
    return false;
  }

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
