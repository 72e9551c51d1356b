/*
 * Runs the make-or-buy comparison as a question and answer loop on the console. One round asks for
 * the inputs, works out the comparison from the session's working values, and writes a summary
 * with the conclusion, then offers another round. The inputs travel through those shared working
 * values rather than as arguments, while the outcome is handed on as a result object. The result
 * screen reads both, so the inputs must not change between the calculation and the display, or the
 * summary would no longer match the conclusion. Figures that could not be computed carry a reason,
 * which is shown in place of the number.
 */
#include "makebuy/make_buy.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "makebuy/make_buy_model.h"
#include "shell/answers.h"
#include "shell/domain_messages.h"

namespace quelbix {
namespace {

// Both totals are written with this one picture, so the two amounts, one below the other, are laid
// out alike.
constexpr std::string_view kTotalPicture = "#,#########.##";

// The order here is the order of the questions on the input screen. Compute picks the values by
// name, so moving a row changes the screen but not the calculation. The demand's rule takes 0
// itself and refuses, say, -1.
constexpr Entry kEntries[] = {
    {.value = &WorkingValues::PurchaseCost,
     .label = "Cost of purchasing a unit ($) = ",
     .cut = 8,
     .arrow_column = 46,
     .entry_prompt = "Cost of purchasing a unit ($) =  "},
    {.value = &WorkingValues::FirstUnitHours,
     .label = kFirstUnitHoursQuestion,
     .cut = 6,
     .arrow_column = 49,
     .entry_prompt = kFirstUnitHoursQuestion},
    {.value = &WorkingValues::SlopeParameter,
     .label = "Slope parameter of the MPF = ",
     .cut = 6,
     .arrow_column = 51,
     .entry_prompt = "Slope parameter of the MPF (0.5 < PHI <= 1.0) = "},
    {.value = &WorkingValues::LaborRate,
     .label = "Direct labor hourly rate ($) = ",
     .cut = 6,
     .arrow_column = 50,
     .entry_prompt = "Direct labor hourly rate ($) = "},
    {.value = &WorkingValues::MaterialCost,
     .label = "Direct materials cost per unit ($) = ",
     .cut = 8,
     .arrow_column = 53,
     .entry_prompt = "Direct materials cost per unit ($) = "},
    {.value = &WorkingValues::BurdenRatePercent,
     .label = "Factory burden rate as a (%) of direct labor = ",
     .cut = 5,
     .arrow_column = 54,
     .entry_prompt = "Factory burden rate as a (%) of direct labor = "},
    // 0 stands for unknown; a demand below 0 is no demand at all.
    {.value = &WorkingValues::UnitsDemanded,
     .label = "Number of units demanded = ",
     .cut = 8,
     .arrow_column = 56,
     .entry_prompt = "Number of units demanded (input 0 if unknown) =  ",
     .rule = {.accepts = [](float demand) { return demand >= 0.0f; }, .wanted = "a demand of 0 or above"}},
};
// Checked while compiling: a changed label, cut or arrow column that ArrowFits rejects stops the
// build instead of spoiling the screen.
static_assert(std::all_of(std::begin(kEntries), std::end(kEntries), ArrowFits));

void InputScreen(Session& s) {
  Console& con = s.console();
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
  // A new row in the table is asked here without further code, but it counts in the comparison or
  // the summary only once Compute and ResultScreen name its value too.
  for (const Entry& entry : kEntries) {
    KeepOrChange(s, entry);
    con.WriteEmptyLine();
  }
}

// The comparison is formed whole; its exponent is then kept (a slope without
// one leaves the last exponent as it was).
MakeBuyResult Compute(Session& s) {
  const WorkingValues& v = s.values();
  s.Checkpoint();
  // The inputs are matched by position, and they are plain numbers, so two swapped by mistake
  // would still compile and give a wrong comparison.
  const MakeBuyResult result = CompareMakeAndBuy({v.PurchaseCost, v.FirstUnitHours, v.SlopeParameter, v.LaborRate,
                                                  v.MaterialCost, v.BurdenRatePercent, v.UnitsDemanded});
  if (result.ProgressExponent.HasValue()) {
    s.Store(&WorkingValues::ProgressExponent, result.ProgressExponent.value);
  } else {
    s.Checkpoint();
  }
  return result;
}

// Reads the reason alone, so callers first make sure that the figure has no value.
void WriteNoResult(Console& con, const Figure& figure) { con.WriteText(NoResultLine(figure.reason), true); }

// The label is written only once the total is known to have a value; otherwise the reason takes
// the whole line.
void TotalLine(Console& con, std::string_view label, const Figure& total) {
  if (!total.HasValue()) {
    WriteNoResult(con, total);
    return;
  }
  con.WriteText(label, false);
  con.WritePicture(kTotalPicture, total.value, true);
}

// Separates three outcomes: no value gives the reason, a value other than 0 is a real breakeven
// quantity, and 0 means that there is none. HasValue must be tested first, since a figure without
// a value says nothing through its number.
void BreakevenLines(Console& con, const WorkingValues& v, const MakeBuyResult& r) {
  const Figure& breakeven = r.BreakevenQuantity;
  if (!breakeven.HasValue()) {
    WriteNoResult(con, breakeven);
  } else if (breakeven.value != 0.0f) {
    con.WriteText("For the purchase cost of $", false);
    con.WriteNumber(v.PurchaseCost, false);
    con.WriteText("/unit, the breakeven point is at N = ", false);
    con.WriteNumber(breakeven.value, false);
    con.WriteText(".", true);
    // Where the average cost of making rises with the quantity (a slope
    // above 1), making is the cheaper option below the breakeven.
    const bool purchase_below = r.CheaperBelowBreakeven == MakeBuyOption::kPurchase;
    // One flag picks both sentences, so they name opposite options. With a breakeven of 250 and
    // purchase cheaper below it, smaller demands get 'PURCHASE' and larger ones 'MANUFACTURE'.
    con.WriteText(purchase_below ? "If the demand is less than this number, select the 'PURCHASE' option."
                                 : "If the demand is less than this number, select the 'MANUFACTURE' option.",
                  true);
    con.WriteText(purchase_below ? "If the demand is larger than this number, select the 'MANUFACTURE' option."
                                 : "If the demand is larger than this number, select the 'PURCHASE' option.",
                  true);
  } else if (!r.FirstUnitCost.HasValue()) {
    // Which option is always better rests on the cost of the first unit.
    WriteNoResult(con, r.FirstUnitCost);
  } else if (r.FirstUnitCost.value < v.PurchaseCost) {
    // Without a crossing, the first unit decides for every quantity: a first unit at 12 against a
    // purchase cost of 15 leads here.
    con.WriteText("There is no breakeven point.  The 'Manufacture' option is", true);
    con.WriteText("always better than the 'Purchase' option.", true);
  } else {
    // The test before is strict, so equal costs, such as 15 and 15, also end here.
    con.WriteText("There is no breakeven point.  The 'Purchase' option is", true);
    con.WriteText("always better than the 'Manufacture' option.", true);
  }
}

void ResultScreen(Session& s, const MakeBuyResult& r) {
  Console& con = s.console();
  const WorkingValues& v = s.values();
  con.ClearScreen();
  con.WriteEmptyLine();
  con.WriteText("Summary of Inputs:", true);
  con.WriteEmptyLine();
  // The demand is left out of this list; it appears in the conclusion, together with the totals
  // that depend on it.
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
  // With the demand unknown there are no totals to show, but the breakeven lines below are written
  // either way.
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

// The body runs at least once, and the question about another round comes after the results are on
// the screen.
void CompareManufactureAndPurchase(Session& s) {
  do {
    s.Checkpoint();
    InputScreen(s);
    const MakeBuyResult result = Compute(s);
    ResultScreen(s, result);
  } while (AskTryAnother(s, 2));
}

}  // namespace quelbix
