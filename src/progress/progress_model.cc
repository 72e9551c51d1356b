#include "progress/progress_model.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "shell/domain_messages.h"

namespace quelbix {
namespace {

using Long = long double;

constexpr std::string_view kUnitsAllEqual = "the unit numbers are all equal";

void Pause(const std::function<void()>& between_steps) {
  if (between_steps) between_steps();
}

// ln(unit number) less the mean of the logarithms: formed afresh wherever it
// is used, never stored.
Long Deviation(float unit, float SumLogUnits, float DataPointCount) {
  return logl(static_cast<Long>(unit)) - static_cast<Long>(SumLogUnits) / static_cast<Long>(DataPointCount);
}

}  // namespace

// A fitted first-unit hours or slope parameter so small that it would be
// stored as 0 (or lose its precision) would read as "not given" in the next
// calculation: it counts as out of range, like one too large.
static bool FitsPositiveWorkingValue(Long x) {
  return FitsFloat(x) && static_cast<float>(x) >= std::numeric_limits<float>::min();
}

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

std::string_view WantedDataPoint(DataPointFault fault) {
  switch (fault) {
    case DataPointFault::kUnitNotPositive:
      return "a unit number above 0";
    case DataPointFault::kHoursNotPositive:
      return "labor hours above 0";
    case DataPointFault::kBothNotPositive:
      return "a unit number and labor hours above 0";
    case DataPointFault::kNone:
      break;
  }
  return {};
}

float AddLogarithm(float value, float sum) {
  return static_cast<float>(logl(static_cast<Long>(value)) + static_cast<Long>(sum));
}

std::string_view NoFitReason(MpfFitStatus status) {
  switch (status) {
    case MpfFitStatus::kUnitsAllEqual:
      return kUnitsAllEqual;
    case MpfFitStatus::kOutOfRange:
      return kOutOfRange;
    case MpfFitStatus::kFitted:
      break;
  }
  return {};
}

MpfFit FitMpf(std::span<const float> units, std::span<const float> hours, float DataPointCount,
              float SumLogUnits, float SumLogHours, const std::function<void()>& between_steps) {
  MpfFit fit;
  bool all_equal = true;
  for (float unit : units) all_equal = all_equal && unit == units.front();
  if (all_equal) {
    fit.status = MpfFitStatus::kUnitsAllEqual;
    return fit;
  }

  for (std::size_t i = 0; i < units.size(); ++i) {
    Pause(between_steps);
    fit.SumSquares = static_cast<float>(powl(Deviation(units[i], SumLogUnits, DataPointCount), 2.0L) +
                                        static_cast<Long>(fit.SumSquares));
    fit.SumCross = static_cast<float>(logl(static_cast<Long>(hours[i])) *
                                          Deviation(units[i], SumLogUnits, DataPointCount) +
                                      static_cast<Long>(fit.SumCross));
  }

  // Each result is stored before the next one is formed from it. No pause
  // between them: the caller stores the three into the working values one
  // by one, with its pauses in between, once all three are known to exist.
  Pause(between_steps);
  const Long exponent = static_cast<Long>(fit.SumCross) / static_cast<Long>(fit.SumSquares);
  if (!FitsFloat(exponent)) {
    fit.status = MpfFitStatus::kOutOfRange;
    return fit;
  }
  fit.ProgressExponent = static_cast<float>(exponent);

  const Long first_unit = expl((static_cast<Long>(SumLogHours) -
                                static_cast<Long>(fit.ProgressExponent) * static_cast<Long>(SumLogUnits)) /
                               static_cast<Long>(DataPointCount));
  if (!FitsPositiveWorkingValue(first_unit)) {
    fit.status = MpfFitStatus::kOutOfRange;
    return fit;
  }
  fit.FirstUnitHours = static_cast<float>(first_unit);

  const Long slope = expl(logl(2.0L) * static_cast<Long>(fit.ProgressExponent));
  if (!FitsPositiveWorkingValue(slope)) {
    fit.status = MpfFitStatus::kOutOfRange;
    return fit;
  }
  fit.SlopeParameter = static_cast<float>(slope);
  return fit;
}

std::optional<float> ExponentOfSlope(float SlopeParameter) {
  if (!(SlopeParameter > 0.0f)) return std::nullopt;
  return static_cast<float>(logl(static_cast<Long>(SlopeParameter)) / logl(2.0L));
}

std::string_view NoLaborHoursReason(LaborHoursStatus status) {
  switch (status) {
    case LaborHoursStatus::kSlopeIsHalf:
      return kSlopeIsHalf;
    case LaborHoursStatus::kOutOfRange:
      return kOutOfRange;
    case LaborHoursStatus::kComputed:
      break;
  }
  return {};
}

LaborHours ComputeLaborHours(float UnitNumber, float FirstUnitHours, float ProgressExponent,
                             const std::function<void()>& between_steps) {
  LaborHours r;
  const Long unit = static_cast<Long>(UnitNumber);
  const Long first_unit = static_cast<Long>(FirstUnitHours);
  r.ExponentPlusOne = static_cast<float>(static_cast<Long>(ProgressExponent) + 1.0L);
  const Long power = static_cast<Long>(r.ExponentPlusOne);

  Pause(between_steps);
  const Long unit_hours = powl(unit, static_cast<Long>(ProgressExponent)) * first_unit;
  if (!FitsFloat(unit_hours)) {
    r.status = LaborHoursStatus::kOutOfRange;
    return r;
  }
  r.UnitLaborHours = static_cast<float>(unit_hours);

  if (r.ExponentPlusOne == 0.0f) {
    r.status = LaborHoursStatus::kSlopeIsHalf;
    return r;
  }

  // The integral of T1 u^n from u = .5 to u = X + .5, in the stated order.
  Pause(between_steps);
  const Long cumulative = (powl(unit + 0.5L, power) - powl(0.5L, power)) * first_unit / power;
  if (!FitsFloat(cumulative)) {
    r.status = LaborHoursStatus::kOutOfRange;
    return r;
  }
  r.CumulativeHours = static_cast<float>(cumulative);

  // Formed again from the powers, not from the cumulative hours.
  Pause(between_steps);
  const Long average = (powl(unit + 0.5L, power) - powl(0.5L, power)) / (unit * power) * first_unit;
  if (!FitsFloat(average)) {
    r.status = LaborHoursStatus::kOutOfRange;
    return r;
  }
  r.CumulativeAverageHours = static_cast<float>(average);
  return r;
}

}  // namespace quelbix
