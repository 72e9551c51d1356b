#include "makebuy/make_buy.h"

#include <string_view>
#include <utility>

#include "makebuy/make_buy_model.h"
#include "shell/domain_messages.h"
#include "shell/number_format.h"

namespace quelbix {
namespace {

constexpr std::string_view kTotalPicture = "#,#########.##";

// One entry of the input screen: the working value, what is written before a
// kept value, how many characters of it are shown, and the two prompts.
struct Entry {
  float WorkingValues::*value;
  std::string_view label;
  int cut;
  std::string_view change_prompt;
  std::string_view entry_prompt;
};

constexpr Entry kEntries[] = {
    {&WorkingValues::PurchaseCost, "Cost of purchasing a unit ($) = ", 8, "     <== Change it? (Y/N) > ",
     "Cost of purchasing a unit ($) =  "},
    {&WorkingValues::FirstUnitHours, "Direct labor hours for the first unit = ", 6, "  <== Change it? (Y/N) > ",
     "Direct labor hours for the first unit = "},
    {&WorkingValues::SlopeParameter, "Slope parameter of the MPF = ", 6, "               <== Change it? (Y/N) > ",
     "Slope parameter of the MPF (0.5 < PHI <= 1.0) = "},
    {&WorkingValues::LaborRate, "Direct labor hourly rate ($) = ", 6, "            <== Change it? (Y/N) > ",
     "Direct labor hourly rate ($) = "},
    {&WorkingValues::MaterialCost, "Direct materials cost per unit ($) = ", 8, "       <== Change it? (Y/N) > ",
     "Direct materials cost per unit ($) = "},
    {&WorkingValues::BurdenRatePercent, "Factory burden rate as a (%) of direct labor = ", 5,
     " <== Change it? (Y/N) > ", "Factory burden rate as a (%) of direct labor = "},
    {&WorkingValues::UnitsDemanded, "Number of units demanded = ", 8, "                    <== Change it? (Y/N) > ",
     "Number of units demanded (input 0 if unknown) =  "},
};

void InputScreen(Session& s) {
  Console& con = s.console;
  con.ClearScreen();
  WriteHeading(con, 1, 17, "Comparison of 'Manufacture' and 'Purchase' Options");
  con.WriteEmptyLine();
  con.WriteText("Assumptions:", true);
  con.WriteEmptyLine();
  con.WriteText("1) The cost of purchasing a unit is fixed, irrespective of the purchase size.", true);
  con.WriteText("2) The time value of money is not considered.", true);
  con.WriteText("3) Inventory holding costs are not considered.", true);
  con.WriteEmptyLine();
  con.WriteText("Enter Inputs:", true);
  con.WriteEmptyLine();
  for (const Entry& entry : kEntries) {
    KeepOrChange(s, s.values.*entry.value, entry.label, entry.cut, entry.change_prompt, entry.entry_prompt);
    con.WriteEmptyLine();
  }
}

MakeBuyResult Compute(Session& s) {
  PollF1Trap(s);
  const WorkingValues& v = s.values;
  const MakeBuyInputs in{v.PurchaseCost, v.FirstUnitHours, v.SlopeParameter, v.LaborRate,
                         v.MaterialCost, v.BurdenRatePercent, v.UnitsDemanded};
  const MakeBuyFigure n = ProgressExponentOf(in.SlopeParameter);
  // A slope without an exponent leaves the last one as it was.
  if (n.HasValue()) s.values.ProgressExponent = n.value;
  PollF1Trap(s);
  return CompareMakeAndBuy(in, n, [&s] { PollF1Trap(s); });
}

void WriteNoResult(Console& con, const MakeBuyFigure& figure) {
  con.WriteText(NoResultLine(NoValueReason(figure.no_value)), true);
}

void TotalLine(Console& con, std::string_view label, const MakeBuyFigure& total) {
  if (!total.HasValue()) {
    WriteNoResult(con, total);
    return;
  }
  con.WriteText(label, false);
  con.WritePicture(kTotalPicture, total.value, true);
}

void BreakevenLines(Console& con, const WorkingValues& v, const MakeBuyResult& r) {
  const MakeBuyFigure& breakeven = r.BreakevenQuantity;
  if (!breakeven.HasValue()) {
    WriteNoResult(con, breakeven);
  } else if (breakeven.value != 0.0f) {
    con.WriteText("For the purchase cost of $", false);
    con.WriteNumber(v.PurchaseCost, false);
    con.WriteText("/unit, the breakeven point is at N = ", false);
    con.WriteNumber(breakeven.value, false);
    con.WriteText(".", true);
    con.WriteText("If the demand is less than this number, select the 'PURCHASE' option.", true);
    con.WriteText("If the demand is larger than this number, select the 'MANUFACTURE' option.", true);
  } else if (!r.FirstUnitCost.HasValue()) {
    // Which option is always better rests on the cost of the first unit.
    WriteNoResult(con, r.FirstUnitCost);
  } else if (r.FirstUnitCost.value < v.PurchaseCost) {
    con.WriteText("There is no breakeven point.  The 'Manufacture' option is", true);
    con.WriteText("always better than the 'Purchase' option.", true);
  } else {
    con.WriteText("There is no breakeven point.  The 'Purchase' option is", true);
    con.WriteText("always better than the 'Manufacture' option.", true);
  }
}

void ResultScreen(Session& s, const MakeBuyResult& r) {
  Console& con = s.console;
  const WorkingValues& v = s.values;
  con.ClearScreen();
  con.WriteEmptyLine();
  con.WriteText("Summary of Inputs:", true);
  con.WriteEmptyLine();
  const std::pair<std::string_view, float> summary[] = {
      {"   Cost of purchasing a unit ($) = ", v.PurchaseCost},
      {"   Direct labor hours for making the first unit = ", v.FirstUnitHours},
      {"   Slope parameter of the MPF = ", v.SlopeParameter},
      {"   Direct labor hourly rate ($) = ", v.LaborRate},
      {"   Direct materials cost per unit ($) = ", v.MaterialCost},
      {"   Factory burden rate (%) = ", v.BurdenRatePercent},
  };
  for (const auto& [label, value] : summary) {
    con.WriteText(label, false);
    con.WriteNumber(value, true);
  }
  con.WriteEmptyLine();
  con.WriteEmptyLine();
  con.WriteText("Conclusion:", true);
  con.WriteEmptyLine();
  if (r.DemandKnown) {
    con.WriteText("With a demand of ", false);
    con.WriteNumber(v.UnitsDemanded, false);
    con.WriteText("units ,", true);
    con.WriteEmptyLine();
    TotalLine(con, "    the total cost of manufacturing =  $", r.TotalManufacturingCost);
    TotalLine(con, "    the total cost of purchasing    =  $", r.TotalPurchasingCost);
  }
  con.WriteEmptyLine();
  BreakevenLines(con, v, r);
}

}  // namespace

void CompareManufactureAndPurchase(Session& s) {
  do {
    PollF1Trap(s);
    InputScreen(s);
    const MakeBuyResult result = Compute(s);
    ResultScreen(s, result);
  } while (AskTryAnother(s, 2));
}

}  // namespace quelbix
