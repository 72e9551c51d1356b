// The two shared answers: a working value offered for change and "Try
// another set of data". Each calculation's own entries (their labels, cuts
// and arrow columns) are shown in that calculation's tests.
#include "shell/answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dialogue.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const std::string kQuestion = kChangeIt;

// Cut to 6, the arrow in column 30 after a text of 6; cut to 8, the arrow in
// column 30 after 8; and an arrow that stands right after a full cut.
constexpr Entry kCutSix{.value = &WorkingValues::LaborRate, .label = "Value = ", .cut = 6, .arrow_column = 30,
                        .entry_prompt = "New value = "};
constexpr Entry kCutEight{.value = &WorkingValues::LaborRate, .label = "Value = ", .cut = 8, .arrow_column = 30,
                          .entry_prompt = "New value = "};
constexpr Entry kTight{.value = &WorkingValues::LaborRate, .label = "Value = ", .cut = 6, .arrow_column = 16,
                       .entry_prompt = "New value = "};
constexpr Entry kCleared{.value = &WorkingValues::LaborRate, .label = "Value = ", .cut = 6, .arrow_column = 30,
                         .entry_prompt = "New value = ", .cleared_for_new_value = true};

// The kept value is cut only where the cut drops digits after the point;
// where it would drop the exponent or a digit before the point the whole
// text is shown, its extra width taken from the blanks, one staying.
TEST(KeepOrChange, AKeptValueIsCutOnlyWhereItLosesDecimals) {
  struct Case {
    const Entry* entry;
    float value;
    std::string row;
  };
  const Case cases[] = {
      {&kCutSix, 10.0f, "Value =  10" + Blanks(15) + kQuestion + "n"},  // shorter than the cut
      {&kCutSix, -5.0f, "Value = -5" + Blanks(15) + kQuestion + "n"},
      {&kCutSix, 123.4567f, "Value =  123.4" + Blanks(15) + kQuestion + "n"},
      {&kCutSix, 0.7142856f, "Value =  .7142" + Blanks(15) + kQuestion + "n"},
      {&kCutSix, 12.345678f, "Value =  12.34" + Blanks(15) + kQuestion + "n"},
      {&kCutSix, 123456.7f, "Value =  123456.7" + Blanks(12) + kQuestion + "n"},  // a whole digit would go
      {&kCutSix, 1234567.0f, "Value =  1234567" + Blanks(13) + kQuestion + "n"},
      {&kCutSix, -1234567.0f, "Value = -1234567" + Blanks(13) + kQuestion + "n"},
      {&kCutSix, 12345678.0f, "Value =  1.234568E+07" + Blanks(8) + kQuestion + "n"},  // the exponent would go
      // No digit of the value would stay: it would be offered as 0.
      {&kCutSix, 0.0000012f, "Value =  .0000012" + Blanks(12) + kQuestion + "n"},
      {&kCutSix, -0.0000012f, "Value = -.0000012" + Blanks(12) + kQuestion + "n"},
      {&kCutSix, 0.0001f, "Value =  .0001" + Blanks(15) + kQuestion + "n"},  // one digit stays
      {&kCutSix, 0.00012f, "Value =  .0001" + Blanks(15) + kQuestion + "n"},
      {&kCutEight, 0.0000012f, "Value =  .000001" + Blanks(13) + kQuestion + "n"},  // a digit stays
      {&kCutEight, 1234567.0f, "Value =  1234567" + Blanks(13) + kQuestion + "n"},  // as wide as the cut
      {&kCutEight, 123.45678f, "Value =  123.456" + Blanks(13) + kQuestion + "n"},
      {&kCutEight, 12345.678f, "Value =  12345.6" + Blanks(13) + kQuestion + "n"},
      {&kTight, 123.4567f, "Value =  123.4 " + kQuestion + "n"},
      {&kTight, 12345678.0f, "Value =  1.234568E+07 " + kQuestion + "n"},  // one blank stays
  };
  for (const Case& c : cases) {
    Dialogue d;
    d.values().LaborRate = c.value;
    d.Enter("n");
    d.RunOn([&c](Session& s) { KeepOrChange(s, *c.entry); });
    EXPECT_EQ(d.Row(1), Line(c.row)) << c.value;
    EXPECT_EQ(d.Row(2), Line()) << c.value;
    EXPECT_EQ(d.values().LaborRate, c.value);
  }
}

