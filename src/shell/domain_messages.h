// The program's own lines for inputs at which a formula has no value. One
// wording everywhere:
//   refused at entry:   "Please enter a slope parameter above 0."
//   shown in a result:  "No result: the slope parameter is not above 0."
// Each names the input and what is wrong with it, as a cost estimator would
// say it, in one line of the screen.
#pragma once

#include <string>
#include <string_view>

#include "shell/numeric.h"

namespace quelbix {

// The line written when a typed value is refused; the same entry is then
// asked again. `wanted` names what is wanted: "a count from 2 to 100".
inline std::string RefusalLine(std::string_view wanted) {
  return "Please enter " + std::string(wanted) + ".";
}

// Why a result has none, as the program says it after "No result: ".
std::string_view ReasonText(Reason why);

// The line written in place of results that have no value; the dialogue
// then goes on to its next question.
inline std::string NoResultLine(Reason why) { return "No result: " + std::string(ReasonText(why)) + "."; }

}  // namespace quelbix
