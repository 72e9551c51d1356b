// What every calculation's arithmetic shares, and nothing else: the
// evaluation type, the one way a result is stored, the result vocabulary
// (a value, or the reason it has none), the progress exponent and the
// burden factor, and the checkpoint of a long loop.
//
// The rule: every value the program keeps is a float. A formula is
// evaluated in long double (a 64-bit significand on x86-64, 113 bits on
// aarch64) with logl, expl and powl, and rounded to float only where its
// result is stored. The one long double carried from a step to the next is
// the power at the end of a unit cost period, the very value the next period
// would compute for its start (see PeriodSumsMemo).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace quelbix {

using Long = long double;

// Why a figure has no value. The words for each are in
// shell/domain_messages.h, the one table of them.
enum class Reason : std::uint8_t {
  kNone,
  kSlopeNotPositive,   // PHI <= 0: no logarithm
  kSlopeIsHalf,        // n + 1 = 0, divided by
  kSlopeBelowHalf,     // n + 1 < 0: the hours counted from 0 have no value
  kUnitsAllEqual,      // no spread of the unit numbers: no slope can be fitted
  kZeroUnits,          // 0 units raised to a negative power, or divided by
  kNegativeBase,       // a negative number of units or rate raised to a power that is not whole
  kRateRoundsToZero,   // no remainder by a rate of 0 whole units
  kBeyondWholeRange,   // units or rate cannot be rounded to a 32-bit whole number
  kDemandNegative,     // a demand below 0 raised to a power that is not whole
  kLaborCostZero,      // the burdened labor cost of the first unit is 0, divided by
  kLaborCostNegative,  // that cost below 0: the average cost of making never meets the price
  kStepTooSmall,       // a step that no longer moves a swept value on
  kOutOfRange,         // a result beyond the float range
};

// A model's result: its value, or the reason it has none (the value is then
// left as it was made).
template <class T>
struct Result {
  T value{};
  Reason reason = Reason::kNone;

  bool HasValue() const { return reason == Reason::kNone; }
  static Result None(Reason why) { return Result{T{}, why}; }
};

// One stored figure.
using Figure = Result<float>;

// Whether a long double result can be stored as a finite float.
inline bool FitsFloat(Long x) { return std::isfinite(static_cast<float>(x)); }

// A step's result stored as a float, or kOutOfRange when it does not fit.
inline Figure Stored(Long x) {
  if (!FitsFloat(x)) return Figure::None(Reason::kOutOfRange);
  return Figure{static_cast<float>(x)};
}

// n = ln(PHI) / ln(2): every doubling of the quantity multiplies the unit
// hours by PHI. None for a slope parameter of 0 or below. The last one
// worked out is kept, by each thread for itself (a table's rows ask for
// the same one on the program's thread and on the table thread): the same
// value, without its logarithm.
inline Figure ProgressExponentOf(float SlopeParameter) {
  if (!(SlopeParameter > 0.0f)) return Figure::None(Reason::kSlopeNotPositive);
  thread_local std::uint32_t last_slope = 0;  // bits of a slope above 0: never 0
  thread_local Figure last_exponent{};
  const auto bits = std::bit_cast<std::uint32_t>(SlopeParameter);
  if (bits != last_slope) {
    last_exponent = Stored(logl(static_cast<Long>(SlopeParameter)) / logl(2.0L));
    last_slope = bits;
  }
  return last_exponent;
}

// n + 1, stored before it is used.
inline float ExponentPlusOneOf(float ProgressExponent) {
  return static_cast<float>(static_cast<Long>(ProgressExponent) + 1.0L);
}

// B / 100 + 1: what the burden rate makes of a direct labor cost.
inline Long BurdenFactor(float BurdenRatePercent) {
  return static_cast<Long>(BurdenRatePercent) / 100.0L + 1.0L;
}

// Passed in every round of a model's long loop, so that the program can act
// on the keyboard between the rounds.
class LoopCheckpoint {
 public:
  virtual void Pass() = 0;

 protected:
  ~LoopCheckpoint() = default;
};

}  // namespace quelbix
