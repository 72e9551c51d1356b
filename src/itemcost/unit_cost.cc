#include "itemcost/unit_cost.h"

#include <bit>
#include <cmath>

#include "itemcost/middle_periods.h"

namespace quelbix {

// The one reader and writer of a PeriodSumsMemo.
struct PeriodSumsMemoKeeper {
  using Walk = PeriodSumsMemo::Walk;

  static bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

  // Whether the memo's walk is one for these r, e and i.
  static bool HoldsWalkFor(const PeriodSumsMemo& memo, float r, float e, float i) {
    return memo.holds && SameBits(memo.ProductionRate, r) && SameBits(memo.ExponentPlusOne, e) &&
           SameBits(memo.InterestFraction, i);
  }
  static const Walk& KeptWalk(const PeriodSumsMemo& memo) { return memo.walk; }
  static std::uint64_t BeyondRangePeriod(const PeriodSumsMemo& memo) { return memo.beyond_range_period; }

  static void Keep(PeriodSumsMemo& memo, float r, float e, float i, const Walk& walk, std::uint64_t beyond_range) {
    memo.holds = true;
    memo.ProductionRate = r;
    memo.ExponentPlusOne = e;
    memo.InterestFraction = i;
    memo.walk = walk;
    memo.beyond_range_period = beyond_range;
  }
};

namespace {

using PeriodWalk = PeriodSumsMemoKeeper::Walk;

bool Whole(float x) { return std::floor(x) == x; }

// Whether base^exponent has a real, finite value (before any overflow).
Reason PowerReason(Long base, float exponent) {
  if (base < 0.0L && !Whole(exponent)) return Reason::kNegativeBase;
  if (base == 0.0L && exponent < 0.0f) return Reason::kZeroUnits;
  return Reason::kNone;
}

bool InWholeRange(Long x) { return x >= -2147483648.0L && x <= 2147483647.0L; }

using Sums = Result<PeriodSums>;
using Walk = Result<PeriodWalk>;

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

// Adds periods walk.period + 1 to L, each of r units, from (k - 1) r to k r,
// to `walk`, one whole period at a time. Returns 0, or the period whose S
// went beyond the float range: `walk` then holds the periods before it.
std::uint64_t AddMiddlePeriods(const Common& c, float LastMiddlePeriod, PeriodWalk& walk,
                               LoopCheckpoint* checkpoint) {
  const float r = c.in.ProductionRate;
  const float e = c.ExponentPlusOne;
  const Long growth_base = 1.0L + c.InterestFraction;
  std::uint64_t beyond_range = 0;
  ForEachMiddlePeriod(
      LastMiddlePeriod,
      [&](Long k) {
        if (checkpoint != nullptr) checkpoint->Pass();
        // (1 + i)^k is the same in both sums: computed once.
        const Long growth = powl(growth_base, k);
        const Long end_power = powl(r * k, e);  // walk.end_power is ((k - 1) r)^e
        const float hours = static_cast<float>((end_power - walk.end_power) / growth + walk.sums.DiscountedHours);
        if (!std::isfinite(hours)) {
          beyond_range = static_cast<std::uint64_t>(k);
          return false;
        }
        walk.sums.DiscountedHours = hours;
        walk.sums.DiscountFactors = static_cast<float>(1.0L / growth + walk.sums.DiscountFactors);
        walk.end_power = end_power;
        walk.period = static_cast<std::uint64_t>(k);
        return true;
      },
      walk.period + 1);
  return beyond_range;
}

// The last period, from (P - 1) r to N.
Sums AddLastPeriod(const Common& c, float PeriodCount, const PeriodWalk& walk) {
  const float N = c.in.UnitsToProduce;
  const float e = c.ExponentPlusOne;
  const Long start = (PeriodCount - 1.0L) * c.in.ProductionRate;
  if (Reason why = PowerReason(N, e); why != Reason::kNone) return Sums::None(why);
  if (Reason why = PowerReason(start, e); why != Reason::kNone) return Sums::None(why);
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

Figure Discounted(const Common& c, LoopCheckpoint* checkpoint, PeriodSumsMemo* memo) {
  const Figure periods = CountPeriods(c.in.UnitsToProduce, c.in.ProductionRate);
  if (!periods.HasValue()) return periods;
  const float PeriodCount = periods.value;
  // L = P - 1, where there are middle periods; 1 (none) where P < 3.
  const float LastMiddlePeriod = PeriodCount < 3.0f ? 1.0f : static_cast<float>(PeriodCount - 1.0L);

  // Periods 1 to k, from the memo where it holds them for k <= L.
  using Keeper = PeriodSumsMemoKeeper;
  const float r = c.in.ProductionRate;
  const bool reuse = memo != nullptr && Keeper::HoldsWalkFor(*memo, r, c.ExponentPlusOne, c.InterestFraction);
  const std::uint64_t kept_beyond_range = reuse ? Keeper::BeyondRangePeriod(*memo) : 0;
  if (kept_beyond_range != 0 && static_cast<Long>(kept_beyond_range) <= LastMiddlePeriod)
    return Figure::None(Reason::kOutOfRange);
  Walk walk = reuse && static_cast<Long>(Keeper::KeptWalk(*memo).period) <= LastMiddlePeriod
                  ? Walk{Keeper::KeptWalk(*memo)}
                  : FirstPeriod(c);
  if (!walk.HasValue()) return Figure::None(walk.reason);

  const std::uint64_t beyond_range = AddMiddlePeriods(c, LastMiddlePeriod, walk.value, checkpoint);
  if (memo != nullptr) Keeper::Keep(*memo, r, c.ExponentPlusOne, c.InterestFraction, walk.value, beyond_range);
  if (beyond_range != 0) return Figure::None(Reason::kOutOfRange);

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

Figure ComputeUnitCost(const UnitCostInputs& in, LoopCheckpoint* checkpoint, PeriodSumsMemo* memo) {
  const Figure exponent = ProgressExponentOf(in.SlopeParameter);
  if (!exponent.HasValue()) return exponent;
  const float n = exponent.value;
  const Common c{in, ExponentPlusOneOf(n), static_cast<float>(in.InterestRatePercent / 100.0L)};
  // The hours are counted from 0 units: at n + 1 = 0 (a slope of .5) the
  // formulas divide by 0, and below it the area under the curve from 0 has
  // no value, although the formulas would give a number.
  if (!(c.ExponentPlusOne > 0.0f))
    return Figure::None(c.ExponentPlusOne == 0.0f ? Reason::kSlopeIsHalf : Reason::kSlopeBelowHalf);
  if (!(in.ProductionRate < in.UnitsToProduce && in.InterestRatePercent > 0.0f)) return UndiscountedUnitCost(c, n);
  return Discounted(c, checkpoint, memo);
}

}  // namespace quelbix
