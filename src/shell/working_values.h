// The eleven numbers that the calculations share for the whole run. Every
// field starts at 0, which means "not given yet".
#pragma once

namespace quelbix {

struct WorkingValues {
  float FirstUnitHours = 0.0f;       // T1, hours of the first unit
  float SlopeParameter = 0.0f;       // PHI, as a decimal (0.8)
  float ProgressExponent = 0.0f;     // n = ln(PHI) / ln(2)
  float UnitsToProduce = 0.0f;
  float ProductionRate = 0.0f;       // units per period
  float LaborRate = 0.0f;            // $ per hour
  float MaterialCost = 0.0f;         // $ per unit
  float BurdenRatePercent = 0.0f;    // % of direct labor cost
  float InterestRatePercent = 0.0f;  // % per production period
  float PurchaseCost = 0.0f;         // $ per unit
  float UnitsDemanded = 0.0f;        // 0 means unknown
};

}  // namespace quelbix
