// The results of a calculation as the program lays them out, or the one
// line that says why there are none.
#pragma once

#include <initializer_list>
#include <string_view>

#include "shell/console.h"
#include "shell/numeric.h"

namespace quelbix {

// One result line: its label, then the number, so that the numbers of lines
// with labels of one length begin in one column.
struct ResultLine {
  std::string_view label;
  float value;
};

// An empty line, "Results:" and an empty line; then the result lines, or
// the one line that says why there are none (`why` is not kNone).
void WriteResults(Console& con, Reason why, std::initializer_list<ResultLine> lines);

}  // namespace quelbix
