#include "itemcost/item_cost.h"

#include "itemcost/cost_parameters.h"
#include "shell/domain_messages.h"

namespace quelbix {
namespace {

void WriteTitle(Console& con) {
  con.ClearScreen();
  WriteHeading(con, 2, 15, "Item Cost Calculation and Sensitivity Analysis");
}

// The parameter list, until one of the whole numbers 1 to 8 is chosen. Below
// a table it starts where the table ended, without the title.
int ChooseSweptParameter(Session& s, bool below_table) {
  Console& con = s.console;
  if (!below_table) WriteTitle(con);
  for (;;) {
    con.WriteEmptyLine();
    con.WriteText("Input Parameters:", true);
    con.WriteEmptyLine();
    for (const CostParameter& parameter : kCostParameters) con.WriteText(parameter.list_line, true);
    con.WriteEmptyLine();
    const float SensitivityChoice = con.ReadNumber("Choose the parameter for sensitivity analysis: ");
    PollF1Trap(s);
    for (int choice = 1; choice <= static_cast<int>(kCostParameters.size()); ++choice)
      if (SensitivityChoice == static_cast<float>(choice)) return choice;
    WriteTitle(con);
  }
}

void EnterInputs(Session& s, SweepSetting& sweep) {
  Console& con = s.console;
  con.ClearScreen();
  con.WriteEmptyLine();
  con.WriteText("Enter inputs:", true);
  con.WriteText("-------------", true);
  con.WriteEmptyLine();
  int number = 1;
  for (const CostParameter& parameter : kCostParameters) {
    if (number == sweep.SensitivityChoice) {
      con.WriteText(parameter.heading, false);
      EnterSweepLimits(s, parameter.row_label, sweep);
    } else {
      KeepOrChange(s, s.values.*parameter.value, parameter.label, parameter.cut, parameter.change_prompt,
                   parameter.entry_prompt);
    }
    con.WriteEmptyLine();
    ++number;
  }
}

}  // namespace

void EnterSweepLimits(Session& s, std::string_view row_label, SweepSetting& sweep) {
  Console& con = s.console;
  sweep.RowLabel = row_label;
  con.WriteText(":", true);
  sweep.LowerLimit = con.ReadNumber("  Lower limit = ");
  PollF1Trap(s);
  do {
    sweep.UpperLimit = con.ReadNumber("  Upper limit = ");
    PollF1Trap(s);
  } while (sweep.UpperLimit < sweep.LowerLimit);
  if (sweep.UpperLimit == sweep.LowerLimit) return;
  for (;;) {
    sweep.StepSize = con.ReadNumber("  Step size   = ");
    PollF1Trap(s);
    // The upper limit is above the lower one: only a step above 0 reaches it.
    if (sweep.StepSize > 0.0f) return;
    con.WriteText(RefusalLine(kStepSizeWanted), true);
  }
}

void CalculateItemCost(Session& s) {
  SweepSetting sweep;  // the step size of an earlier pass stays until a new one is entered
  bool below_table = false;
  for (;;) {
    sweep.SensitivityChoice = ChooseSweptParameter(s, below_table);
    EnterInputs(s, sweep);
    if (!RunSensitivityTable(s, sweep)) return;
    below_table = true;
  }
}

}  // namespace quelbix
