#include "itemcost/item_cost.h"

#include "itemcost/cost_parameters.h"
#include "itemcost/sensitivity_table.h"
#include "shell/domain_messages.h"

namespace quelbix {
namespace {

void WriteTitle(Console& con) {
  con.ClearScreen();
  WriteHeading(con, 2, 15, "Item Cost Calculation and Sensitivity Analysis");
}

// The parameter list, until the number of one of them is chosen. Below
// a table it starts where the table ended, without the title.
const CostParameter& ChooseSweptParameter(Session& s, bool below_table) {
  Console& con = s.console();
  if (!below_table) WriteTitle(con);
  for (;;) {
    con.WriteEmptyLine();
    con.WriteText("Input Parameters:", true);
    con.WriteEmptyLine();
    for (const CostParameter& parameter : kCostParameters) con.WriteText(parameter.list_line, true);
    con.WriteEmptyLine();
    const float SensitivityChoice = s.ReadNumber("Choose the parameter for sensitivity analysis: ");
    for (std::size_t number = 1; number <= kCostParameters.size(); ++number)
      if (SensitivityChoice == static_cast<float>(number)) return kCostParameters[number - 1];
    WriteTitle(con);
  }
}

// After the swept parameter's heading: reads the lower limit, the upper
// limit (again while below the lower one) and, when they differ, a step size
// above 0.
void EnterSweepLimits(Session& s, SweepSetting& sweep) {
  Console& con = s.console();
  con.WriteText(":", true);
  sweep.LowerLimit = s.ReadNumber("  Lower limit = ");
  do {
    sweep.UpperLimit = s.ReadNumber("  Upper limit = ");
  } while (sweep.UpperLimit < sweep.LowerLimit);
  if (sweep.UpperLimit == sweep.LowerLimit) return;
  for (;;) {
    sweep.StepSize = s.ReadNumber("  Step size   = ");
    // The upper limit is above the lower one: only a step above 0 reaches it.
    if (sweep.StepSize > 0.0f) return;
    con.WriteText(RefusalLine("a step size above 0"), true);
  }
}

void EnterInputs(Session& s, SweepSetting& sweep) {
  Console& con = s.console();
  con.ClearScreen();
  con.WriteEmptyLine();
  con.WriteText("Enter inputs:", true);
  con.WriteText("-------------", true);
  con.WriteEmptyLine();
  for (const CostParameter& parameter : kCostParameters) {
    if (&parameter == sweep.swept) {
      con.WriteText(parameter.heading, false);
      EnterSweepLimits(s, sweep);
    } else {
      KeepOrChange(s, parameter.entry);
    }
    con.WriteEmptyLine();
  }
}

}  // namespace

void CalculateItemCost(Session& s) {
  SweepSetting sweep;  // the step size of an earlier pass stays until a new one is entered
  bool below_table = false;
  for (;;) {
    sweep.swept = &ChooseSweptParameter(s, below_table);
    EnterInputs(s, sweep);
    if (!RunSensitivityTable(s, sweep)) return;
    below_table = true;
  }
}

}  // namespace quelbix
