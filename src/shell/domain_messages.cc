/*
 * Turns a Reason into the clause that NoResultLine sets between "No result: " and the closing full
 * stop, so the texts start in lower case and carry no stop of their own. The views point at string
 * literals and stay valid for the whole run.
 */
#include "shell/domain_messages.h"

namespace quelbix {

std::string_view ReasonText(Reason why) {
  switch (why) {
    case Reason::kNone: return "";
    case Reason::kSlopeNotPositive: return "the slope parameter is not above 0";
    case Reason::kSlopeIsHalf: return "the slope parameter is .5, where cumulative hours have no value";
    case Reason::kSlopeBelowHalf: return "the slope parameter is below .5, so cumulative hours have no value";
    case Reason::kUnitsAllEqual: return "the unit numbers are all equal";
    case Reason::kZeroUnits: return "the number of units is 0";
    case Reason::kNegativeBase: return "the number of units or the production rate is below 0";
    case Reason::kRateRoundsToZero: return "the production rate rounds to 0 units per period";
    case Reason::kBeyondWholeRange: return "the number of units or the production rate is too large to round";
    case Reason::kDemandNegative: return "the demand is below 0";
    case Reason::kLaborCostZero: return "the labor cost of the first unit is 0";
    case Reason::kLaborCostNegative: return "the labor cost of the first unit is below 0";
    case Reason::kStepTooSmall: return "the step size does not move the value past this row";
    case Reason::kOutOfRange: return "the result is beyond the range of numbers";
  }
  // The switch has no default, so a value that matches no case falls through to here and reads
  // like kOutOfRange.
  return "the result is beyond the range of numbers";
}

}  // namespace quelbix
