#include "itemcost/table_rows.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <system_error>
#include <thread>

namespace quelbix {
namespace {

// The value the next row starts from. Where the swept parameter moves in
// whole thousandths, the nearest one first, the product formed exactly:
// 0.71 is held as 0.70999998 and must stay 0.71, not drop to 0.709.
float NextSweptValue(const SweepSetting& sweep, float SweptValue) {
  if (sweep.swept->whole_thousandths)
    SweptValue = static_cast<float>(floorl(static_cast<Long>(SweptValue) * 1000.0L + 0.5L) / 1000.0L);
  return static_cast<float>(static_cast<Long>(SweptValue) + sweep.StepSize);
}

// Each running sum is rounded to a float, by at most half a unit in its last
// place (2^-24 of its size). Over the rows of an everyday table that adds up
// to millionths of a step (.6 to 1 by .1 passes 1 by 1.2e-6 of the step),
// while a limit set between two rows lies a visible part of a step beyond
// the last of them. A thousandth of the step lies well between the two, and
// a row moved onto the limit moves by less than that.
constexpr Long kRoundingShareOfStep = 1.0e-3L;

// The value of the row after `row_value`: the running sum, or the upper
// limit itself where the sum passes it by rounding alone.
float RowAfter(const SweepSetting& sweep, float row_value, float sum) {
  if (row_value < sweep.UpperLimit && sum > sweep.UpperLimit &&
      static_cast<Long>(sum) - static_cast<Long>(sweep.UpperLimit) <
          static_cast<Long>(sweep.StepSize) * kRoundingShareOfStep)
    return sweep.UpperLimit;
  return sum;
}

UnitCostInputs CostInputs(const WorkingValues& v) {
  return {.UnitsToProduce = v.UnitsToProduce,
          .ProductionRate = v.ProductionRate,
          .FirstUnitHours = v.FirstUnitHours,
          .SlopeParameter = v.SlopeParameter,
          .LaborRate = v.LaborRate,
          .MaterialCost = v.MaterialCost,
          .BurdenRatePercent = v.BurdenRatePercent,
          .InterestRatePercent = v.InterestRatePercent};
}

// Leaves the model's long loop of a table given up.
struct Cancelled {};

// How long the caller keeps looking for a row before it sleeps, and how
// long it sleeps at most: a row not ready within the first is a long one,
// and F1 is acted on within the second.
constexpr auto kSpin = std::chrono::microseconds(50);
constexpr auto kSleep = std::chrono::microseconds(500);
constexpr std::uint64_t kRoundsALook = 4096;
constexpr auto kPollEvery = std::chrono::microseconds(10);

// A short wait in a loop that looks for another thread's write.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

// ---- the swept values ---------------------------------------------------------

SweptValues::SweptValues(const SweepSetting& sweep)
    : sweep_(sweep),
      value_(sweep.LowerLimit),
      // Different limits are ascending and their step is above 0.
      has_row_(sweep.LowerLimit == sweep.UpperLimit || sweep.LowerLimit <= sweep.UpperLimit) {}

void SweptValues::Advance() {
  if (sweep_.LowerLimit == sweep_.UpperLimit) {
    has_row_ = false;
    return;
  }
  const float row_value = value_;
  value_ = RowAfter(sweep_, row_value, NextSweptValue(sweep_, value_));
  has_row_ = value_ <= sweep_.UpperLimit;
  if (has_row_ && !(value_ > row_value)) {
    has_row_ = false;
    stalled_ = true;
  }
}

// ---- the unit costs ahead -----------------------------------------------------

void UnitCostsAhead::CancelCheckpoint::Pass() {
  rounds_.store(rounds_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);  // its one writer
  if (cancelled_.load(std::memory_order_relaxed)) [[unlikely]] throw Cancelled{};
}

UnitCostsAhead::UnitCostsAhead(const WorkingValues& start, const SweepSetting& sweep, std::uint64_t rows_in_line)
    : values_(start), swept_(sweep.swept->entry.value), rows_(sweep), rows_in_line_(rows_in_line) {}

// The thread that works out the rows ahead: started by the first table
// that needs it and kept, parked, for the next, so that no table pays for a
// thread's start or end (the end alone touches some 64 KiB of the C
// library's code). It is never joined: it waits for its next table when
// the program ends. One table at a time is served.
class TableThread {
 public:
  // Hands `job` to the thread, started first if need be; false where there
  // is none, or it serves another table.
  static bool Serve(std::function<void()> job) {
    TableThread& t = The();
    std::lock_guard lock(t.mutex_);
    if (t.job_) return false;
    if (!t.started_) {
      try {
        std::thread([&t] { t.Loop(); }).detach();
      } catch (const std::system_error&) {
        return false;
      }
      t.started_ = true;
    }
    t.job_ = std::move(job);
    t.served_ = false;
    t.changed_.notify_all();
    return true;
  }
  // Until the job handed last has ended.
  static void WaitServed() {
    TableThread& t = The();
    std::unique_lock lock(t.mutex_);
    t.changed_.wait(lock, [&] { return t.served_; });
  }

