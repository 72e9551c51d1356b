#include "itemcost/unit_cost.h"

#include <cmath>

#include "shell/domain_messages.h"

namespace quelbix {
namespace {

using Status = UnitCostStatus;

constexpr std::string_view kZeroUnits = "0 units give a division by 0";
constexpr std::string_view kNegativeBase = "the number of units or the production rate is below 0";
constexpr std::string_view kRateRoundsToZero = "the production rate rounds to 0 units per period";
constexpr std::string_view kLastPeriodAtZero = "the last period starts at 0 units";
constexpr std::string_view kBeyondWholeRange = "the number of units or the production rate is too large to round";

bool Whole(float x) { return std::floor(x) == x; }

// Whether base^exponent has a real, finite value (before any overflow).
Status PowerStatus(long double base, float exponent) {
  if (base < 0.0L && !Whole(exponent)) return Status::kNegativeBase;
  if (base == 0.0L && exponent < 0.0f) return Status::kZeroUnits;
  return Status::kOk;
}

// One store of a step's result; false when it is not a finite float.
bool Store(long double result, float& into) {
  into = static_cast<float>(result);
  return FitsFloat(result);
}

bool InWholeRange(long double x) { return x >= -2147483648.0L && x <= 2147483647.0L; }

// Every step below is one expression in long double, stored as a float;
// `poll` runs between the steps and in every round of the period loop.
template <class Poll>
UnitCostResult Compute(WorkingValues& v, Poll poll) {
  const float N = v.UnitsToProduce;
  const float r = v.ProductionRate;
  const float T1 = v.FirstUnitHours;
  const float PHI = v.SlopeParameter;
  const float LR = v.LaborRate;
  const float M = v.MaterialCost;
  const float B = v.BurdenRatePercent;
  const float I = v.InterestRatePercent;

  if (!(PHI > 0.0f)) return {Status::kSlopeNotPositive};
  v.ProgressExponent = static_cast<float>(logl(PHI) / logl(2.0L));
  const float n = v.ProgressExponent;
  poll();
  const float e = static_cast<float>(n + 1.0L);  // ExponentPlusOne
  if (e == 0.0f) return {Status::kSlopeIsHalf};
  poll();
  const float i = static_cast<float>(I / 100.0L);
  poll();

  UnitCostResult out;
  if (!(r < N && I > 0.0f)) {
    // Undiscounted, strictly from left to right.
    if (Status st = PowerStatus(N, n); st != Status::kOk) return {st};
    if (!Store((B / 100.0L + 1.0L) * powl(N, n) * T1 * LR / e + M, out.UnitCost))
      return {Status::kOutOfRange};
    return out;
  }

  const PeriodCountResult periods = CountPeriods(N, r);
  if (periods.status != Status::kOk) return {periods.status};
  const float P = periods.P;
  poll();
  float D = static_cast<float>(1.0L / (1.0L + i));
  poll();
  if (Status st = PowerStatus(r, e); st != Status::kOk) return {st};
  float S = 0.0f;
  if (!Store(powl(r, e) / (1.0L + i), S)) return {Status::kOutOfRange};
  poll();

  if (P >= 3.0f) {
    const float L = static_cast<float>(P - 1.0L);
    const long double growth_base = 1.0L + i;
    const bool done = ForEachMiddlePeriod(L, [&](long double k) {
      poll();
      // (1 + i)^k is the same in both steps of the round: computed once.
      const long double growth = powl(growth_base, k);
      S = static_cast<float>((powl(r * k, e) - powl((k - 1.0L) * r, e)) / growth + S);
      poll();
      D = static_cast<float>(1.0L / growth + D);
      return std::isfinite(S);
    });
    if (!done) return {Status::kOutOfRange};
  }
  poll();

  // The last period, from (P - 1) * r to N.
  const long double last_start = (P - 1.0L) * r;
  if (Status st = PowerStatus(N, e); st != Status::kOk) return {st};
  if (Status st = PowerStatus(last_start, e); st != Status::kOk)
    return {st == Status::kZeroUnits ? Status::kLastPeriodAtZero : st};
  const long double last_growth = powl(1.0L + i, P);
  if (!Store((powl(N, e) - powl(last_start, e)) / last_growth + S, S)) return {Status::kOutOfRange};
  poll();
  if (!Store(1.0L / last_growth + D, D)) return {Status::kOutOfRange};
  poll();

  if (N == 0.0f) return {Status::kZeroUnits};  // divided by e * N
  if (!Store((B / 100.0L + 1.0L) / (static_cast<long double>(e) * N) * T1 * LR * S + M * static_cast<long double>(D) / P,
             out.UnitCost))
    return {Status::kOutOfRange};
  return out;
}

}  // namespace

std::string_view UnitCostReason(UnitCostStatus status) {
  switch (status) {
    case Status::kOk: return "";
    case Status::kSlopeNotPositive: return kSlopeNotPositive;
    case Status::kSlopeIsHalf: return kSlopeIsHalf;
    case Status::kZeroUnits: return kZeroUnits;
    case Status::kNegativeBase: return kNegativeBase;
    case Status::kLastPeriodAtZero: return kLastPeriodAtZero;
    case Status::kRateRoundsToZero: return kRateRoundsToZero;
    case Status::kBeyondWholeRange: return kBeyondWholeRange;
    case Status::kOutOfRange: return kOutOfRange;
  }
  return kOutOfRange;
}

PeriodCountResult CountPeriods(float units, float rate) {
  // Nearest whole numbers, halves to even (the default rounding mode).
  const long double whole_units = nearbyintl(units);
  const long double whole_rate = nearbyintl(rate);
  if (!InWholeRange(whole_units) || !InWholeRange(whole_rate)) return {Status::kBeyondWholeRange};
  if (whole_rate == 0.0L) return {Status::kRateRoundsToZero};
  const auto remainder = static_cast<std::int64_t>(whole_units) % static_cast<std::int64_t>(whole_rate);
  if (remainder == 0) return {Status::kOk, static_cast<float>(static_cast<long double>(units) / rate)};
  return {Status::kOk, static_cast<float>(floorl(static_cast<long double>(units) / rate + 1.0L))};
}

UnitCostResult ComputeUnitCost(WorkingValues& values) {
  return Compute(values, [] {});
}

UnitCostResult ComputeUnitCost(Session& s) {
  return Compute(s.values, [&s] { PollF1Trap(s); });
}

}  // namespace quelbix
