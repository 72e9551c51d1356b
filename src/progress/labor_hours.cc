/*
 * Asks for the first unit's hours and the slope parameter, then answers one unit number after
 * another from them. Both inputs are working values of the session, so what was entered earlier is
 * offered for change instead of being asked afresh. Each unit number goes through the progress
 * model, which turns the slope into an exponent and the exponent into three figures.
 */
#include "progress/labor_hours.h"

#include <string_view>

#include "progress/progress_model.h"
#include "shell/answers.h"
#include "shell/domain_messages.h"
#include "shell/results.h"

namespace quelbix {
namespace {

// A new first-unit value is typed on a cleared screen; a new slope
// parameter right below its question.
constexpr Entry kFirstUnitHours{.value = &WorkingValues::FirstUnitHours,
                                .label = kFirstUnitHoursQuestion,
                                .cut = 6,
                                .arrow_column = 52,
                                .entry_prompt = kFirstUnitHoursQuestion,
                                .cleared_for_new_value = true};
constexpr Entry kSlopeParameter{.value = &WorkingValues::SlopeParameter,
                                .label = "Slope parameter of the MPF (in decimal) = ",
                                .cut = 6,
                                .arrow_column = 52,
                                .entry_prompt = "Slope parameter of the MPF (in decimal) = "};
// With labels of 40 and 42 characters and a cut of 6, 5 and 3 blanks remain before the question.
static_assert(ArrowFits(kFirstUnitHours) && ArrowFits(kSlopeParameter));

void StartInputScreen(Console& con) {
  con.ClearScreen();
  WriteHeading(con, 2, 25, "Calculation of Direct Labor Hours");
  con.WriteEmptyLine();
  con.WriteEmptyLine();
  con.WriteText("Inputs:", true);
  con.WriteEmptyLine();
}

void ReadInputs(Session& s) {
  KeepOrChange(s, kFirstUnitHours);
  // A slope of 0 is asked for at once, without the kept-value line that this blank sets apart.
  if (s.values().SlopeParameter != 0.0f) s.console().WriteEmptyLine();
  KeepOrChange(s, kSlopeParameter);
}

// The results of one unit number, or the one line that says why there are
// none. The exponent is kept before the figures are formed from it.
void ComputeAndWrite(Session& s, float UnitNumber) {
  const Figure exponent = ProgressExponentOf(s.values().SlopeParameter);
  Result<LaborHours> hours = Result<LaborHours>::None(exponent.reason);
  if (exponent.HasValue()) {
    s.Store(&WorkingValues::ProgressExponent, exponent.value);
    // For a slope of .5 (exponent -1), 100 first-unit hours and unit 2, this gives 50, about 160.9
    // and about 80.5 hours.
    hours = ComputeLaborHours(UnitNumber, s.values().FirstUnitHours, s.values().ProgressExponent);
  }

  const LaborHours& h = hours.value;
  WriteResults(s.console(), hours.reason,
               {{"                        Direct labor hours =  ", h.UnitLaborHours},
                {"             Cumulative direct labor hours =  ", h.CumulativeHours},
                {"     Cumulative average direct labor hours =  ", h.CumulativeAverageHours}});
}

}  // namespace

void CalculateDirectLaborHours(Session& s) {
  for (;;) {
    StartInputScreen(s.console());
    ReadInputs(s);

    for (;;) {
      s.Checkpoint();
      s.console().WriteEmptyLine();
      const float UnitNumber = s.ReadNumber("Enter the unit number (0 to stop): ");
      // Any number below 1 ends the loop, not just 0; a fraction such as 1.5 is computed.
      if (UnitNumber < 1.0f) break;
      ComputeAndWrite(s, UnitNumber);
    }

    if (!AskTryAnother(s, 1)) return;
  }
}

}  // namespace quelbix
