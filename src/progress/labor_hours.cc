#include "progress/labor_hours.h"

#include <optional>
#include <string_view>

#include "progress/progress_model.h"
#include "shell/domain_messages.h"

namespace quelbix {
namespace {

constexpr int kShownWidth = 6;

constexpr std::string_view kFirstUnitPrompt = "Direct labor hours for the first unit = ";
constexpr std::string_view kSlopePrompt = "Slope parameter of the MPF (in decimal) = ";

void WriteHeading(Console& con) {
  con.ClearScreen();
  WriteHeading(con, 2, 25, "Calculation of Direct Labor Hours");
  con.WriteEmptyLine();
  con.WriteEmptyLine();
  con.WriteText("Inputs:", true);
  con.WriteEmptyLine();
}

void ReadInputs(Session& s) {
  Console& con = s.console;
  // A new first-unit value is typed on a cleared screen; a new slope
  // parameter right below its question.
  KeepOrChange(s, s.values.FirstUnitHours, kFirstUnitPrompt, kShownWidth, "     <== Change it? (Y/N) > ",
               kFirstUnitPrompt, [&con] {
                 con.ClearScreen();
                 con.WriteEmptyLine();
               });
  if (s.values.SlopeParameter != 0.0f) con.WriteEmptyLine();
  KeepOrChange(s, s.values.SlopeParameter, kSlopePrompt, kShownWidth, "   <== Change it? (Y/N) > ", kSlopePrompt);
}

void WriteNoResult(Console& con, std::string_view reason) { con.WriteText(NoResultLine(reason), true); }

// The results of one unit number, or the one line that says why there are none.
void ComputeAndWrite(Session& s, float UnitNumber) {
  Console& con = s.console;
  const std::optional<float> exponent = ExponentOfSlope(s.values.SlopeParameter);
  LaborHours r;
  if (exponent) {
    s.values.ProgressExponent = *exponent;
    PollF1Trap(s);
    r = ComputeLaborHours(UnitNumber, s.values.FirstUnitHours, s.values.ProgressExponent,
                          [&s] { PollF1Trap(s); });
  }

  con.WriteEmptyLine();
  con.WriteText("Results:", true);
  con.WriteEmptyLine();
  if (!exponent) {
    WriteNoResult(con, kSlopeNotPositive);
    return;
  }
  if (r.status != LaborHoursStatus::kComputed) {
    WriteNoResult(con, NoLaborHoursReason(r.status));
    return;
  }
  con.WriteText("                        Direct labor hours =  ", false);
  con.WriteNumber(r.UnitLaborHours, true);
  con.WriteText("             Cumulative direct labor hours =  ", false);
  con.WriteNumber(r.CumulativeHours, true);
  con.WriteText("     Cumulative average direct labor hours =  ", false);
  con.WriteNumber(r.CumulativeAverageHours, true);
}

}  // namespace

void CalculateDirectLaborHours(Session& s) {
  Console& con = s.console;
  for (;;) {
    WriteHeading(con);
    ReadInputs(s);

    for (;;) {
      PollF1Trap(s);
      con.WriteEmptyLine();
      const float UnitNumber = con.ReadNumber("Enter the unit number (0 to stop): ");
      PollF1Trap(s);
      if (UnitNumber < 1.0f) break;
      ComputeAndWrite(s, UnitNumber);
    }

    if (!AskTryAnother(s, 1)) return;
  }
}

}  // namespace quelbix
