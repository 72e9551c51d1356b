// The eight cost parameters of the item cost calculation: their working
// values and every text the input screen and the table write for them.
#pragma once

#include <array>
#include <string_view>

#include "shell/working_values.h"

namespace quelbix {

struct CostParameter {
  float WorkingValues::*value;     // the working value it is kept in
  std::string_view list_line;      // on the parameter list
  std::string_view heading;        // written before ":" when it is swept
  std::string_view row_label;      // at the start of every table row
  std::string_view label;          // before the shown value
  int cut;                         // characters of the number text shown
  std::string_view change_prompt;  // "<== Change it? (Y/N) > "
  std::string_view entry_prompt;
  std::string_view picture;        // the swept value in the table
};

inline constexpr std::array<CostParameter, 8> kCostParameters = {{
    {&WorkingValues::UnitsToProduce, "     1. Number of units to be produced",
     "Number of units to be produced ", "Number of units", "Number of units to be produced = ", 8,
     "               <== Change it? (Y/N) > ", "Number of units to be produced =  ", "########"},
    {&WorkingValues::ProductionRate, "     2. Production rate", "Production rate (units/period) ",
     "Production rate", "Production rate (units/period) = ", 8,
     "              <== Change it? (Y/N) > ", "Production rate (units/period) =  ", "########"},
    {&WorkingValues::FirstUnitHours, "     3. Direct labor hours for the first unit",
     "Direct labor hours for the first unit ", "Dir. labor hrs. for the 1st unit",
     "Direct labor hours for the first unit = ", 6, "  <== Change it? (Y/N) > ",
     "Direct labor hours for the first unit = ", "#####.##"},
    {&WorkingValues::SlopeParameter, "     4. Slope parameter of the MPF",
     "Slope parameter of the MPF (0.5 < PHI <= 1.0)", "Slope parameter of the MPF",
     "Slope parameter of the MPF = ", 6, "        <== Change it? (Y/N) > ",
     "Slope parameter of the MPF (0.5 < PHI <= 1.0) = ", "#####.##"},
    {&WorkingValues::LaborRate, "     5. Direct labor cost", "Direct labor hourly rate ($/hour)",
     "Direct labor cost", "Direct labor hourly rate ($) = ", 6, "       <== Change it? (Y/N) > ",
     "Direct labor hourly rate ($) = ", "#####.##"},
    {&WorkingValues::MaterialCost, "     6. Direct material cost", "Direct materials cost per unit ($)",
     "Direct materials cost", "Direct materials cost per unit ($) = ", 8,
     "      <== Change it? (Y/N) > ", "Direct materials cost per unit ($) = ", "#####.##"},
    {&WorkingValues::BurdenRatePercent, "     7. Factory burden rate",
     "Factory burden rate as a (%) of direct labor", "Factory burden rate",
     "Factory burden rate as a (%) of direct labor = ", 6, "   <== Change it? (Y/N) > ",
     "Factory burden rate as a (%) of direct labor = ", "#####.##"},
    {&WorkingValues::InterestRatePercent, "     8. Interest rate", "Interest rate (%)",
     "Interest rate (%)", "Interest rate (%) = ", 6, "            <== Change it? (Y/N) > ",
     "Interest rate (%) = ", "#####.##"},
}};

// The parameter list number of the slope parameter: its swept value moves in
// whole thousandths.
inline constexpr int kSlopeChoice = 4;

}  // namespace quelbix
