// The arithmetic of the progress function, apart from the screen: the
// least-squares fit of observed (unit number, labor hours) points, and the
// unit, cumulative and cumulative average hours of a unit number.
#pragma once

#include <span>

#include "shell/numeric.h"

namespace quelbix {

// ---- Fitting observed points -------------------------------------------

// A set holds at most this many points.
inline constexpr int kMaxDataPoints = 100;

// Counts that the fit takes: the whole numbers from 2 to 100. (A count that
// is not whole would read fewer points than the sums are divided by, which
// gives a wrong line even through exact points.)
bool IsTakenCount(float DataPointCount);

// What is wrong with a typed data point: its logarithms must exist.
enum class DataPointFault { kNone, kUnitNotPositive, kHoursNotPositive, kBothNotPositive };
DataPointFault CheckDataPoint(float unit, float hours);

// The fit, each value formed from the stored one before it.
struct MpfFit {
  float ProgressExponent = 0.0f;
  float FirstUnitHours = 0.0f;
  float SlopeParameter = 0.0f;
};

// The least-squares line through (ln unit, ln hours) of the points (point 1
// first, each checked by CheckDataPoint), dividing by `DataPointCount`.
Result<MpfFit> FitMpf(std::span<const float> ObservedUnits, std::span<const float> ObservedHours,
                      float DataPointCount);

// ---- Labor hours of a unit ----------------------------------------------

struct LaborHours {
  float UnitLaborHours = 0.0f;
  float CumulativeHours = 0.0f;
  float CumulativeAverageHours = 0.0f;
};

// The three figures of `UnitNumber` (1 or more) for the exponent that
// ProgressExponentOf gave. At an exponent of -1 (a slope of .5) the
// cumulative and average hours are the limit of their formula.
Result<LaborHours> ComputeLaborHours(float UnitNumber, float FirstUnitHours, float ProgressExponent);

}  // namespace quelbix
