// How the tests compare screens: whole rows, text and colour, and the rows
// a screen holds from one row down to its end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/screen.h"
#include "shell/texts.h"
#include "support/dialogue.h"

namespace quelbix::test {

// The shell's texts (shell/texts.h) as strings, to build rows with; their
// wording is pinned once, in tests/shell/texts_test.cc.
inline const std::string kTitle{texts::kTitle};
inline const std::string kFunctions{texts::kFunctions};
inline const std::string kExitProgram{texts::kExitProgram};
inline const std::string kChoicePrompt{texts::kChoicePrompt};
inline const std::string kOptionsPrompt{texts::kOptionsPrompt};
inline const std::string kRedoFromStart{texts::kRedoFromStart};
inline const std::string kOverflow{texts::kOverflow};
inline const std::string kBreak{texts::kBreak};
inline const std::string kHitAnyKey{texts::kHitAnyKey};
inline const std::string kChangeIt{texts::kChangeIt};
inline const std::string kTryAnother{texts::kTryAnother};
inline const std::string kResults{texts::kResults};
inline const std::string kKeyLine{texts::kKeyLine};

// A text without its blanks at the end, which a terminal need not be sent
// where its cells are blank already ("Type choice:").
inline std::string Trimmed(std::string_view text) { return std::string(text.substr(0, text.find_last_not_of(' ') + 1)); }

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
