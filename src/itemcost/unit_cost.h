// The unit cost model: the cost of one unit from the eight cost parameters,
// undiscounted when all units fit into one production period or the interest
// rate is not positive, otherwise discounted period by period.
//
// Both forms rest on the integral form of the progress function: the hours
// of the first x units are taken as H(x) = T1 x^e / e, with e = n + 1.
#pragma once

#include <cstdint>

#include "shell/numeric.h"

namespace quelbix {

struct UnitCostInputs {
  float UnitsToProduce = 0.0f;       // N
  float ProductionRate = 0.0f;       // r, units per period
  float FirstUnitHours = 0.0f;       // T1
  float SlopeParameter = 0.0f;       // PHI
  float LaborRate = 0.0f;            // LR, $ per hour
  float MaterialCost = 0.0f;         // M, $ per unit
  float BurdenRatePercent = 0.0f;    // B, % of direct labor
  float InterestRatePercent = 0.0f;  // I, % per period
};

// The sums of the discounted form over the periods computed so far.
struct PeriodSums {
  float DiscountFactors = 0.0f;  // D: the sum of the period factors 1 / (1 + i)^k
  float DiscountedHours = 0.0f;  // S: the sum of the discounted period terms H(end) - H(start), times e / T1
};

// What one call's period sums leave for the next calls, such as the rows of
// one table. The sums of periods 1 to k depend on r, e and i alone, not on
// N, T1, LR, M or B. So a call for the same r, e and i (bit for bit) takes
// the walk kept here as far as it goes, if it needs at least that far, and
// adds only the periods beyond it; any other call starts from period 1.
// Either way the call then keeps its own walk here, and the first middle
// period, if any, whose S went beyond the float range (later calls needing
// that period have no result at once). A walk is kept only when the loop
// over the middle periods has ended: a call left through its checkpoint
// leaves the memo as it was. The results are the same with a memo as
// without; it only saves work. The caller owns it, for the calls it serves
// (the sensitivity table: one table); only the model reads or writes it.
class PeriodSumsMemo {
 private:
  friend struct PeriodSumsMemoKeeper;  // the model's own, in unit_cost.cc

  // The discounted form's periods summed so far: periods 1 to `period`, and
  // the power e of the point where the last of them ends. That point, r for
  // period 1 and r k for a middle period k, is the very long double the next
  // period computes for its start, ((k + 1) - 1) r, so its power is the very
  // power that period would compute: taken once, it serves both.
  struct Walk {
    PeriodSums sums;
    std::uint64_t period = 0;
    Long end_power = 0.0L;
  };

  bool holds = false;  // a walk for the three values below
  float ProductionRate = 0.0f;
  float ExponentPlusOne = 0.0f;
  float InterestFraction = 0.0f;
  Walk walk;
  std::uint64_t beyond_range_period = 0;  // 0: none met past the walk
};

// Every step is one expression in long double, stored as a float. The
// discounted form's loop over the middle periods passes `checkpoint`, if
// given, in every round: it is the one step whose length has no bound.
// `memo`, if given, carries period sums from call to call (see above).
// The result is the unit cost; its exponent n is ProgressExponentOf the
// slope, which a caller that keeps it takes from there.
Figure ComputeUnitCost(const UnitCostInputs& in, LoopCheckpoint* checkpoint = nullptr,
                               PeriodSumsMemo* memo = nullptr);

// The number of production periods of `ProductionRate` units for
// `UnitsToProduce` units: the quotient of the values when the rounded units
// divide evenly by the rounded rate, else floor(units / rate + 1).
Figure CountPeriods(float UnitsToProduce, float ProductionRate);

}  // namespace quelbix
