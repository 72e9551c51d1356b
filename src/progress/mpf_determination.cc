#include "progress/mpf_determination.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "progress/progress_model.h"
#include "shell/domain_messages.h"

namespace quelbix {
namespace {

// The observed points: data point i at position i, position 0 unused. The
// tables live for the whole run; each set writes its positions before
// anything reads them.
struct ObservedPoints {
  std::array<float, kMaxDataPoints + 1> ObservedUnits{};
  std::array<float, kMaxDataPoints + 1> ObservedHours{};
};

ObservedPoints& Tables() {
  static ObservedPoints tables;
  return tables;
}

void WriteHeading(Console& con) {
  con.ClearScreen();
  WriteHeading(con, 2, 22, "MPF Determination From Empirical Data");
  con.WriteEmptyLine();
  con.WriteEmptyLine();
  con.WriteText("Data Inputs:", true);
  con.WriteEmptyLine();
}

// A count below 2 is asked again at once, as the prompt says; a larger one
// that the tables cannot take whole gets a line saying what is wanted.
float ReadDataPointCount(Session& s) {
  for (;;) {
    const float DataPointCount = s.console.ReadNumber("    1)  The number of data points (at least 2) = ");
    PollF1Trap(s);
    if (IsTakenCount(DataPointCount)) return DataPointCount;
    if (DataPointCount >= 2.0f) s.console.WriteText(RefusalLine("a whole number of points from 2 to 100"), true);
  }
}

// Reads data point `i` into the tables, again after a refusal line as long as
// a logarithm of it does not exist.
void ReadDataPoint(Session& s, ObservedPoints& t, int i) {
  Console& con = s.console;
  for (;;) {
    con.WriteText("        Data point", false);
    con.WriteNumber(static_cast<float>(i), false);
    auto [unit, hours] = con.ReadTwoNumbers(":   ");
    t.ObservedUnits[i] = unit;
    t.ObservedHours[i] = hours;
    PollF1Trap(s);
    const DataPointFault fault = CheckDataPoint(unit, hours);
    if (fault == DataPointFault::kNone) return;
    con.WriteText(RefusalLine(WantedDataPoint(fault)), true);
  }
}

void WriteResults(Console& con, const MpfFit& fit) {
  con.WriteEmptyLine();
  con.WriteText("Results:", true);
  con.WriteEmptyLine();
  if (fit.status != MpfFitStatus::kFitted) {
    con.WriteText(NoResultLine(NoFitReason(fit.status)), true);
    return;
  }
  con.WriteText("        Direct labor hours for the first unit =  ", false);
  con.WriteNumber(fit.FirstUnitHours, true);
  con.WriteText("                              Slope parameter =  ", false);
  con.WriteNumber(fit.SlopeParameter, true);
  con.WriteText("                                            n =  ", false);
  con.WriteNumber(fit.ProgressExponent, true);
}

}  // namespace

void DetermineMpfFromData(Session& s) {
  Console& con = s.console;
  ObservedPoints& t = Tables();
  for (;;) {
    WriteHeading(con);
    const float DataPointCount = ReadDataPointCount(s);

    con.WriteEmptyLine();
    float SumLogUnits = 0.0f;
    float SumLogHours = 0.0f;
    con.WriteText("    2)  Labor hours for each unit", true);
    con.WriteText("        input format: 'unit number, labor hours' (e.g., 4, 5.6)", true);
    con.WriteEmptyLine();

    for (int i = 1; static_cast<float>(i) <= DataPointCount; ++i) {
      PollF1Trap(s);
      ReadDataPoint(s, t, i);
      SumLogUnits = AddLogarithm(t.ObservedUnits[i], SumLogUnits);
      PollF1Trap(s);
      SumLogHours = AddLogarithm(t.ObservedHours[i], SumLogHours);
    }
    PollF1Trap(s);

    const auto read = static_cast<std::size_t>(DataPointCount);
    const MpfFit fit = FitMpf(std::span<const float>(t.ObservedUnits).subspan(1, read),
                              std::span<const float>(t.ObservedHours).subspan(1, read), DataPointCount,
                              SumLogUnits, SumLogHours, [&s] { PollF1Trap(s); });
    // The fit is formed whole first, so that one without a value leaves the
    // working values as they were; a fit is then stored value by value, and
    // the main menu option between the stores keeps those already made.
    if (fit.status == MpfFitStatus::kFitted) {
      s.values.ProgressExponent = fit.ProgressExponent;
      PollF1Trap(s);
      s.values.FirstUnitHours = fit.FirstUnitHours;
      PollF1Trap(s);
      s.values.SlopeParameter = fit.SlopeParameter;
      PollF1Trap(s);
    }
    WriteResults(con, fit);

    if (!AskTryAnother(s, 1)) return;
  }
}

}  // namespace quelbix
