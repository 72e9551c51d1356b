#include "itemcost/sensitivity_table.h"

#include <cmath>

#include "itemcost/unit_cost.h"
#include "shell/domain_messages.h"
#include "shell/texts.h"

namespace quelbix {
namespace {

constexpr std::string_view kCostPicture = "#####.##";

UnitCostInputs CostInputs(const WorkingValues& v) {
  return {.UnitsToProduce = v.UnitsToProduce,
          .ProductionRate = v.ProductionRate,
          .FirstUnitHours = v.FirstUnitHours,
          .SlopeParameter = v.SlopeParameter,
          .LaborRate = v.LaborRate,
          .MaterialCost = v.MaterialCost,
          .BurdenRatePercent = v.BurdenRatePercent,
          .InterestRatePercent = v.InterestRatePercent};
}

// The unit cost of the row whose swept value is stored. Its exponent is kept
// before the computation, which may be long: leaving it through the options
// keeps the exponent of the row begun. `memo` carries the period sums from
// row to row of one table.
Figure RowUnitCost(Session& s, PeriodSumsMemo& memo) {
  const UnitCostInputs inputs = CostInputs(s.values());
  const Figure exponent = ProgressExponentOf(inputs.SlopeParameter);
  if (exponent.HasValue()) s.Store(&WorkingValues::ProgressExponent, exponent.value);
  return ComputeUnitCost(inputs, &s, &memo);
}

void WriteRow(Console& con, const SweepSetting& sweep, float SweptValue, const Figure& UnitCost) {
  con.WriteText(sweep.swept->row_label, false);
  con.WriteText(" = ", false);
  con.WritePicture(sweep.swept->picture, SweptValue, false);
  if (UnitCost.HasValue()) {
    con.WriteText("          Unit cost = ", false);
    con.WritePicture(kCostPicture, UnitCost.value, true);
  } else {
    // The reason would not fit after the longest labels: on a line of its own.
    con.WriteEmptyLine();
    con.WriteText(NoResultLine(UnitCost.reason), true);
  }
}

// The value the next row starts from. Where the swept parameter moves in
// whole thousandths, the nearest one first, the product formed exactly:
// 0.71 is held as 0.70999998 and must stay 0.71, not drop to 0.709.
float NextSweptValue(const SweepSetting& sweep, float SweptValue) {
  if (sweep.swept->whole_thousandths)
    SweptValue = static_cast<float>(floorl(static_cast<Long>(SweptValue) * 1000.0L + 0.5L) / 1000.0L);
  return static_cast<float>(static_cast<Long>(SweptValue) + sweep.StepSize);
}

// Each running sum is rounded to a float, by at most half a unit in its last
// place (2^-24 of its size). Over the rows of an everyday table that adds up
// to millionths of a step (.6 to 1 by .1 passes 1 by 1.2e-6 of the step),
// while a limit set between two rows lies a visible part of a step beyond
// the last of them. A thousandth of the step lies well between the two, and
// a row moved onto the limit moves by less than that.
constexpr Long kRoundingShareOfStep = 1.0e-3L;

// The value of the row after `row_value`: the running sum, or the upper
// limit itself where the sum passes it by rounding alone.
float RowAfter(const SweepSetting& sweep, float row_value, float sum) {
  if (row_value < sweep.UpperLimit && sum > sweep.UpperLimit &&
      static_cast<Long>(sum) - static_cast<Long>(sweep.UpperLimit) <
          static_cast<Long>(sweep.StepSize) * kRoundingShareOfStep)
    return sweep.UpperLimit;
  return sum;
}

}  // namespace

bool RunSensitivityTable(Session& s, const SweepSetting& sweep) {
  Console& con = s.console();
  con.ClearScreen();
  con.WriteEmptyLine();
  con.WriteText(texts::kResults, true);
  con.WriteText("--------", true);
  con.WriteEmptyLine();

  float SweptValue = sweep.LowerLimit;
  // Different limits are ascending and their step is above 0.
  const bool one_row = sweep.LowerLimit == sweep.UpperLimit;
  auto row_follows = [&] { return one_row || SweptValue <= sweep.UpperLimit; };

  // The rows of a sweep of N, T1, LR, M or B share their period sums, or a
  // part of them: the table's own, gone with it.
  PeriodSumsMemo memo;
  bool more = row_follows();
  while (more) {
    s.Checkpoint();
    s.Store(sweep.swept->entry.value, SweptValue);
    WriteRow(con, sweep, SweptValue, RowUnitCost(s, memo));
    if (one_row) break;

    const float row_value = SweptValue;
    SweptValue = RowAfter(sweep, row_value, NextSweptValue(sweep, SweptValue));
    more = row_follows();
    // A step that no longer moves the value on would write this row again
    // and again.
    if (more && !(SweptValue > row_value)) {
      con.WriteText(NoResultLine(Reason::kStepTooSmall), true);
      more = false;
    }
  }

  return AskTryAnother(s, 1);
}

}  // namespace quelbix
