// The program's four calculations, as the main menu offers them.
#pragma once

#include <array>

#include "itemcost/item_cost.h"
#include "makebuy/make_buy.h"
#include "progress/labor_hours.h"
#include "progress/mpf_determination.h"
#include "shell/menu.h"

namespace quelbix {

inline constexpr std::array<Calculation, 4> kCalculations = {{
    {"1. MPF determination from empirical data", DetermineMpfFromData},
    {"2. Find direct labor hours", CalculateDirectLaborHours},
    {"3. Determine item cost and sensitivity", CalculateItemCost},
    {"4. Compare MANUFACTURE and PURCHASE options", CompareManufactureAndPurchase},
}};

}  // namespace quelbix
