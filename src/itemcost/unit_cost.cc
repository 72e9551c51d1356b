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

// Period 1, from 0 to r units.
Sums FirstPeriod(const Common& c) {
  const float r = c.in.ProductionRate;
  PeriodSums sums;
  sums.DiscountFactors = static_cast<float>(1.0L / (1.0L + c.InterestFraction));
  if (Reason why = PowerReason(r, c.ExponentPlusOne); why != Reason::kNone) return Sums::None(why);
  const Figure hours = Stored(powl(r, c.ExponentPlusOne) / (1.0L + c.InterestFraction));
  if (!hours.HasValue()) return Sums::None(hours.reason);
  sums.DiscountedHours = hours.value;
  return Sums{sums};
}

// Periods 2 to P - 1, each of r units, from (k - 1) r to k r.
Sums AddMiddlePeriods(const Common& c, float PeriodCount, PeriodSums sums, LoopCheckpoint* checkpoint) {
  if (PeriodCount < 3.0f) return Sums{sums};
  const float r = c.in.ProductionRate;
  const float e = c.ExponentPlusOne;
  const float LastMiddlePeriod = static_cast<float>(PeriodCount - 1.0L);
  const Long growth_base = 1.0L + c.InterestFraction;
  const bool done = ForEachMiddlePeriod(LastMiddlePeriod, [&](Long k) {
    if (checkpoint != nullptr) checkpoint->Pass();
    // (1 + i)^k is the same in both sums: computed once.
    const Long growth = powl(growth_base, k);
    sums.DiscountedHours =
        static_cast<float>((powl(r * k, e) - powl((k - 1.0L) * r, e)) / growth + sums.DiscountedHours);
    sums.DiscountFactors = static_cast<float>(1.0L / growth + sums.DiscountFactors);
    return std::isfinite(sums.DiscountedHours);
  });
  if (!done) return Sums::None(Reason::kOutOfRange);
  return Sums{sums};
}

// The last period, from (P - 1) r to N.
Sums AddLastPeriod(const Common& c, float PeriodCount, PeriodSums sums) {
  const float N = c.in.UnitsToProduce;
  const float e = c.ExponentPlusOne;
  const Long start = (PeriodCount - 1.0L) * c.in.ProductionRate;
  if (Reason why = PowerReason(N, e); why != Reason::kNone) return Sums::None(why);
  if (Reason why = PowerReason(start, e); why != Reason::kNone)
    return Sums::None(why == Reason::kZeroUnits ? Reason::kLastPeriodAtZero : why);
  const Long growth = powl(1.0L + c.InterestFraction, PeriodCount);
  const Figure hours = Stored((powl(N, e) - powl(start, e)) / growth + sums.DiscountedHours);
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
  Sums sums = FirstPeriod(c);
  if (sums.HasValue()) sums = AddMiddlePeriods(c, PeriodCount, sums.value, checkpoint);
  if (sums.HasValue()) sums = AddLastPeriod(c, PeriodCount, sums.value);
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
