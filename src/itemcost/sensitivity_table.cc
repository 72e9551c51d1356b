#include "itemcost/sensitivity_table.h"

#include "itemcost/table_rows.h"
#include "shell/domain_messages.h"
#include "shell/texts.h"

namespace quelbix {
namespace {

constexpr std::string_view kCostPicture = "#####.##";

// The progress exponent of the row whose swept value is stored, kept
// before its unit cost is taken, which may be long in coming: leaving the
// table through the options keeps the exponent of the row begun.
void StoreProgressExponent(Session& s) {
  const Figure exponent = ProgressExponentOf(s.values().SlopeParameter);
  if (exponent.HasValue()) s.Store(&WorkingValues::ProgressExponent, exponent.value);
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

}  // namespace

bool RunSensitivityTable(Session& s, const SweepSetting& sweep) {
  Console& con = s.console();
  con.ClearScreen();
  con.WriteEmptyLine();
  con.WriteText(texts::kResults, true);
  con.WriteText("--------", true);
  con.WriteEmptyLine();

  {
    // The unit costs come from a thread of their own, ahead of the rows;
    // the rows, the stores and the polls stay here, in the order they
    // always had.
    SweptValues rows(sweep);
    UnitCostsAhead costs(s.values(), sweep);
    while (rows.HasRow()) {
      s.Checkpoint();
      s.Store(sweep.swept->entry.value, rows.value());
      StoreProgressExponent(s);
      WriteRow(con, sweep, rows.value(), costs.Next(s));
      rows.Advance();
    }
    if (rows.Stalled()) con.WriteText(NoResultLine(Reason::kStepTooSmall), true);
  }

  return AskTryAnother(s, 1);
}

}  // namespace quelbix
