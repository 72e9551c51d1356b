// The unit cost model's discounted form with 10,000,000 periods, against a
// bare loop of three powl calls a period; the time from an F1 press during
// that computation until the options prompt waits for its key; and three
// ratios, each measured within one run: the model's time a period against
// the bare loop's, and two 20-row tables against a table of one row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <utility>

#include "itemcost/cost_parameters.h"
#include "itemcost/sensitivity_table.h"
#include "itemcost/unit_cost.h"
#include "shell/session.h"

namespace quelbix {
namespace {

using Clock = std::chrono::steady_clock;

// The number of units, or a thousandth of it with QUELBIX_BENCH_QUICK set
// (the test suite's one brief run of every benchmark: the same code, no
// figure worth reading).
float Units(float units) {
  static const bool quick = std::getenv("QUELBIX_BENCH_QUICK") != nullptr;
  return quick ? units / 1000 : units;
}

// 10,000,000 units at 1 a period: periods 2 to 9,999,999 are middle ones.
// A small interest rate keeps (1 + i)^k well inside the long double range.
UnitCostInputs TenMillionPeriods() { return {Units(10000000), 1, 100, 0.8f, 10, 5, 50, 0.001f}; }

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

// Seconds taken by `run`.
template <class Run>
double Seconds(Run&& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The shortest of `rounds` runs of each of `a` and `b`, taken in turns, so
// that both see the same machine; the ratio a / b is the figure.
template <class A, class B>
std::pair<double, double> FastestOfEach(int rounds, A&& a, B&& b) {
  double best_a = 1e300, best_b = 1e300;
  for (int i = 0; i < rounds; ++i) {
    best_a = std::min(best_a, Seconds(a));
    best_b = std::min(best_b, Seconds(b));
  }
  return {best_a, best_b};
}

// 1,000,000 units at 1 a period.
WorkingValues MillionPeriods() {
  WorkingValues v;
  v.UnitsToProduce = Units(1000000);
  v.ProductionRate = 1;
  v.FirstUnitHours = 100;
  v.SlopeParameter = 0.8f;
  v.LaborRate = 10;
  v.MaterialCost = 5;
  v.BurdenRatePercent = 50;
  v.InterestRatePercent = 0.001f;
  return v;
}

// The model's time a period (at 1,000,000 periods), without polls and with
// the session's checkpoint in every round, against the bare loop of three
// powers a period over the same periods.
void BM_PeriodTimeAgainstBareLoop(benchmark::State& state) {
  const WorkingValues v = MillionPeriods();
  const UnitCostInputs in{v.UnitsToProduce, v.ProductionRate, v.FirstUnitHours,    v.SlopeParameter,
                          v.LaborRate,      v.MaterialCost,   v.BurdenRatePercent, v.InterestRatePercent};
  const float r = in.ProductionRate;
  const float e = static_cast<float>(static_cast<float>(logl(in.SlopeParameter) / logl(2.0L)) + 1.0L);
  const long double growth_base = 1.0L + static_cast<float>(in.InterestRatePercent / 100.0L);
  const long double last = in.UnitsToProduce / r - 1.0L;
  const double periods = static_cast<double>(last - 1.0L);
  auto bare = [&] {
    long double sum = 0;
    for (long double k = 2; k <= last; k += 1) sum += (powl(r * k, e) - powl((k - 1.0L) * r, e)) / powl(growth_base, k);
    benchmark::DoNotOptimize(sum);
  };
  F1Trap trap;
  ContinueKeyboard keys;
  Console console(keys, trap);
  Session session(console);
  trap.Arm();
  // The fastest of seven: with three, either ratio moved by 0.05 from run
  // to run, across its goal.
  constexpr int kRounds = 7;
  for (auto _ : state) {
    const auto [model, bare_a] = FastestOfEach(kRounds, [&] { benchmark::DoNotOptimize(ComputeUnitCost(in)); }, bare);
    const auto [polled, bare_b] = FastestOfEach(kRounds, [&] { benchmark::DoNotOptimize(ComputeUnitCost(in, &session)); }, bare);
    const double bare_best = std::min(bare_a, bare_b);
    state.counters["bare_ns_per_period"] = bare_best / periods * 1e9;
    state.counters["model_ns_per_period"] = model / periods * 1e9;
    state.counters["polled_ns_per_period"] = polled / periods * 1e9;
    state.counters["ratio"] = model / bare_best;
    state.counters["ratio_polled"] = polled / bare_best;
  }
}
BENCHMARK(BM_PeriodTimeAgainstBareLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Answers "Try another set of data (Y/N) > " with "n".
class NoMoreKeyboard : public Keyboard {
 public:
  Key WaitKey() override {
    enter_next_ = !enter_next_;
    return enter_next_ ? Key::Char('n') : Key::Of(KeyCode::kEnter);
  }

 private:
  bool enter_next_ = false;
};

// A whole sensitivity table, as the item cost calculation runs it.
void RunTable(const WorkingValues& values, const SweepSetting& sweep) {
  F1Trap trap;
  NoMoreKeyboard keys;
  Console console(keys, trap);
  Session session(console);
  session.StartingValues() = values;
  trap.Arm();
  benchmark::DoNotOptimize(RunSensitivityTable(session, sweep));
}

// A sweep of the cost parameter of `swept`, found in the program's table.
SweepSetting Sweep(float WorkingValues::*swept, float LowerLimit, float UpperLimit, float StepSize) {
  const CostParameter* parameter = nullptr;
  for (const CostParameter& p : kCostParameters)
    if (p.entry.value == swept) parameter = &p;
  if (parameter == nullptr) std::abort();  // no such cost parameter: no figure
  return {.swept = parameter, .LowerLimit = LowerLimit, .UpperLimit = UpperLimit, .StepSize = StepSize};
}

// A 20-row table against its one row `alone`: the time of the table over
// the time of that row's table.
void TableAgainstOneRow(benchmark::State& state, const SweepSetting& table, const SweepSetting& alone) {
  const WorkingValues v = MillionPeriods();
  for (auto _ : state) {
    const auto [rows, row] = FastestOfEach(1, [&] { RunTable(v, table); }, [&] { RunTable(v, alone); });
    state.counters["table_ms"] = rows * 1e3;
    state.counters["one_row_ms"] = row * 1e3;
    state.counters["ratio"] = rows / row;
  }
}

// Labor rates 10 to 29 by 1 at 1,000,000 periods, against the first row.
void BM_LaborRateTableAgainstOneRow(benchmark::State& state) {
  TableAgainstOneRow(state, Sweep(&WorkingValues::LaborRate, 10, 29, 1), Sweep(&WorkingValues::LaborRate, 10, 10, 0));
}
BENCHMARK(BM_LaborRateTableAgainstOneRow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Units 50,000 to 1,000,000 by 50,000 at 1 a period, against the last row.
void BM_UnitsTableAgainstLastRow(benchmark::State& state) {
  TableAgainstOneRow(state, Sweep(&WorkingValues::UnitsToProduce, Units(50000), Units(1000000), Units(50000)),
                     Sweep(&WorkingValues::UnitsToProduce, Units(1000000), Units(1000000), 0));
}
BENCHMARK(BM_UnitsTableAgainstLastRow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace quelbix
