// The arithmetic of the progress function, apart from the screen: the
// least-squares fit of observed (unit number, labor hours) points, and the
// unit, cumulative and cumulative average hours of a unit number. Every
// figure is stored as a float; each formula is evaluated in long double and
// rounded to float where its result is stored.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace quelbix {

// ---- Fitting observed points -------------------------------------------

// A set holds at most this many points (positions 1 to 100 of the tables).
inline constexpr int kMaxDataPoints = 100;

// Counts that the fit takes: the whole numbers from 2 to 100. Any other
// count is asked for again. (A count that is not whole would read fewer
// points than the sums are divided by, which gives a wrong line even through
// exact points.)
bool IsTakenCount(float DataPointCount);

// What is wrong with a typed data point: its logarithms must exist.
enum class DataPointFault { kNone, kUnitNotPositive, kHoursNotPositive, kBothNotPositive };
DataPointFault CheckDataPoint(float unit, float hours);

// What the program asks for instead of a faulty data point, after
// "Please enter ".
std::string_view WantedDataPoint(DataPointFault fault);

// One round of the first pass: ln(value) + sum, stored.
float AddLogarithm(float value, float sum);

enum class MpfFitStatus {
  kFitted,
  kUnitsAllEqual,  // no spread of the unit numbers: no slope can be fitted
  kOutOfRange,     // a result beyond the float range
};

// The reason written after "No result: " for a fit without a value.
std::string_view NoFitReason(MpfFitStatus status);

struct MpfFit {
  MpfFitStatus status = MpfFitStatus::kFitted;
  float SumSquares = 0.0f;
  float SumCross = 0.0f;
  // Only when fitted; the dialogue stores them in this order.
  float ProgressExponent = 0.0f;
  float FirstUnitHours = 0.0f;
  float SlopeParameter = 0.0f;
};

// The second pass and the fit over the points read (`units` and `hours`,
// data point 1 first), dividing by `DataPointCount`. `SumLogUnits` and
// `SumLogHours` are the sums of the first pass. `between_steps`, if given,
// runs in every round of the second pass and once before the fit; never
// while the fit is formed, since none of it is stored until all of it is.
MpfFit FitMpf(std::span<const float> units, std::span<const float> hours, float DataPointCount,
              float SumLogUnits, float SumLogHours, const std::function<void()>& between_steps = {});

// ---- Labor hours of a unit ----------------------------------------------

// n = ln(PHI) / ln(2); none for a slope parameter of 0 or below.
std::optional<float> ExponentOfSlope(float SlopeParameter);

enum class LaborHoursStatus {
  kComputed,
  kSlopeIsHalf,  // n + 1 = 0: the cumulative hours divide 0 by 0
  kOutOfRange,   // a result beyond the float range
};

// The reason written after "No result: " for a unit number without results.
std::string_view NoLaborHoursReason(LaborHoursStatus status);

struct LaborHours {
  LaborHoursStatus status = LaborHoursStatus::kComputed;
  float ExponentPlusOne = 0.0f;
  // Only when computed.
  float UnitLaborHours = 0.0f;
  float CumulativeHours = 0.0f;
  float CumulativeAverageHours = 0.0f;
};

// The three figures of `UnitNumber` (1 or more) for the exponent that
// ExponentOfSlope gave. `between_steps`, if given, runs between the steps.
LaborHours ComputeLaborHours(float UnitNumber, float FirstUnitHours, float ProgressExponent,
                             const std::function<void()>& between_steps = {});

}  // namespace quelbix
