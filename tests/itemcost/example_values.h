// The item cost example the tests share: 100 units at 25 a period, 1000
// hours for the first unit, slope .8, $10 an hour, $50 of materials, 100 %
// burden and 10 % interest a period (the discounted form, four periods).
#pragma once

#include "shell/working_values.h"

namespace quelbix::testing {

inline WorkingValues DiscountedExample() {
  WorkingValues v;
  v.UnitsToProduce = 100;
  v.ProductionRate = 25;
  v.FirstUnitHours = 1000;
  v.SlopeParameter = 0.8f;
  v.LaborRate = 10;
  v.MaterialCost = 50;
  v.BurdenRatePercent = 100;
  v.InterestRatePercent = 10;
  return v;
}

}  // namespace quelbix::testing
