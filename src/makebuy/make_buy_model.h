// The arithmetic of the manufacture-or-purchase comparison, apart from the
// screen: the exponent of the slope, the cost of the first unit, the totals
// for a demand, the breakeven quantity and which option is cheaper below it.
#pragma once

#include "shell/numeric.h"

namespace quelbix {

struct MakeBuyInputs {
  float PurchaseCost = 0.0f;       // P
  float FirstUnitHours = 0.0f;     // T1
  float SlopeParameter = 0.0f;     // PHI
  float LaborRate = 0.0f;          // R
  float MaterialCost = 0.0f;       // M
  float BurdenRatePercent = 0.0f;  // B
  float UnitsDemanded = 0.0f;      // N, 0 when unknown
};

enum class MakeBuyOption { kPurchase, kManufacture };

struct MakeBuyResult {
  Figure ProgressExponent;  // n = ln(PHI) / ln(2)
  Figure FirstUnitCost;
  // The demand is known (not 0); the average and the totals exist only then.
  bool DemandKnown = false;
  // Not shown, but stored: the total is this float times the demand.
  Figure AverageUnitCost;
  Figure TotalManufacturingCost;
  Figure TotalPurchasingCost;
  // Rounded to a whole number; 0 means there is no breakeven point (the
  // first unit's cost against the price then says which option is always
  // better).
  Figure BreakevenQuantity;
  // The option that costs less for a demand below the breakeven quantity;
  // the other one costs less above it.
  MakeBuyOption CheaperBelowBreakeven = MakeBuyOption::kPurchase;
};

// Every step in order, each figure stored before the next step begins.
MakeBuyResult CompareMakeAndBuy(const MakeBuyInputs& in);

}  // namespace quelbix
