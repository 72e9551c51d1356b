#include "progress/progress_model.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace quelbix {
namespace {

// ln(unit number) less the mean of the logarithms: formed afresh wherever it
// is used, never stored.
Long Deviation(float unit, float SumLogUnits, float DataPointCount) {
  return logl(static_cast<Long>(unit)) - static_cast<Long>(SumLogUnits) / static_cast<Long>(DataPointCount);
}

// ln(value) + sum, stored: one round of the first pass.
float AddLogarithm(float value, float sum) {
  return static_cast<float>(logl(static_cast<Long>(value)) + static_cast<Long>(sum));
}

// The sums of the two passes over the points, each stored as a float.
struct PassSums {
  float SumLogUnits = 0.0f;
  float SumLogHours = 0.0f;
  float SumSquares = 0.0f;
  float SumCross = 0.0f;
};

// A fitted first-unit hours or slope parameter so small that it would be
// stored as 0 (or lose its precision) would read as "not given" in the next
// calculation: it counts as out of range, like one too large.
bool FitsPositiveWorkingValue(Long x) {
  return FitsFloat(x) && static_cast<float>(x) >= std::numeric_limits<float>::min();
}

}  // namespace

bool IsTakenCount(float DataPointCount) {
  return DataPointCount >= 2.0f && DataPointCount <= static_cast<float>(kMaxDataPoints) &&
         std::floor(DataPointCount) == DataPointCount;
}

DataPointFault CheckDataPoint(float unit, float hours) {
  const bool unit_bad = !(unit > 0.0f);
  const bool hours_bad = !(hours > 0.0f);
  if (unit_bad && hours_bad) return DataPointFault::kBothNotPositive;
  if (unit_bad) return DataPointFault::kUnitNotPositive;
  if (hours_bad) return DataPointFault::kHoursNotPositive;
  return DataPointFault::kNone;
}

Result<MpfFit> FitMpf(std::span<const float> ObservedUnits, std::span<const float> ObservedHours,
                      float DataPointCount) {
  using Fit = Result<MpfFit>;
  PassSums sums;
  MpfFit fit;
  bool all_equal = true;
  for (float unit : ObservedUnits) all_equal = all_equal && unit == ObservedUnits.front();
  if (all_equal) return Fit::None(Reason::kUnitsAllEqual);

  for (std::size_t i = 0; i < ObservedUnits.size(); ++i) {
    sums.SumLogUnits = AddLogarithm(ObservedUnits[i], sums.SumLogUnits);
    sums.SumLogHours = AddLogarithm(ObservedHours[i], sums.SumLogHours);
  }
  for (std::size_t i = 0; i < ObservedUnits.size(); ++i) {
    const Long deviation = Deviation(ObservedUnits[i], sums.SumLogUnits, DataPointCount);
    sums.SumSquares = static_cast<float>(powl(deviation, 2.0L) + static_cast<Long>(sums.SumSquares));
    sums.SumCross =
        static_cast<float>(logl(static_cast<Long>(ObservedHours[i])) * deviation + static_cast<Long>(sums.SumCross));
  }

  const Long exponent = static_cast<Long>(sums.SumCross) / static_cast<Long>(sums.SumSquares);
  if (!FitsFloat(exponent)) return Fit::None(Reason::kOutOfRange);
  fit.ProgressExponent = static_cast<float>(exponent);

  const Long first_unit = expl((static_cast<Long>(sums.SumLogHours) -
                                static_cast<Long>(fit.ProgressExponent) * static_cast<Long>(sums.SumLogUnits)) /
                               static_cast<Long>(DataPointCount));
  if (!FitsPositiveWorkingValue(first_unit)) return Fit::None(Reason::kOutOfRange);
  fit.FirstUnitHours = static_cast<float>(first_unit);

  const Long slope = expl(logl(2.0L) * static_cast<Long>(fit.ProgressExponent));
  if (!FitsPositiveWorkingValue(slope)) return Fit::None(Reason::kOutOfRange);
  fit.SlopeParameter = static_cast<float>(slope);
  return Fit{fit};
}

Result<LaborHours> ComputeLaborHours(float UnitNumber, float FirstUnitHours, float ProgressExponent) {
  using Hours = Result<LaborHours>;
  LaborHours h;
  const Long unit = static_cast<Long>(UnitNumber);
  const Long first_unit = static_cast<Long>(FirstUnitHours);
  const float ExponentPlusOne = ExponentPlusOneOf(ProgressExponent);
  const Long power = static_cast<Long>(ExponentPlusOne);

  const Figure unit_hours = Stored(powl(unit, static_cast<Long>(ProgressExponent)) * first_unit);
  if (!unit_hours.HasValue()) return Hours::None(unit_hours.reason);
  h.UnitLaborHours = unit_hours.value;

  // The integral of T1 u^n from u = .5 to u = X + .5, in the stated order.
  // At n + 1 = 0 (a slope of .5) the formula divides 0 by 0; its limit, the
  // integral of T1 / u, is T1 ln((X + .5) / .5).
  const bool at_half = ExponentPlusOne == 0.0f;
  const Figure cumulative =
      at_half ? Stored(logl((unit + 0.5L) / 0.5L) * first_unit)
              : Stored((powl(unit + 0.5L, power) - powl(0.5L, power)) * first_unit / power);
  if (!cumulative.HasValue()) return Hours::None(cumulative.reason);
  h.CumulativeHours = cumulative.value;

  // Formed again from the powers (or the logarithm), not from the cumulative
  // hours.
  const Figure average =
      at_half ? Stored(logl((unit + 0.5L) / 0.5L) / unit * first_unit)
              : Stored((powl(unit + 0.5L, power) - powl(0.5L, power)) / (unit * power) * first_unit);
  if (!average.HasValue()) return Hours::None(average.reason);
  h.CumulativeAverageHours = average.value;
  return Hours{h};
}

}  // namespace quelbix
