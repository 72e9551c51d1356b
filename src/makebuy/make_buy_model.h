// The arithmetic of the manufacture-or-purchase comparison, apart from the
// screen: the exponent of the slope, the cost of the first unit, the totals
// for a demand and the breakeven quantity. Every figure is stored as a float;
// each formula is evaluated in long double.
#pragma once

#include <functional>
#include <string_view>

namespace quelbix {

// Why a figure has no value.
enum class MakeBuyNoValue {
  kNone,
  kSlopeNotPositive,   // PHI <= 0: no logarithm
  kSlopeIsHalf,        // n + 1 = 0: the average divides by it, the breakeven raises 0 to -1
  kSlopeIsOne,         // n = 0: the breakeven's power 1 / n
  kDemandNegative,     // a demand below 0 raised to a power that is not whole
  kLaborCostZero,      // the burdened labor cost of the first unit is 0: the breakeven divides by it
  kLaborCostNegative,  // that cost below 0: the average of making never meets the price
  kSlopeBelowHalf,     // n + 1 below 0: the same
  kOutOfRange,         // beyond the float range
};

// The reason as the program writes it after "No result: ".
std::string_view NoValueReason(MakeBuyNoValue why);

// One stored figure, or why it has none (its value is then 0).
struct MakeBuyFigure {
  float value = 0.0f;
  MakeBuyNoValue no_value = MakeBuyNoValue::kNone;
  bool HasValue() const { return no_value == MakeBuyNoValue::kNone; }
};

struct MakeBuyInputs {
  float PurchaseCost = 0.0f;       // P
  float FirstUnitHours = 0.0f;     // T1
  float SlopeParameter = 0.0f;     // PHI
  float LaborRate = 0.0f;          // R
  float MaterialCost = 0.0f;       // M
  float BurdenRatePercent = 0.0f;  // B
  float UnitsDemanded = 0.0f;      // N, 0 when unknown
};

struct MakeBuyResult {
  MakeBuyFigure ProgressExponent;  // n = ln(PHI) / ln(2)
  MakeBuyFigure ExponentPlusOne;
  MakeBuyFigure FirstUnitCost;
  // The demand is known (not 0); the average and the totals exist only then.
  bool DemandKnown = false;
  MakeBuyFigure AverageUnitCost;
  MakeBuyFigure TotalManufacturingCost;
  MakeBuyFigure TotalPurchasingCost;
  // Rounded to a whole number; 0 means there is no breakeven point.
  MakeBuyFigure BreakevenQuantity;
};

// n = ln(PHI) / ln(2), the first step; the caller keeps it as a working value
// before the other steps run.
MakeBuyFigure ProgressExponentOf(float slope);

// The other steps, in order, each figure stored before the next step begins.
// `exponent` is what ProgressExponentOf gave for in.SlopeParameter.
// `between_steps`, if given, runs between any two steps.
MakeBuyResult CompareMakeAndBuy(const MakeBuyInputs& in, const MakeBuyFigure& exponent,
                                const std::function<void()>& between_steps = {});

// Both at once, for callers that need no pause after the first step.
MakeBuyResult CompareMakeAndBuy(const MakeBuyInputs& in);

}  // namespace quelbix
