// The item cost example the tests share: 100 units at 25 a period, 1000
// hours for the first unit, slope .8, $10 an hour, $50 of materials, 100 %
// burden and 10 % interest a period (the discounted form, four periods).
#pragma once

#include "shell/working_values.h"

namespace quelbix::test {

inline WorkingValues DiscountedExample() {
  return {.FirstUnitHours = 1000, .SlopeParameter = 0.8f, .UnitsToProduce = 100, .ProductionRate = 25,
          .LaborRate = 10, .MaterialCost = 50, .BurdenRatePercent = 100, .InterestRatePercent = 10};
}

}  // namespace quelbix::test
