#include "makebuy/make_buy_model.h"

#include <cmath>

#include "shell/domain_messages.h"

namespace quelbix {
namespace {

using Long = long double;

constexpr std::string_view kSlopeIsOne = "a slope parameter of 1 gives a division by 0";
constexpr std::string_view kDemandNegative = "the demand is below 0";
constexpr std::string_view kLaborCostZero = "the labor cost of the first unit is 0";
constexpr std::string_view kLaborCostNegative = "the labor cost of the first unit is below 0";
constexpr std::string_view kSlopeBelowHalf = "the slope parameter is below .5";

MakeBuyFigure NoValue(MakeBuyNoValue why) { return MakeBuyFigure{0.0f, why}; }

// Stores a long double result as a float, or says that it does not fit.
MakeBuyFigure Stored(Long x) {
  if (!FitsFloat(x)) return NoValue(MakeBuyNoValue::kOutOfRange);
  return MakeBuyFigure{static_cast<float>(x), MakeBuyNoValue::kNone};
}

bool IsWhole(Long x) { return truncl(x) == x; }

// (B / 100 + 1) x T1 x R: the burdened labor cost of the first unit, the
// part that the first unit's cost, its replacement for a demand of 1 and the
// breakeven share.
Long FirstUnitLaborCost(const MakeBuyInputs& in) {
  return ((static_cast<Long>(in.BurdenRatePercent) / 100.0L + 1.0L) * static_cast<Long>(in.FirstUnitHours)) *
         static_cast<Long>(in.LaborRate);
}

MakeBuyFigure FirstUnitCostOf(const MakeBuyInputs& in) {
  return Stored(FirstUnitLaborCost(in) + static_cast<Long>(in.MaterialCost));
}

// The average over N units: the burdened labor cost of the cumulative hours
// T1 x N ^ (n + 1) / (n + 1), divided by N, plus the materials.
MakeBuyFigure AverageUnitCostOf(const MakeBuyInputs& in, const MakeBuyFigure& n,
                                const MakeBuyFigure& exponent_plus_one) {
  if (!n.HasValue()) return NoValue(n.no_value);
  if (exponent_plus_one.value == 0.0f) return NoValue(MakeBuyNoValue::kSlopeIsHalf);
  const Long demand = static_cast<Long>(in.UnitsDemanded);
  const Long power = static_cast<Long>(n.value);
  if (demand < 0.0L && !IsWhole(power)) return NoValue(MakeBuyNoValue::kDemandNegative);
  const Long labor = (((static_cast<Long>(in.BurdenRatePercent) / 100.0L + 1.0L) * powl(demand, power)) *
                      static_cast<Long>(in.FirstUnitHours)) *
                     static_cast<Long>(in.LaborRate);
  return Stored(labor / static_cast<Long>(exponent_plus_one.value) + static_cast<Long>(in.MaterialCost));
}

// The N at which the average cost of making equals the purchase price, before
// rounding; 0 when the price does not exceed the materials.
MakeBuyFigure UnroundedBreakeven(const MakeBuyInputs& in, const MakeBuyFigure& n,
                                 const MakeBuyFigure& exponent_plus_one) {
  if (in.PurchaseCost <= in.MaterialCost) return MakeBuyFigure{};
  if (!n.HasValue()) return NoValue(n.no_value);
  const Long labor = FirstUnitLaborCost(in);
  if (labor == 0.0L) return NoValue(MakeBuyNoValue::kLaborCostZero);
  if (exponent_plus_one.value == 0.0f) return NoValue(MakeBuyNoValue::kSlopeIsHalf);
  if (n.value == 0.0f) return NoValue(MakeBuyNoValue::kSlopeIsOne);
  const Long base = ((static_cast<Long>(in.PurchaseCost) - static_cast<Long>(in.MaterialCost)) / labor) *
                    static_cast<Long>(exponent_plus_one.value);
  // N ^ n is above 0 for every quantity above 0, so a base below 0 has no
  // breakeven: not even where a whole 1 / n would give the power a value.
  if (base < 0.0L) {
    return NoValue(labor < 0.0L ? MakeBuyNoValue::kLaborCostNegative : MakeBuyNoValue::kSlopeBelowHalf);
  }
  return Stored(powl(base, 1.0L / static_cast<Long>(n.value)));
}

void Pause(const std::function<void()>& between_steps) {
  if (between_steps) between_steps();
}

}  // namespace

std::string_view NoValueReason(MakeBuyNoValue why) {
  switch (why) {
    case MakeBuyNoValue::kNone: return "";
    case MakeBuyNoValue::kSlopeNotPositive: return kSlopeNotPositive;
    case MakeBuyNoValue::kSlopeIsHalf: return kSlopeIsHalf;
    case MakeBuyNoValue::kSlopeIsOne: return kSlopeIsOne;
    case MakeBuyNoValue::kDemandNegative: return kDemandNegative;
    case MakeBuyNoValue::kLaborCostZero: return kLaborCostZero;
    case MakeBuyNoValue::kLaborCostNegative: return kLaborCostNegative;
    case MakeBuyNoValue::kSlopeBelowHalf: return kSlopeBelowHalf;
    case MakeBuyNoValue::kOutOfRange: return kOutOfRange;
  }
  return "";
}

MakeBuyFigure ProgressExponentOf(float slope) {
  if (!(slope > 0.0f)) return NoValue(MakeBuyNoValue::kSlopeNotPositive);
  return Stored(logl(static_cast<Long>(slope)) / logl(2.0L));
}

MakeBuyResult CompareMakeAndBuy(const MakeBuyInputs& in, const MakeBuyFigure& exponent,
                                const std::function<void()>& between_steps) {
  MakeBuyResult r;
  r.ProgressExponent = exponent;
  const MakeBuyFigure& n = r.ProgressExponent;

  r.ExponentPlusOne = n.HasValue() ? Stored(static_cast<Long>(n.value) + 1.0L) : NoValue(n.no_value);
  Pause(between_steps);
  r.FirstUnitCost = FirstUnitCostOf(in);
  Pause(between_steps);

  r.DemandKnown = in.UnitsDemanded != 0.0f;
  if (r.DemandKnown) {
    r.AverageUnitCost = AverageUnitCostOf(in, n, r.ExponentPlusOne);
    Pause(between_steps);
    // One unit costs what the first one costs; this replaces the average
    // also where the average itself has no value.
    if (in.UnitsDemanded == 1.0f) {
      r.AverageUnitCost = FirstUnitCostOf(in);
      Pause(between_steps);
    }
    r.TotalManufacturingCost =
        r.AverageUnitCost.HasValue()
            ? Stored(static_cast<Long>(r.AverageUnitCost.value) * static_cast<Long>(in.UnitsDemanded))
            : r.AverageUnitCost;
    Pause(between_steps);
    r.TotalPurchasingCost = Stored(static_cast<Long>(in.PurchaseCost) * static_cast<Long>(in.UnitsDemanded));
    Pause(between_steps);
  }

  r.BreakevenQuantity = UnroundedBreakeven(in, n, r.ExponentPlusOne);
  Pause(between_steps);
  // Halves round up, on every pass.
  if (r.BreakevenQuantity.HasValue()) {
    r.BreakevenQuantity = Stored(floorl(static_cast<Long>(r.BreakevenQuantity.value) + 0.5L));
  }
  return r;
}

MakeBuyResult CompareMakeAndBuy(const MakeBuyInputs& in) {
  return CompareMakeAndBuy(in, ProgressExponentOf(in.SlopeParameter));
}

}  // namespace quelbix
