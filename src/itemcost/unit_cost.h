// The unit cost model: the cost of one unit from the eight cost parameters,
// undiscounted when all units fit into one production period or the interest
// rate is not positive, otherwise discounted period by period.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/session.h"
#include "shell/working_values.h"

namespace quelbix {

enum class UnitCostStatus {
  kOk,
  kSlopeNotPositive,   // no logarithm of the slope parameter
  kSlopeIsHalf,        // the exponent plus one is 0
  kZeroUnits,          // 0 units raised to a negative power, or divided by
  kNegativeBase,       // a negative base raised to a power that is not whole
  kLastPeriodAtZero,   // the last period starts at 0 units, raised to a negative power
  kRateRoundsToZero,   // no remainder by a rate of 0 whole units
  kBeyondWholeRange,   // units or rate cannot be rounded to a 32-bit whole number
  kOutOfRange,         // a stored value would not be a finite float
};

// The reason written after "No result: " for a status other than kOk.
std::string_view UnitCostReason(UnitCostStatus status);

struct UnitCostResult {
  UnitCostStatus status = UnitCostStatus::kOk;
  float UnitCost = 0.0f;  // only when status is kOk
};

// Reads the eight cost parameters from `values` and stores the new progress
// exponent into values.ProgressExponent (left as it was when the slope
// parameter has no logarithm). Polls nothing.
UnitCostResult ComputeUnitCost(WorkingValues& values);
// The same on the session's working values, polling the F1 trap between the
// steps and in every round of the period loop.
UnitCostResult ComputeUnitCost(Session& s);

struct PeriodCountResult {
  UnitCostStatus status = UnitCostStatus::kOk;
  float P = 0.0f;
};

// The number of production periods of `rate` units for `units` units: the
// quotient of the values when the rounded units divide evenly by the rounded
// rate, else floor(units / rate + 1).
PeriodCountResult CountPeriods(float units, float rate);

// Calls visit(k) for k = 2, 3, ... while k <= last, k a whole number held in
// long double, until visit returns false; returns false when it stopped
// early. The same values as a float counter wherever that one is exact (up
// to 2^24), and exact beyond, where a float counter stops advancing. `last`
// must be below 2^64; the model's is below 2^33, as units and rate are
// rounded into the 32-bit range and the rate is above .5 in size.
template <class Visit>
bool ForEachMiddlePeriod(float last, Visit&& visit) {
  const long double limit = last;
  for (std::uint64_t k = 2; static_cast<long double>(k) <= limit; ++k)
    if (!visit(static_cast<long double>(k))) return false;
  return true;
}

}  // namespace quelbix
