// The sensitivity table: the swept parameter stepped from its lower limit
// towards its upper limit, one row of unit cost for each value.
#pragma once

#include <string>

#include "shell/session.h"

namespace quelbix {

// What the input screen fixes for the table.
struct SweepSetting {
  int SensitivityChoice = 1;  // 1 to 8, the number on the parameter list
  std::string RowLabel;
  float LowerLimit = 0.0f;
  float UpperLimit = 0.0f;
  float StepSize = 0.0f;      // not used when the limits are equal
};

// The line that ends a table whose step no longer moves the swept value on.
inline constexpr std::string_view kStepTooSmall = "the step size does not move the value past this row";

// Writes the table on a cleared screen, then asks "Try another set of data
// (Y/N) > " until the answer is yes or no. True for yes.
bool RunSensitivityTable(Session& s, const SweepSetting& sweep);

}  // namespace quelbix
