// The eight cost parameters of the item cost calculation: their working
// values and every text the input screen and the table write for them.
#pragma once

#include <array>
#include <string_view>

#include "shell/answers.h"
#include "shell/working_values.h"

namespace quelbix {

struct CostParameter {
  Entry entry;                 // offered for change when not swept
  std::string_view list_line;  // on the parameter list
  std::string_view heading;    // written before ":" when it is swept
  std::string_view row_label;  // at the start of every table row
  std::string_view picture;    // the swept value in the table
  // A swept value moves in whole thousandths: stepped from the nearest one.
  bool whole_thousandths = false;
};

inline constexpr std::array<CostParameter, 8> kCostParameters = {{
    {{&WorkingValues::UnitsToProduce, "Number of units to be produced = ", 8, 57, "Number of units to be produced =  "},
     "     1. Number of units to be produced", "Number of units to be produced ", "Number of units", "########"},
    {{&WorkingValues::ProductionRate, "Production rate (units/period) = ", 8, 56, "Production rate (units/period) =  "},
     "     2. Production rate", "Production rate (units/period) ", "Production rate", "########"},
    {{&WorkingValues::FirstUnitHours, "Direct labor hours for the first unit = ", 6, 49,
      "Direct labor hours for the first unit = "},
     "     3. Direct labor hours for the first unit", "Direct labor hours for the first unit ",
     "Dir. labor hrs. for the 1st unit", "#####.##"},
    {{&WorkingValues::SlopeParameter, "Slope parameter of the MPF = ", 6, 44,
      "Slope parameter of the MPF (0.5 < PHI <= 1.0) = "},
     "     4. Slope parameter of the MPF", "Slope parameter of the MPF (0.5 < PHI <= 1.0)", "Slope parameter of the MPF",
     "#####.##", true},
    {{&WorkingValues::LaborRate, "Direct labor hourly rate ($) = ", 6, 45, "Direct labor hourly rate ($) = "},
     "     5. Direct labor cost", "Direct labor hourly rate ($/hour)", "Direct labor cost", "#####.##"},
    {{&WorkingValues::MaterialCost, "Direct materials cost per unit ($) = ", 8, 52,
      "Direct materials cost per unit ($) = "},
     "     6. Direct material cost", "Direct materials cost per unit ($)", "Direct materials cost", "#####.##"},
    {{&WorkingValues::BurdenRatePercent, "Factory burden rate as a (%) of direct labor = ", 6, 57,
      "Factory burden rate as a (%) of direct labor = "},
     "     7. Factory burden rate", "Factory burden rate as a (%) of direct labor", "Factory burden rate", "#####.##"},
    {{&WorkingValues::InterestRatePercent, "Interest rate (%) = ", 6, 39, "Interest rate (%) = "},
     "     8. Interest rate", "Interest rate (%)", "Interest rate (%)", "#####.##"},
}};

static_assert([] {
  for (const CostParameter& parameter : kCostParameters)
    if (!ArrowFits(parameter.entry)) return false;
  return true;
}());

}  // namespace quelbix
