#include "progress/mpf_determination.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "progress/progress_model.h"
#include "shell/answers.h"
#include "shell/domain_messages.h"
#include "shell/results.h"

namespace quelbix {
namespace {

// The observed points of one set: data point i at position i, position 0
// unused. Each set writes its positions before anything reads them.
struct ObservedPoints {
  std::array<float, kMaxDataPoints + 1> ObservedUnits{};
  std::array<float, kMaxDataPoints + 1> ObservedHours{};
};

void StartInputScreen(Console& con) {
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
    const float DataPointCount = s.ReadNumber("    1)  The number of data points (at least 2) = ");
    if (IsTakenCount(DataPointCount)) return DataPointCount;
    if (DataPointCount >= 2.0f) s.console().WriteText(RefusalLine("a whole number of points from 2 to 100"), true);
  }
}

// What the program asks for instead of a faulty data point.
std::string_view WantedDataPoint(DataPointFault fault) {
  switch (fault) {
    case DataPointFault::kUnitNotPositive: return "a unit number above 0";
    case DataPointFault::kHoursNotPositive: return "labor hours above 0";
    case DataPointFault::kBothNotPositive: return "a unit number and labor hours above 0";
    case DataPointFault::kNone: break;
  }
  return {};
}

// Reads data point `i` into the tables, again after a refusal line as long as
// a logarithm of it does not exist.
void ReadDataPoint(Session& s, ObservedPoints& points, std::size_t i) {
  Console& con = s.console();
  for (;;) {
    con.WriteText("        Data point", false);
    con.WriteNumber(static_cast<float>(i), false);
    const auto [unit, hours] = s.ReadTwoNumbers(":   ");
    points.ObservedUnits[i] = unit;
    points.ObservedHours[i] = hours;
    const DataPointFault fault = CheckDataPoint(unit, hours);
    if (fault == DataPointFault::kNone) return;
    con.WriteText(RefusalLine(WantedDataPoint(fault)), true);
  }
}

void WriteFit(Console& con, const Result<MpfFit>& fit) {
  WriteResults(con, fit.reason,
               {{"        Direct labor hours for the first unit =  ", fit.value.FirstUnitHours},
                {"                              Slope parameter =  ", fit.value.SlopeParameter},
                {"                                            n =  ", fit.value.ProgressExponent}});
}

}  // namespace

void DetermineMpfFromData(Session& s) {
  Console& con = s.console();
  ObservedPoints points;
  for (;;) {
    StartInputScreen(con);
    const float DataPointCount = ReadDataPointCount(s);

    con.WriteEmptyLine();
    con.WriteText("    2)  Labor hours for each unit", true);
    con.WriteText("        input format: 'unit number, labor hours' (e.g., 4, 5.6)", true);
    con.WriteEmptyLine();
    const auto count = static_cast<std::size_t>(DataPointCount);
    for (std::size_t i = 1; i <= count; ++i) {
      s.Checkpoint();
      ReadDataPoint(s, points, i);
    }

    // The fit is formed whole first, so that one without a value leaves the
    // working values as they were; a fit is then kept value by value, and
    // the main menu option between them keeps those already kept.
    s.Checkpoint();
    const Result<MpfFit> fit = FitMpf(std::span<const float>(points.ObservedUnits).subspan(1, count),
                                      std::span<const float>(points.ObservedHours).subspan(1, count), DataPointCount);
    s.Checkpoint();
    if (fit.HasValue()) {
      s.Store(&WorkingValues::ProgressExponent, fit.value.ProgressExponent);
      s.Store(&WorkingValues::FirstUnitHours, fit.value.FirstUnitHours);
      s.Store(&WorkingValues::SlopeParameter, fit.value.SlopeParameter);
    }
    WriteFit(con, fit);

    if (!AskTryAnother(s, 1)) return;
  }
}

}  // namespace quelbix
