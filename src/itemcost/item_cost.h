// Item cost input screens and the sensitivity table (menu choice 3).
#pragma once

#include <string_view>

#include "itemcost/sensitivity_table.h"
#include "shell/session.h"

namespace quelbix {

void CalculateItemCost(Session& s);

// After the swept parameter's heading: stores `row_label`, then reads the
// lower limit, the upper limit (again while below the lower one) and, when
// they differ, a step size above 0.
void EnterSweepLimits(Session& s, std::string_view row_label, SweepSetting& sweep);

// The refusal of a step size of 0 or below between different limits.
inline constexpr std::string_view kStepSizeWanted = "a step size above 0";

}  // namespace quelbix
