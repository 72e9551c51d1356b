// ComputeUnitCost per call in both forms at everyday sizes: undiscounted
// (all units in one period, or no interest) and discounted over a few
// periods and over a year of weeks. The 10,000,000-period row is in
// unit_cost_bench.
#include <benchmark/benchmark.h>

#include "itemcost/unit_cost.h"

namespace quelbix {
namespace {

UnitCostInputs Parameters(float units, float rate, float interest) {
  return {units, rate, 1000.0f, 0.8f, 10.0f, 50.0f, 100.0f, interest};
}

void BM_UnitCost(benchmark::State& state, float units, float rate, float interest) {
  const UnitCostInputs in = Parameters(units, rate, interest);
  for (auto _ : state) {
    Figure UnitCost = ComputeUnitCost(in);
    benchmark::DoNotOptimize(UnitCost);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_UnitCost, undiscounted_no_interest, 300.0f, 25.0f, 0.0f);
BENCHMARK_CAPTURE(BM_UnitCost, undiscounted_one_period, 20.0f, 25.0f, 10.0f);
BENCHMARK_CAPTURE(BM_UnitCost, discounted_12_periods, 300.0f, 25.0f, 10.0f);
BENCHMARK_CAPTURE(BM_UnitCost, discounted_52_periods, 5200.0f, 100.0f, 0.2f);

}  // namespace
}  // namespace quelbix
