// Every line the program writes in place of results, in one table: each
// names the input and what is wrong with it, and fits one row of the screen.
#include "shell/domain_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/screen.h"

namespace quelbix {
namespace {

TEST(NoResultLine, EachReasonInTheUsersWordsOnOneRow) {
  const struct {
    Reason why;
    const char* line;
  } cases[] = {
      {Reason::kSlopeNotPositive, "No result: the slope parameter is not above 0."},
      {Reason::kSlopeIsHalf, "No result: the slope parameter is .5, where cumulative hours have no value."},
      {Reason::kSlopeBelowHalf, "No result: the slope parameter is below .5, so cumulative hours have no value."},
      {Reason::kUnitsAllEqual, "No result: the unit numbers are all equal."},
      {Reason::kZeroUnits, "No result: the number of units is 0."},
      {Reason::kNegativeBase, "No result: the number of units or the production rate is below 0."},
      {Reason::kRateRoundsToZero, "No result: the production rate rounds to 0 units per period."},
      {Reason::kBeyondWholeRange, "No result: the number of units or the production rate is too large to round."},
      {Reason::kDemandNegative, "No result: the demand is below 0."},
      {Reason::kLaborCostZero, "No result: the labor cost of the first unit is 0."},
      {Reason::kLaborCostNegative, "No result: the labor cost of the first unit is below 0."},
      {Reason::kStepTooSmall, "No result: the step size does not move the value past this row."},
      {Reason::kOutOfRange, "No result: the result is beyond the range of numbers."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NoResultLine(c.why), c.line);
    EXPECT_LE(std::string(c.line).size(), static_cast<std::size_t>(Screen::kCols)) << c.line;
  }
  EXPECT_EQ(std::size(cases), static_cast<std::size_t>(Reason::kOutOfRange));  // every reason but kNone
}

}  // namespace
}  // namespace quelbix
