#include "shell/texts.h"

#include <gtest/gtest.h>

#include <string_view>

#include "calculations.h"

namespace quelbix {
namespace {

// The shell's texts word for word, in this one place: every other test,
// benchmark, fuzz target and script takes them from shell/texts.h (scripts
// through quelbix_texts), so a change of wording is one line there and one
// here.
TEST(Texts, WordForWord) {
  struct Case {
    std::string_view text, wording;
  };
  const Case cases[] = {
      {texts::kTitle, "Q U E L B I X   2.0"},
      {texts::kFunctions, "Functions:"},
      {texts::kExitProgram, "Exit program"},
      {texts::kChoicePrompt, "Type choice: "},
      {texts::kOptionsPrompt, "Options: 1.Continue, 2.Main Menu, 3.Exit > "},
      {texts::kRedoFromStart, "Redo from start"},
      {texts::kOverflow, "Overflow"},
      {texts::kBreak, "*Break*"},
      {texts::kHitAnyKey, "Hit any key to return to system"},
      {texts::kChangeIt, "<== Change it? (Y/N) > "},
      {texts::kTryAnother, "Try another set of data (Y/N) > "},
      {texts::kResults, "Results:"},
      {texts::kKeyLine, "1       2       3       4       5       6       7       8       9       10      "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.wording);
}

// The menu's lines for the four calculations, from the program's table.
TEST(Texts, TheMenuLinesWordForWord) {
  EXPECT_EQ(kCalculations[0].menu_line, "1. MPF determination from empirical data");
  EXPECT_EQ(kCalculations[1].menu_line, "2. Find direct labor hours");
  EXPECT_EQ(kCalculations[2].menu_line, "3. Determine item cost and sensitivity");
  EXPECT_EQ(kCalculations[3].menu_line, "4. Compare MANUFACTURE and PURCHASE options");
}

}  // namespace
}  // namespace quelbix
