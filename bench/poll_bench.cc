// The cost of polling the F1 trap when nothing is pending, against the loop
// it sits in: three powl calls, as in one period of the unit cost model.
#include <benchmark/benchmark.h>

#include <cmath>

#include "shell/session.h"
#include "support/keyboards.h"

namespace quelbix {
namespace {

using namespace test;

void BM_PollF1TrapIdle(benchmark::State& state) {
  F1Trap trap;
  EnterForever keys;
  Console console(keys, trap);
  Session session(console);
  trap.Arm();
  for (auto _ : state) {
    PollF1Trap(session);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PollF1TrapIdle);

long double ThreePowers(long double k, long double e) {
  return (powl(k, e) - powl(k - 1.0L, e)) / powl(1.1L, k);
}

void BM_ThreePowers(benchmark::State& state) {
  long double e = 0.678072L, k = 2.0L, sum = 0.0L;
  for (auto _ : state) {
    sum += ThreePowers(k, e);
    k = k < 1000.0L ? k + 1.0L : 2.0L;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ThreePowers);

void BM_ThreePowersWithPoll(benchmark::State& state) {
  F1Trap trap;
  EnterForever keys;
  Console console(keys, trap);
  Session session(console);
  trap.Arm();
  long double e = 0.678072L, k = 2.0L, sum = 0.0L;
  for (auto _ : state) {
    PollF1Trap(session);
    sum += ThreePowers(k, e);
    k = k < 1000.0L ? k + 1.0L : 2.0L;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ThreePowersWithPoll);

}  // namespace
}  // namespace quelbix
