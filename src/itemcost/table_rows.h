// The rows of a sensitivity table: the swept values one after another, and
// their unit costs worked out ahead of the rows by a thread of their own.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "itemcost/cost_parameters.h"
#include "itemcost/unit_cost.h"
#include "shell/numeric.h"
#include "shell/working_values.h"

namespace quelbix {

// What the input screen fixes for the table.
struct SweepSetting {
  const CostParameter* swept = &kCostParameters[0];
  float LowerLimit = 0.0f;
  float UpperLimit = 0.0f;
  float StepSize = 0.0f;  // not used when the limits are equal
};

// The swept values of a table, from the lower limit by running sums
// towards the upper limit; a sum that passes the upper limit by rounding
// alone gives a last row at the limit itself. Equal limits give one row.
class SweptValues {
 public:
  explicit SweptValues(const SweepSetting& sweep);

  bool HasRow() const { return has_row_; }
  float value() const { return value_; }
  // On to the next row's value, if any.
  void Advance();
  // Whether the table ended because a step no longer moved the value on
  // (it would write the same row again and again).
  bool Stalled() const { return stalled_; }

 private:
  SweepSetting sweep_;
  float value_;
  bool has_row_;
  bool stalled_ = false;
};

// The unit costs of a table's rows, in the rows' order, each from the
// working values as they stood when the table began with the swept value
// of its row in place (nothing changes them while a table runs: the
// options either continue or leave it), with the table's PeriodSumsMemo.
//
// The first `rows_in_line` rows are worked out by Next itself, passing
// `waiting` (the session) in the model's long loop. A table longer than
// that then has its costs worked out by a thread of its own, up to 512 rows
// ahead of the row being written, so that the thread writing the rows
// never waits for the powers of the model, unless a row takes longer to
// compute than the rows before it take to write. (Where the terminal is
// the slower, a ring that long has the worker parked and woken once in 256
// rows, not once in 32 as with 64 rows, which cost the table a good part
// of its CPU.) (A short table is not
// worth the hand-over: 4096 rows are worked out in a few milliseconds,
// before the terminal's speed could show, and the hand-over costs a table
// of a few hundred rows more than it saves. Where no thread can be started,
// or it serves another table, Next goes on working out each row itself.) The thread is the
// program's one table thread, started by the first table that needs it and
// kept for the next.
//
// Next then waits for its row where it is not ready yet, passing `waiting`
// (which acts on F1 there) at least every 10 µs of the wait, and once for
// every round of the model's long loop the worker has passed meanwhile, as
// that loop would pass it in the caller's thread. Whatever ends the table early (the
// options' "Main Menu" or "Exit", a lost terminal) leaves through Next or
// the caller's own steps; the destructor then stops the thread, which
// looks at a flag between rows and in every round of the model's long
// loop, and waits until it has stopped.
class UnitCostsAhead {
 public:
  static constexpr std::uint64_t kRowsInLine = 4096;

  UnitCostsAhead(const WorkingValues& start, const SweepSetting& sweep, std::uint64_t rows_in_line = kRowsInLine);
  UnitCostsAhead(const UnitCostsAhead&) = delete;
  UnitCostsAhead& operator=(const UnitCostsAhead&) = delete;
  ~UnitCostsAhead();

  Figure Next(LoopCheckpoint& waiting);

 private:
  static constexpr std::uint64_t kAhead = 512;

  // The worker's checkpoint in the model's long loop: counts the rounds and
  // looks at the stop flag.
  class CancelCheckpoint final : public LoopCheckpoint {
   public:
    CancelCheckpoint(const std::atomic<bool>& cancelled, std::atomic<std::uint64_t>& rounds)
        : cancelled_(cancelled), rounds_(rounds) {}
    void Pass() override;

   private:
    const std::atomic<bool>& cancelled_;
    std::atomic<std::uint64_t>& rounds_;
  };

  // The next row's cost, from the rows' own values and memo.
  Figure Compute(LoopCheckpoint* checkpoint);
  void Work();
  void StartWorker();
  bool WaitForRoom();  // false once cancelled
  bool Ready() {
    if (made_seen_ != taken_) return true;
    made_seen_ = made_.load(std::memory_order_acquire);
    return made_seen_ != taken_;
  }
  void WaitForRow(LoopCheckpoint& waiting);

  // The worker's own, once it runs (the caller's where there is no worker).
  WorkingValues values_;
  float WorkingValues::*swept_;
  SweptValues rows_;
  PeriodSumsMemo memo_;
  std::uint64_t rows_in_line_;  // still to be worked out by Next itself
  bool thread_tried_ = false;
  bool working_ = false;  // the table thread works for this table
  alignas(64) std::array<Figure, kAhead> ring_{};

  // Each side writes cache lines of its own, and looks at the other's
  // counter only when its last look at it is used up, so that a row costs
  // neither side a cache line from the other, but for the ring's.
  alignas(64) std::atomic<std::uint64_t> made_{0};  // rows put into the ring (the worker's)
  alignas(64) std::atomic<std::uint64_t> freed_{0};  // rows taken out of it (the caller's)
  std::uint64_t taken_ = 0;                         // the caller's count of freed_
  std::uint64_t made_seen_ = 0;                     // the caller's last look at made_
  alignas(64) std::atomic<std::uint64_t> rounds_{0};  // of the model's long loop, all rows
  alignas(64) std::atomic<bool> worker_asleep_{false};
  alignas(64) std::atomic<bool> caller_asleep_{false};
  alignas(64) std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::condition_variable room_;  // the worker waits for room here
  std::condition_variable row_;   // the caller waits for a row here
};

}  // namespace quelbix
