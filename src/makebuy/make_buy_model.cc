#include "makebuy/make_buy_model.h"

#include <cmath>

namespace quelbix {
namespace {

bool IsWhole(Long x) { return truncl(x) == x; }

// (B / 100 + 1) x T1 x R: the burdened labor cost of the first unit, the
// part that the first unit's cost, its replacement for a demand of 1 and the
// breakeven share.
Long FirstUnitLaborCost(const MakeBuyInputs& in) {
  return (BurdenFactor(in.BurdenRatePercent) * static_cast<Long>(in.FirstUnitHours)) * static_cast<Long>(in.LaborRate);
}

// The hours of N units are counted from 0: at n + 1 = 0 (a slope of .5) the
// formulas divide by 0, and below it the area under the curve from 0 has no
// value, although the formulas would give a number.
Reason CountedFromZero(const Figure& ExponentPlusOne) {
  if (ExponentPlusOne.value > 0.0f) return Reason::kNone;
  return ExponentPlusOne.value == 0.0f ? Reason::kSlopeIsHalf : Reason::kSlopeBelowHalf;
}

Figure FirstUnitCostOf(const MakeBuyInputs& in) {
  return Stored(FirstUnitLaborCost(in) + static_cast<Long>(in.MaterialCost));
}

// The average over N units: the burdened labor cost of the cumulative hours
// T1 x N ^ (n + 1) / (n + 1), divided by N, plus the materials.
Figure AverageUnitCostOf(const MakeBuyInputs& in, const Figure& n, const Figure& ExponentPlusOne) {
  if (!n.HasValue()) return Figure::None(n.reason);
  if (Reason why = CountedFromZero(ExponentPlusOne); why != Reason::kNone) return Figure::None(why);
  const Long demand = static_cast<Long>(in.UnitsDemanded);
  const Long power = static_cast<Long>(n.value);
  if (demand < 0.0L && !IsWhole(power)) return Figure::None(Reason::kDemandNegative);
  const Long labor = ((BurdenFactor(in.BurdenRatePercent) * powl(demand, power)) * static_cast<Long>(in.FirstUnitHours)) *
                     static_cast<Long>(in.LaborRate);
  return Stored(labor / static_cast<Long>(ExponentPlusOne.value) + static_cast<Long>(in.MaterialCost));
}

// The N at which the average cost of making equals the purchase price, before
// rounding; 0 (no breakeven point) when the price does not exceed the
// materials, and for a slope of 1: without learning every unit costs what
// the first one costs, whatever the demand.
Figure UnroundedBreakeven(const MakeBuyInputs& in, const Figure& n, const Figure& ExponentPlusOne) {
  if (in.PurchaseCost <= in.MaterialCost) return Figure{};
  if (!n.HasValue()) return Figure::None(n.reason);
  if (Reason why = CountedFromZero(ExponentPlusOne); why != Reason::kNone) return Figure::None(why);
  if (n.value == 0.0f) return Figure{};
  const Long labor = FirstUnitLaborCost(in);
  if (labor == 0.0L) return Figure::None(Reason::kLaborCostZero);
  // N ^ n is above 0 for every quantity above 0, and P - M and n + 1 are,
  // so a labor cost below 0 has no breakeven: not even where a whole 1 / n
  // would give the power of a base below 0 a value.
  if (labor < 0.0L) return Figure::None(Reason::kLaborCostNegative);
  const Long base = ((static_cast<Long>(in.PurchaseCost) - static_cast<Long>(in.MaterialCost)) / labor) *
                    static_cast<Long>(ExponentPlusOne.value);
  return Stored(powl(base, 1.0L / static_cast<Long>(n.value)));
}

}  // namespace

MakeBuyResult CompareMakeAndBuy(const MakeBuyInputs& in) {
  MakeBuyResult r;
  r.ProgressExponent = ProgressExponentOf(in.SlopeParameter);
  const Figure& n = r.ProgressExponent;
  const Figure ExponentPlusOne = n.HasValue() ? Figure{ExponentPlusOneOf(n.value)} : Figure::None(n.reason);
  r.FirstUnitCost = FirstUnitCostOf(in);

  r.DemandKnown = in.UnitsDemanded != 0.0f;
  if (r.DemandKnown) {
    // One unit costs what the first one costs; this replaces the average
    // also where the average itself has no value.
    r.AverageUnitCost = in.UnitsDemanded == 1.0f ? FirstUnitCostOf(in) : AverageUnitCostOf(in, n, ExponentPlusOne);
    r.TotalManufacturingCost =
        r.AverageUnitCost.HasValue()
            ? Stored(static_cast<Long>(r.AverageUnitCost.value) * static_cast<Long>(in.UnitsDemanded))
            : r.AverageUnitCost;
    r.TotalPurchasingCost = Stored(static_cast<Long>(in.PurchaseCost) * static_cast<Long>(in.UnitsDemanded));
  }

  // The average cost of making falls with the quantity where n < 0 (buying
  // is cheaper below the breakeven) and rises where n > 0 (making is).
  if (n.HasValue() && n.value > 0.0f) r.CheaperBelowBreakeven = MakeBuyOption::kManufacture;

  // Halves round up, on every pass.
  r.BreakevenQuantity = UnroundedBreakeven(in, n, ExponentPlusOne);
  if (r.BreakevenQuantity.HasValue()) r.BreakevenQuantity = Stored(floorl(static_cast<Long>(r.BreakevenQuantity.value) + 0.5L));
  return r;
}

}  // namespace quelbix