// Only "n" or "N" (blanks around it are no matter) keeps the value; every
// other answer asks for a new one right below the question, or on a
// cleared screen below one empty line.
TEST(KeepOrChange, OnlyNKeepsTheValueAndEveryOtherAnswerChangesIt) {
  const std::string question = "Value =  10" + Blanks(15) + kQuestion;
  for (const char* keep : {"n", "N", " n "}) {
    Dialogue d;
    d.values().LaborRate = 10.0f;
    d.Enter(keep);
    EXPECT_EQ(d.RunOn([](Session& s) { KeepOrChange(s, kCutSix); }), std::nullopt);
    EXPECT_TRUE(d.ScriptDone());
    EXPECT_EQ(d.Row(1), Line(question + keep)) << keep;
    EXPECT_EQ(d.values().LaborRate, 10.0f) << keep;
  }
  for (const char* change : {"Y", "y", "", "no", "Nein", "x", "nn"}) {
    Dialogue d;
    d.values().LaborRate = 10.0f;
    d.Enter(change).Enter("250");
    d.RunOn([](Session& s) { KeepOrChange(s, kCutSix); });
    ExpectRows(d.screen(), 1, {question + change, "New value = 250"}, Screen::kTextRows);
    EXPECT_EQ(d.values().LaborRate, 250.0f) << change;

    Dialogue cleared;
    cleared.values().LaborRate = 10.0f;
    cleared.Enter(change).Enter("250");
    cleared.RunOn([](Session& s) { KeepOrChange(s, kCleared); });
    ExpectRows(cleared.screen(), 1, {"", "New value = 250"}, Screen::kTextRows);
    EXPECT_EQ(cleared.values().LaborRate, 250.0f) << change;
  }
}

TEST(KeepOrChange, AValueOfZeroIsAskedForAtOnce) {
  for (const Entry* entry : {&kCutSix, &kCleared}) {
    Dialogue d;
    d.Enter("5");
    d.RunOn([entry](Session& s) { KeepOrChange(s, *entry); });
    ExpectRows(d.screen(), 1, {"New value = 5"}, Screen::kTextRows);
    EXPECT_EQ(d.values().LaborRate, 5.0f);
  }
}

// Asked again, after as many empty lines, until the answer is one of the
// four letters.
TEST(AskTryAnother, OnlyTheFourLettersAnswerIt) {
  struct Case {
    int empty_lines;
    std::vector<std::string> answers;
    bool yes;
    std::vector<std::string> rows;
  };
  const std::string q = kTryAnother;
  const Case cases[] = {
      {1, {"Y"}, true, {"", q + "Y"}},
      {1, {"y"}, true, {"", q + "y"}},
      {1, {"N"}, false, {"", q + "N"}},
      {1, {"n"}, false, {"", q + "n"}},
      {1, {"yes", "", "no", " y "}, true, {"", q + "yes", "", q, "", q + "no", "", q + " y "}},
      {2, {"x", "n"}, false, {"", "", q + "x", "", "", q + "n"}},
      {0, {"1", "N"}, false, {q + "1", q + "N"}},
  };
  for (const Case& c : cases) {
    Dialogue d;
    for (const std::string& answer : c.answers) d.Enter(answer);
    bool yes = !c.yes;
    d.RunOn([&](Session& s) { yes = AskTryAnother(s, c.empty_lines); });
    EXPECT_EQ(yes, c.yes) << c.answers.back();
    EXPECT_TRUE(d.ScriptDone());
    ExpectRows(d.screen(), 1, c.rows, Screen::kTextRows);
  }
}

}  // namespace
}  // namespace quelbix
