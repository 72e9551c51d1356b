// The eight cost parameters of the item cost calculation: their working
// values and every text the input screen and the table write for them.
#pragma once

#include <array>
#include <string_view>

#include "shell/answers.h"
#include "shell/working_values.h"

namespace quelbix {

// One parameter's data for both the input screen and the table. The rows below name these fields
// by designated initializer, so a field moved here must move there too. The views own no
// characters; the string literals they are given last for the whole run.
struct CostParameter {
  // The value member in it serves a swept parameter as well: each table row is stored through it,
  // and the unit cost thread sets its own copy of the values through it.
  Entry entry;                 // offered for change when not swept
  std::string_view list_line;  // on the parameter list
  // Written without a line end, since EnterSweepLimits adds the ":" and ends the line.
  std::string_view heading;    // written before ":" when it is swept
  // WriteRow adds " = " after it, so the label carries no equals sign of its own.
  std::string_view row_label;  // at the start of every table row
  // Shapes the display only. The unit cost is worked out from the swept value itself, so a slope
  // of 0.705 counts in full though its picture has two decimal places.
  std::string_view picture;    // the swept value in the table
  // A swept value moves in whole thousandths: stepped from the nearest one.
  bool whole_thousandths = false;
};

// The order is part of the behaviour: the number typed at the list, less one, is the index here,
// so 4 picks element 3, the slope parameter. The digit in each list_line is plain text and must be
// kept in step by hand. A sweep holds a pointer to its element, and EnterInputs finds the swept
// one by comparing addresses, so loops there must go by reference, not over copies.
inline constexpr std::array<CostParameter, 8> kCostParameters = {{
    {.entry = {.value = &WorkingValues::UnitsToProduce,
               .label = "Number of units to be produced = ",
               .cut = 8,
               .arrow_column = 57,
               .entry_prompt = "Number of units to be produced =  "},
     .list_line = "     1. Number of units to be produced",
     .heading = "Number of units to be produced ",
     .row_label = "Number of units",
     .picture = "########"},
    {.entry = {.value = &WorkingValues::ProductionRate,
               .label = "Production rate (units/period) = ",
               .cut = 8,
               .arrow_column = 56,
               .entry_prompt = "Production rate (units/period) =  "},
     .list_line = "     2. Production rate",
     .heading = "Production rate (units/period) ",
     .row_label = "Production rate",
     .picture = "########"},
    {.entry = {.value = &WorkingValues::FirstUnitHours,
               .label = kFirstUnitHoursQuestion,
               .cut = 6,
               .arrow_column = 49,
               .entry_prompt = kFirstUnitHoursQuestion},
     .list_line = "     3. Direct labor hours for the first unit",
     .heading = "Direct labor hours for the first unit ",
     .row_label = "Dir. labor hrs. for the 1st unit",
     .picture = "#####.##"},
    {.entry = {.value = &WorkingValues::SlopeParameter,
               .label = "Slope parameter of the MPF = ",
               .cut = 6,
               .arrow_column = 44,
               .entry_prompt = "Slope parameter of the MPF (0.5 < PHI <= 1.0) = "},
     .list_line = "     4. Slope parameter of the MPF",
     .heading = "Slope parameter of the MPF (0.5 < PHI <= 1.0)",
     .row_label = "Slope parameter of the MPF",
     .picture = "#####.##",
     .whole_thousandths = true},
    {.entry = {.value = &WorkingValues::LaborRate,
               .label = "Direct labor hourly rate ($) = ",
               .cut = 6,
               .arrow_column = 45,
               .entry_prompt = "Direct labor hourly rate ($) = "},
     .list_line = "     5. Direct labor cost",
     .heading = "Direct labor hourly rate ($/hour)",
     .row_label = "Direct labor cost",
     .picture = "#####.##"},
    {.entry = {.value = &WorkingValues::MaterialCost,
               .label = "Direct materials cost per unit ($) = ",
               .cut = 8,
               .arrow_column = 52,
               .entry_prompt = "Direct materials cost per unit ($) = "},
     .list_line = "     6. Direct material cost",
     .heading = "Direct materials cost per unit ($)",
     .row_label = "Direct materials cost",
     .picture = "#####.##"},
    {.entry = {.value = &WorkingValues::BurdenRatePercent,
               .label = "Factory burden rate as a (%) of direct labor = ",
               .cut = 6,
               .arrow_column = 57,
               .entry_prompt = "Factory burden rate as a (%) of direct labor = "},
     .list_line = "     7. Factory burden rate",
     .heading = "Factory burden rate as a (%) of direct labor",
     .row_label = "Factory burden rate",
     .picture = "#####.##"},
    {.entry = {.value = &WorkingValues::InterestRatePercent,
               .label = "Interest rate (%) = ",
               .cut = 6,
               .arrow_column = 39,
               .entry_prompt = "Interest rate (%) = "},
     .list_line = "     8. Interest rate",
     .heading = "Interest rate (%)",
     .row_label = "Interest rate (%)",
     .picture = "#####.##"},
}};

// The lambda is called on the spot during compilation, so a row whose label, cut or arrow column
// is changed to something ArrowFits rejects stops the build instead of showing up on the screen.
static_assert([] {
  for (const CostParameter& parameter : kCostParameters)
    if (!ArrowFits(parameter.entry)) return false;
  return true;
}());

}  // namespace quelbix