 private:
  static TableThread& The() {
    static TableThread* const the = new TableThread;  // never destroyed: the thread outlives main
    return *the;
  }
  [[noreturn]] void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return static_cast<bool>(job_); });
      std::function<void()> job = job_;
      lock.unlock();
      job();
      lock.lock();
      job_ = nullptr;
      served_ = true;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool served_ = true;
  bool started_ = false;
};

void UnitCostsAhead::StartWorker() {
  thread_tried_ = true;
  working_ = TableThread::Serve([this] { Work(); });
}

UnitCostsAhead::~UnitCostsAhead() {
  if (!working_) return;
  cancelled_.store(true);
  {
    std::lock_guard lock(mutex_);
    room_.notify_one();
  }
  TableThread::WaitServed();
}

Figure UnitCostsAhead::Compute(LoopCheckpoint* checkpoint) {
  values_.*swept_ = rows_.value();
  const Figure cost = ComputeUnitCost(CostInputs(values_), checkpoint, &memo_);
  rows_.Advance();
  return cost;
}

void UnitCostsAhead::Work() {
  CancelCheckpoint checkpoint(cancelled_, rounds_);
  try {
    std::uint64_t freed_seen = 0;  // the last look at freed_
    for (std::uint64_t made = 0; rows_.HasRow(); ++made) {
      if (cancelled_.load(std::memory_order_relaxed)) return;
      const Figure cost = Compute(&checkpoint);
      if (made - freed_seen == kAhead) freed_seen = freed_.load(std::memory_order_acquire);
      if (made - freed_seen == kAhead) {
        if (!WaitForRoom()) return;
        freed_seen = freed_.load(std::memory_order_acquire);
      }
      ring_[made % kAhead] = cost;
      made_.store(made + 1, std::memory_order_seq_cst);
      if (caller_asleep_.load(std::memory_order_seq_cst)) {
        std::lock_guard lock(mutex_);
        row_.notify_one();
      }
    }
  } catch (const Cancelled&) {
  }
}

// Sleeps until half the ring is free again, so that the caller wakes the
// worker once in every half ring it takes out, not at every row.
bool UnitCostsAhead::WaitForRoom() {
  const std::uint64_t made = made_.load(std::memory_order_relaxed);
  auto roomy = [&] {
    return cancelled_.load() || made - freed_.load(std::memory_order_seq_cst) <= kAhead / 2;
  };
  worker_asleep_.store(true, std::memory_order_seq_cst);
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, roomy);
  }
  worker_asleep_.store(false, std::memory_order_relaxed);
  return !cancelled_.load();
}

Figure UnitCostsAhead::Next(LoopCheckpoint& waiting) {
  if (!working_) {
    if (rows_in_line_ > 0) {
      --rows_in_line_;
      return Compute(&waiting);
    }
    if (!thread_tried_) StartWorker();
    if (!working_) return Compute(&waiting);
  }
  if (!Ready()) WaitForRow(waiting);
  const Figure cost = ring_[taken_ % kAhead];
  ++taken_;
  freed_.store(taken_, std::memory_order_seq_cst);
  if (worker_asleep_.load(std::memory_order_seq_cst) &&
      made_.load(std::memory_order_relaxed) - taken_ <= kAhead / 2) {
    std::lock_guard lock(mutex_);
    room_.notify_one();
  }
  return cost;
}

// Looks for the row over and over for a short while, then between sleeps
// that the worker ends as it puts a row in. Passes `waiting` once for each
// round of the long loop passed since the last look (at most kRoundsALook:
// rounds passed while the options were shown are not made up for), and at
// least every kPollEvery of looking, so that a row that comes within that
// is awaited with no poll, as a row without a long loop is worked out.
void UnitCostsAhead::WaitForRow(LoopCheckpoint& waiting) {
  using Steady = std::chrono::steady_clock;
  const auto start = Steady::now();
  auto next_poll = start + kPollEvery;
  std::uint64_t seen = rounds_.load(std::memory_order_relaxed);
  while (!Ready()) {
    const std::uint64_t rounds = rounds_.load(std::memory_order_relaxed);
    for (std::uint64_t n = std::min(rounds - seen, kRoundsALook); n > 0 && !Ready(); --n) waiting.Pass();
    const auto now = Steady::now();
    if (now >= next_poll) {
      waiting.Pass();
      next_poll = Steady::now() + kPollEvery;
    }
    seen = rounds_.load(std::memory_order_relaxed);
    if (now < start + kSpin) {
      // A row is usually a fraction of a microsecond away: look again a
      // few times before the clock.
      for (int i = 0; i < 16 && !Ready(); ++i) Pause();
      continue;
    }
    caller_asleep_.store(true, std::memory_order_seq_cst);
    {
      std::unique_lock lock(mutex_);
      row_.wait_for(lock, kSleep, [&] { return made_.load(std::memory_order_seq_cst) != taken_; });
      made_seen_ = made_.load(std::memory_order_acquire);
    }
    caller_asleep_.store(false, std::memory_order_relaxed);
  }
}

}  // namespace quelbix
