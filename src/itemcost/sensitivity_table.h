// The sensitivity table: the swept parameter stepped from its lower limit
// towards its upper limit, one row of unit cost for each value.
#pragma once

#include "itemcost/cost_parameters.h"
#include "shell/session.h"

namespace quelbix {

// What the input screen fixes for the table.
struct SweepSetting {
  const CostParameter* swept = &kCostParameters[0];
  float LowerLimit = 0.0f;
  float UpperLimit = 0.0f;
  float StepSize = 0.0f;  // not used when the limits are equal
};

// Writes the table on a cleared screen, then asks "Try another set of data
// (Y/N) > " until the answer is yes or no. True for yes. The rows step from
// the lower limit by running sums; a sum that passes the upper limit by
// rounding alone gives a last row at the limit itself.
bool RunSensitivityTable(Session& s, const SweepSetting& sweep);

}  // namespace quelbix
