// The unit cost model's discounted form with 10,000,000 periods, against a
// bare loop of the same three powl calls a period; and the time from an F1
// press during that computation until the options prompt waits for its key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "itemcost/unit_cost.h"
#include "shell/session.h"

namespace quelbix {
namespace {

using Clock = std::chrono::steady_clock;

// 10,000,000 units at 1 a period: periods 2 to 9,999,999 are middle ones.
// A small interest rate keeps (1 + i)^k well inside the long double range.
UnitCostInputs TenMillionPeriods() { return {10000000, 1, 100, 0.8f, 10, 5, 50, 0.001f}; }

// Answers every options prompt with "1" (continue) and notes when the
// prompt first waits for a key after a press.
class ContinueKeyboard : public Keyboard {
 public:
  Key WaitKey() override {
    if (!enter_next_) {
      prompt_at_.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
      enter_next_ = true;
      return Key::Char('1');
    }
    enter_next_ = false;
    return Key::Of(KeyCode::kEnter);
  }
  std::atomic<Clock::rep> prompt_at_{0};

 private:
  bool enter_next_ = false;
};

void BM_BareThreePowers(benchmark::State& state) {
  const UnitCostInputs v = TenMillionPeriods();
  const float r = v.ProductionRate;
  const float e = static_cast<float>(static_cast<float>(logl(v.SlopeParameter) / logl(2.0L)) + 1.0L);
  const long double growth_base = 1.0L + static_cast<float>(v.InterestRatePercent / 100.0L);
  const long double last = v.UnitsToProduce / r - 1.0L;
  for (auto _ : state) {
    long double sum = 0;
    for (long double k = 2; k <= last; k += 1) sum += (powl(r * k, e) - powl((k - 1.0L) * r, e)) / powl(growth_base, k);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns_per_period"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(last - 1.0L),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareThreePowers)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ComputeUnitCostNoPolls(benchmark::State& state) {
  const UnitCostInputs in = TenMillionPeriods();
  for (auto _ : state) benchmark::DoNotOptimize(ComputeUnitCost(in));
}
BENCHMARK(BM_ComputeUnitCostNoPolls)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ComputeUnitCostPolled(benchmark::State& state) {
  F1Trap trap;
  ContinueKeyboard keys;
  Console console(keys, trap);
  Session session(console);
  const UnitCostInputs in = TenMillionPeriods();
  trap.Arm();
  for (auto _ : state) benchmark::DoNotOptimize(ComputeUnitCost(in, &session));
}
BENCHMARK(BM_ComputeUnitCostPolled)->Unit(benchmark::kMillisecond)->Iterations(1);

// F1 pressed from another thread at 97 ms, 211 ms, ... into the row; the
// latency is the time from the press until the options prompt waits for
// its key (the options prompt then continues the computation).
void BM_F1KeyToPromptDuringTheRow(benchmark::State& state) {
  F1Trap trap;
  ContinueKeyboard keys;
  Console console(keys, trap);
  Session session(console);
  const UnitCostInputs in = TenMillionPeriods();
  trap.Arm();
  double worst_us = 0, total_us = 0;
  int presses = 0;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread presser([&] {
      auto next = Clock::now();
      for (int n = 0; !done.load(); ++n) {
        next += std::chrono::milliseconds(97 + 17 * (n % 7));
        std::this_thread::sleep_until(next);
        if (done.load()) break;
        keys.prompt_at_.store(0);
        const auto pressed = Clock::now();
        if (!trap.Catch()) continue;
        Clock::rep at = 0;
        while ((at = keys.prompt_at_.load(std::memory_order_acquire)) == 0 && !done.load()) std::this_thread::yield();
        if (at == 0) break;
        const double us = std::chrono::duration<double, std::micro>(Clock::time_point(Clock::duration(at)) - pressed).count();
        worst_us = std::max(worst_us, us);
        total_us += us;
        ++presses;
      }
    });
    benchmark::DoNotOptimize(ComputeUnitCost(in, &session));
    done.store(true);
    presser.join();
  }
  state.counters["presses"] = presses;
  state.counters["worst_us"] = worst_us;
  state.counters["mean_us"] = presses > 0 ? total_us / presses : 0.0;
}
BENCHMARK(BM_F1KeyToPromptDuringTheRow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace quelbix
