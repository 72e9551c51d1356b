// The rows of a sensitivity table: the swept values one after another, and
// their unit costs worked out ahead of the rows by a thread of their own.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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
// options either continue or leave it). A thread of its own works them
// out, with the table's PeriodSumsMemo, up to 64 rows ahead of the row
// being written, so that the thread writing the rows never waits for the
// powers of the model, unless a row takes longer to compute than the rows
// before it take to write.
//
// Next waits for its row where it is not ready yet, passing `waiting` (the
// session, which acts on F1 there) all the while. Whatever ends the table
// early (the options' "Main Menu" or "Exit", a lost terminal) leaves
// through Next or the caller's own steps; the destructor then stops the
// thread, which looks at a flag between rows and in every round of the
// model's long loop, and waits for it. Where no thread can be started, Next
// works each row out itself, passing `waiting` in the long loop.
class UnitCostsAhead {
 public:
  UnitCostsAhead(const WorkingValues& start, const SweepSetting& sweep);
  UnitCostsAhead(const UnitCostsAhead&) = delete;
  UnitCostsAhead& operator=(const UnitCostsAhead&) = delete;
  ~UnitCostsAhead();

  Figure Next(LoopCheckpoint& waiting);

 private:
  static constexpr std::uint64_t kAhead = 64;

  // The flag looked at in the model's long loop.
  class CancelCheckpoint final : public LoopCheckpoint {
   public:
    explicit CancelCheckpoint(const std::atomic<bool>& cancelled) : cancelled_(cancelled) {}
    void Pass() override;

   private:
    const std::atomic<bool>& cancelled_;
  };

  // The next row's cost, from the rows' own values and memo.
  Figure Compute(LoopCheckpoint* checkpoint);
  void Work();
  bool WaitForRoom();  // false once cancelled
  bool Ready() const { return made_.load(std::memory_order_acquire) != taken_; }
  void WaitForRow(LoopCheckpoint& waiting);

  // The worker's own, once it runs (the caller's where there is no worker).
  WorkingValues values_;
  float WorkingValues::*swept_;
  SweptValues rows_;
  PeriodSumsMemo memo_;
  alignas(64) std::array<Figure, kAhead> ring_{};

  // Each side writes a cache line of its own, so that the caller's looking
  // does not slow the worker down.
  alignas(64) std::atomic<std::uint64_t> made_{0};  // rows put into the ring
  std::atomic<bool> worker_asleep_{false};
  alignas(64) std::atomic<std::uint64_t> freed_{0};  // rows taken out of it
  std::uint64_t taken_ = 0;                         // the caller's count of freed_
  std::atomic<bool> caller_asleep_{false};
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::condition_variable room_;  // the worker waits for room here
  std::condition_variable row_;   // the caller waits for a row here
  std::thread worker_;
};

}  // namespace quelbix
