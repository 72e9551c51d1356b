#include "itemcost/unit_cost.h"

#include <cmath>

namespace quelbix {
namespace {

bool Whole(float x) { return std::floor(x) == x; }

// Whether base^exponent has a real, finite value (before any overflow).
Reason PowerReason(Long base, float exponent) {
  if (base < 0.0L && !Whole(exponent)) return Reason::kNegativeBase;
  if (base == 0.0L && exponent < 0.0f) return Reason::kZeroUnits;
  return Reason::kNone;
}

bool InWholeRange(Long x) { return x >= -2147483648.0L && x <= 2147483647.0L; }

// The sums of the discounted form over the periods computed so far.
struct PeriodSums {
  float DiscountFactors = 0.0f;  // D: the sum of the period factors 1 / (1 + i)^k
  float DiscountedHours = 0.0f;  // S: the sum of the discounted period terms H(end) - H(start), times e / T1
};
using Sums = Result<PeriodSums>;

// The parts of the cost that both forms share.
struct Common {
  const UnitCostInputs& in;
  float ExponentPlusOne;   // e
  float InterestFraction;  // i = I / 100
};

// B / 100 + 1, times N^n, T1 and LR, over e; plus M: strictly from left to
// right. This is H(N) / N x LR x (1 + B / 100) + M, with N^n for N^e / N.
Figure UndiscountedUnitCost(const Common& c, float ProgressExponent) {
  const UnitCostInputs& in = c.in;
  if (Reason why = PowerReason(in.UnitsToProduce, ProgressExponent); why != Reason::kNone) return Figure::None(why);
  return Stored(BurdenFactor(in.BurdenRatePercent) * powl(in.UnitsToProduce, ProgressExponent) * in.FirstUnitHours *
                    in.LaborRate / c.ExponentPlusOne +
                in.MaterialCost);
}

// The periods summed so far: periods 1 to `period`, and the power e of the
// point where the last of them ends. That point, r for period 1 and r k for
// a middle period k, is the long double the next period computes for its
// start, ((k + 1) - 1) r: one power serves both periods.
struct PeriodWalk {
  PeriodSums sums;
  std::uint64_t period = 0;
  Long end_power = 0.0L;
};
using Walk = Result<PeriodWalk>;

// Period 1, from 0 to r units.
Walk FirstPeriod(const Common& c) {
  const float r = c.in.ProductionRate;
  PeriodWalk walk;
  walk.sums.DiscountFactors = static_cast<float>(1.0L / (1.0L + c.InterestFraction));
  if (Reason why = PowerReason(r, c.ExponentPlusOne); why != Reason::kNone) return Walk::None(why);
  walk.end_power = powl(r, c.ExponentPlusOne);
  const Figure hours = Stored(walk.end_power / (1.0L + c.InterestFraction));
  if (!hours.HasValue()) return Walk::None(hours.reason);
  walk.sums.DiscountedHours = hours.value;
  walk.period = 1;
  return Walk{walk};
}

// Periods walk.period + 1 to P - 1, each of r units, from (k - 1) r to k r.
Walk AddMiddlePeriods(const Common& c, float PeriodCount, PeriodWalk walk, LoopCheckpoint* checkpoint) {
  if (PeriodCount < 3.0f) return Walk{walk};
  const float r = c.in.ProductionRate;
  const float e = c.ExponentPlusOne;
  const float LastMiddlePeriod = static_cast<float>(PeriodCount - 1.0L);
  const Long growth_base = 1.0L + c.InterestFraction;
  const bool done = ForEachMiddlePeriod(
      LastMiddlePeriod,
      [&](Long k) {
        if (checkpoint != nullptr) checkpoint->Pass();
        // (1 + i)^k is the same in both sums: computed once.
        const Long growth = powl(growth_base, k);
        const Long start_power = walk.end_power;  // ((k - 1) r)^e
        walk.end_power = powl(r * k, e);
        walk.period = static_cast<std::uint64_t>(k);
        walk.sums.DiscountedHours =
            static_cast<float>((walk.end_power - start_power) / growth + walk.sums.DiscountedHours);
        walk.sums.DiscountFactors = static_cast<float>(1.0L / growth + walk.sums.DiscountFactors);
        return std::isfinite(walk.sums.DiscountedHours);
      },
      walk.period + 1);
  if (!done) return Walk::None(Reason::kOutOfRange);
  return Walk{walk};
}

// The last period, from (P - 1) r to N.
Sums AddLastPeriod(const Common& c, float PeriodCount, const PeriodWalk& walk) {
  const float N = c.in.UnitsToProduce;
  const float e = c.ExponentPlusOne;
  const Long start = (PeriodCount - 1.0L) * c.in.ProductionRate;
  if (Reason why = PowerReason(N, e); why != Reason::kNone) return Sums::None(why);
  if (Reason why = PowerReason(start, e); why != Reason::kNone)
    return Sums::None(why == Reason::kZeroUnits ? Reason::kLastPeriodAtZero : why);
  // Where P - 1 is the number of the period before, (P - 1) r is the very
  // long double that period ended at. Otherwise (P not whole, or P - 1
  // rounded as a float beyond 2^24) it is a point of its own.
  const Long start_power =
      static_cast<Long>(walk.period) == PeriodCount - 1.0L ? walk.end_power : powl(start, e);
  const Long growth = powl(1.0L + c.InterestFraction, PeriodCount);
  PeriodSums sums = walk.sums;
  const Figure hours = Stored((powl(N, e) - start_power) / growth + sums.DiscountedHours);
  if (!hours.HasValue()) return Sums::None(hours.reason);
  sums.DiscountedHours = hours.value;
  const Figure factors = Stored(1.0L / growth + sums.DiscountFactors);
  if (!factors.HasValue()) return Sums::None(factors.reason);
  sums.DiscountFactors = factors.value;
  return Sums{sums};
}

// B / 100 + 1, over e N, times T1, LR and S; plus M D / P, the materials at
// the mean of the period factors.
Figure DiscountedUnitCost(const Common& c, float PeriodCount, const PeriodSums& sums) {
  const UnitCostInputs& in = c.in;
  if (in.UnitsToProduce == 0.0f) return Figure::None(Reason::kZeroUnits);
  return Stored(BurdenFactor(in.BurdenRatePercent) / (static_cast<Long>(c.ExponentPlusOne) * in.UnitsToProduce) *
                    in.FirstUnitHours * in.LaborRate * sums.DiscountedHours +
                in.MaterialCost * static_cast<Long>(sums.DiscountFactors) / PeriodCount);
}

Figure Discounted(const Common& c, LoopCheckpoint* checkpoint) {
  const Figure periods = CountPeriods(c.in.UnitsToProduce, c.in.ProductionRate);
  if (!periods.HasValue()) return periods;
  const float PeriodCount = periods.value;
  Walk walk = FirstPeriod(c);
  if (walk.HasValue()) walk = AddMiddlePeriods(c, PeriodCount, walk.value, checkpoint);
  if (!walk.HasValue()) return Figure::None(walk.reason);
  const Sums sums = AddLastPeriod(c, PeriodCount, walk.value);
  if (!sums.HasValue()) return Figure::None(sums.reason);
  return DiscountedUnitCost(c, PeriodCount, sums.value);
}

}  // namespace

Figure CountPeriods(float UnitsToProduce, float ProductionRate) {
  // Nearest whole numbers, halves to even (the default rounding mode).
  const Long whole_units = nearbyintl(UnitsToProduce);
  const Long whole_rate = nearbyintl(ProductionRate);
  if (!InWholeRange(whole_units) || !InWholeRange(whole_rate)) return Figure::None(Reason::kBeyondWholeRange);
  if (whole_rate == 0.0L) return Figure::None(Reason::kRateRoundsToZero);
  const Long quotient = static_cast<Long>(UnitsToProduce) / ProductionRate;
  if (static_cast<std::int64_t>(whole_units) % static_cast<std::int64_t>(whole_rate) == 0)
    return Figure{static_cast<float>(quotient)};
  return Figure{static_cast<float>(floorl(quotient + 1.0L))};
}

UnitCostResult ComputeUnitCost(const UnitCostInputs& in, LoopCheckpoint* checkpoint) {
  UnitCostResult out;
  out.ProgressExponent = ProgressExponentOf(in.SlopeParameter);
  if (!out.ProgressExponent.HasValue()) {
    out.UnitCost = Figure::None(out.ProgressExponent.reason);
    return out;
  }
  const float n = out.ProgressExponent.value;
  const Common c{in, ExponentPlusOneOf(n), static_cast<float>(in.InterestRatePercent / 100.0L)};
  if (c.ExponentPlusOne == 0.0f) {
    out.UnitCost = Figure::None(Reason::kSlopeIsHalf);
  } else if (!(in.ProductionRate < in.UnitsToProduce && in.InterestRatePercent > 0.0f)) {
    out.UnitCost = UndiscountedUnitCost(c, n);
  } else {
    out.UnitCost = Discounted(c, checkpoint);
  }
  return out;
}

}  // namespace quelbix
