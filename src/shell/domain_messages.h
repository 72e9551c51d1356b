// The program's own lines for inputs at which a formula has no value. One
// wording everywhere:
//   refused at entry:   "Please enter a slope parameter above 0."
//   shown in a result:  "No result: the slope parameter is not above 0."
#pragma once

#include <cmath>
#include <string>
#include <string_view>

namespace quelbix {

// The line written when a typed value is refused; the same entry is then
// asked again. `wanted` names what is wanted: "a count from 2 to 100".
inline std::string RefusalLine(std::string_view wanted) {
  return "Please enter " + std::string(wanted) + ".";
}

// The line written in place of results that have no value; the dialogue
// then goes on to its next question. `reason` says why.
inline std::string NoResultLine(std::string_view reason) {
  return "No result: " + std::string(reason) + ".";
}

// Reasons shared by several calculations.
inline constexpr std::string_view kSlopeNotPositive = "the slope parameter is not above 0";
inline constexpr std::string_view kSlopeIsHalf = "a slope parameter of .5 gives a division by 0";
inline constexpr std::string_view kOutOfRange = "the result is beyond the range of numbers";

// True when a long double result can be stored as a finite float.
inline bool FitsFloat(long double x) { return std::isfinite(static_cast<float>(x)); }

}  // namespace quelbix
