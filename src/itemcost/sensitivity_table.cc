#include "itemcost/sensitivity_table.h"

#include <cmath>

#include "itemcost/cost_parameters.h"
#include "itemcost/unit_cost.h"
#include "shell/domain_messages.h"

namespace quelbix {
namespace {

constexpr std::string_view kCostPicture = "#####.##";

void WriteRow(Session& s, const SweepSetting& sweep, std::string_view picture, float SweptValue,
              const UnitCostResult& cost) {
  Console& con = s.console;
  con.WriteText(sweep.RowLabel, false);
  con.WriteText(" = ", false);
  con.WritePicture(picture, SweptValue, false);
  if (cost.status == UnitCostStatus::kOk) {
    con.WriteText("          Unit cost = ", false);
    con.WritePicture(kCostPicture, cost.UnitCost, true);
  } else {
    // The reason would not fit after the longest labels: on a line of its own.
    con.WriteEmptyLine();
    con.WriteText(NoResultLine(UnitCostReason(cost.status)), true);
  }
}

}  // namespace

bool RunSensitivityTable(Session& s, const SweepSetting& sweep) {
  Console& con = s.console;
  const CostParameter& parameter = kCostParameters[static_cast<std::size_t>(sweep.SensitivityChoice - 1)];
  float& working_value = s.values.*parameter.value;

  con.ClearScreen();
  con.WriteEmptyLine();
  con.WriteText("Results:", true);
  con.WriteText("--------", true);
  con.WriteEmptyLine();

  float SweptValue = sweep.LowerLimit;
  PollF1Trap(s);
  const bool one_row = sweep.LowerLimit == sweep.UpperLimit;
  auto row_follows = [&] {
    if (one_row) return true;
    if (sweep.StepSize >= 0.0f) return SweptValue <= sweep.UpperLimit;
    return SweptValue >= sweep.UpperLimit;
  };

  bool more = row_follows();
  while (more) {
    PollF1Trap(s);
    working_value = SweptValue;
    PollF1Trap(s);
    const UnitCostResult cost = ComputeUnitCost(s);
    WriteRow(s, sweep, parameter.picture, SweptValue, cost);
    if (one_row) break;

    const float row_value = SweptValue;
    if (sweep.SensitivityChoice == kSlopeChoice) {
      // The nearest whole thousandth, the product formed exactly: 0.71 is
      // held as 0.70999998 and must stay 0.71, not drop to 0.709.
      SweptValue =
          static_cast<float>(floorl(static_cast<long double>(SweptValue) * 1000.0L + 0.5L) / 1000.0L);
      PollF1Trap(s);
    }
    SweptValue = static_cast<float>(static_cast<long double>(SweptValue) + sweep.StepSize);
    PollF1Trap(s);
    more = row_follows();
    // Only a positive step writes more than one row. If it no longer moves
    // the value on, every later row would be this one again.
    if (more && !(SweptValue > row_value)) {
      con.WriteText(NoResultLine(kStepTooSmall), true);
      more = false;
    }
  }

  return AskTryAnother(s, 1);
}

}  // namespace quelbix
