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

struct UnitCostResult {
  Figure ProgressExponent;  // n = ln(PHI) / ln(2); none for a slope of 0 or below
  Figure UnitCost;
};

// Every step is one expression in long double, stored as a float. The
// discounted form's loop over the middle periods passes `checkpoint`, if
// given, in every round: it is the one step whose length has no bound.
UnitCostResult ComputeUnitCost(const UnitCostInputs& in, LoopCheckpoint* checkpoint = nullptr);

// The number of production periods of `ProductionRate` units for
// `UnitsToProduce` units: the quotient of the values when the rounded units
// divide evenly by the rounded rate, else floor(units / rate + 1).
Figure CountPeriods(float UnitsToProduce, float ProductionRate);

// Calls visit(k) for k = first, first + 1, ... (first: 2 unless given)
// while k <= last, k a whole number held in long double, until visit returns
// false; returns false when it stopped early. The same values as a float counter wherever that one is exact (up
// to 2^24), and exact beyond, where a float counter stops advancing. `last`
// must be below 2^64; the model's is below 2^33, as units and rate are
// rounded into the 32-bit range and the rate is above .5 in size.
template <class Visit>
bool ForEachMiddlePeriod(float last, Visit&& visit, std::uint64_t first = 2) {
  const Long limit = last;
  for (std::uint64_t k = first; static_cast<Long>(k) <= limit; ++k)
    if (!visit(static_cast<Long>(k))) return false;
  return true;
}

}  // namespace quelbix
