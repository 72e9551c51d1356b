// How the tests compare screens: whole rows, text and colour, and the rows
// a screen holds from one row down to its end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/screen.h"
#include "support/dialogue.h"

namespace quelbix::test {

inline const std::string kTryAnother = "Try another set of data (Y/N) > ";

// Rows from `row` on hold `rows` (whole rows, see Line), and every row after
// them up to `last` is blank.
inline void ExpectRows(const Screen& screen, int row, const std::vector<std::string>& rows, int last = Screen::kRows) {
  for (const std::string& expected : rows) {
    EXPECT_EQ(screen.RowText(row), Line(expected)) << "row " << row << DumpScreen(screen);
    ++row;
  }
  for (; row <= last; ++row) EXPECT_EQ(screen.RowText(row), Line()) << "row " << row << DumpScreen(screen);
}

// The rows of `a`, then those of `b`.
inline std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace quelbix::test
