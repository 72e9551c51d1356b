// The sensitivity table, run through the whole item cost dialogue.
#include "itemcost/sensitivity_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "itemcost/example_values.h"
#include "itemcost/table_rows.h"
#include "itemcost/unit_cost.h"
#include "shell/number_format.h"
#include "support/dialogue.h"
#include "support/item_cost_keys.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;

// Ten units in one period, undiscounted.
// The interest rate is 0, entered as 0 each time.
WorkingValues OnePeriod() {
  return {.FirstUnitHours = 100, .SlopeParameter = 0.8f, .UnitsToProduce = 10, .ProductionRate = 10,
          .LaborRate = 10, .MaterialCost = 5, .BurdenRatePercent = 50};
}

// Choice 3 from the menu, `swept` swept with `limits`, every other value
// kept ("n") or, when 0, entered as 0. `after` gets the working values.
struct Table {
  Screen screen;  // when "Try another set of data (Y/N) > " is asked
  WorkingValues after;
};

constexpr auto kUnits = &WorkingValues::UnitsToProduce;
constexpr auto kRate = &WorkingValues::ProductionRate;
constexpr auto kFirstUnit = &WorkingValues::FirstUnitHours;
constexpr auto kSlope = &WorkingValues::SlopeParameter;
constexpr auto kLaborRate = &WorkingValues::LaborRate;
constexpr auto kInterest = &WorkingValues::InterestRatePercent;

Table RunTable(const WorkingValues& values, float WorkingValues::*swept, const std::vector<std::string>& limits) {
  Dialogue d;
  d.values() = values;
  Table t;
  d.Enter("3").EnterEach(ItemCostEntries({swept, limits}, values, values));
  d.Snap(t.screen).Enter("n");
  d.Run();
  t.after = d.values();
  return t;
}

// Rows 1 to 25 of a table screen: the heading, `rows` from row 5, an empty
// line and the question. A table longer than the screen has scrolled: rows
// 1 to 24 then hold the last 24 of these lines.
void ExpectTable(const Screen& screen, const std::vector<std::string>& rows) {
  std::vector<std::string> expected = {Line(), Line(kResults), Line("--------"), Line()};
  for (const std::string& row : rows) expected.push_back(Line(row));
  expected.push_back(Line());
  expected.push_back(Line(kTryAnother));
  const std::size_t scrolled = expected.size() > 24 ? expected.size() - 24 : 0;
  expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(scrolled));
  while (expected.size() < 25) expected.push_back(Line());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(screen.RowText(r), expected[static_cast<std::size_t>(r - 1)]) << r << test::DumpScreen(screen);
  EXPECT_EQ(screen.CursorRow(), std::min(static_cast<int>(rows.size()) + 6, 24));
  EXPECT_EQ(screen.CursorCol(), 33);
}

TEST(SensitivityTable, UnitsFromOneHundredToThreeHundred) {
  Table t = RunTable(DiscountedExample(), kUnits, {"100", "300", "100"});
  ExpectTable(t.screen, {
      "Number of units =      100          Unit cost =  5521.01",
      "Number of units =      200          Unit cost =  3868.68",
      "Number of units =      300          Unit cost =  3004.76",
  });
  EXPECT_EQ(t.after.UnitsToProduce, 300.0f);
  EXPECT_EQ(t.after.ProductionRate, 25.0f);
  EXPECT_FLOAT_EQ(t.after.ProgressExponent, -0.3219281f);  // of the slope, .8, kept by the rows
}

TEST(SensitivityTable, SlopeMovesInWholeThousandths) {
  // 0.95 is held just below 0.95; the sum 1.0000000 is snapped onto 1, so the
  // last row is 1 itself.
  Table t = RunTable(OnePeriod(), kSlope, {"0.8", "1.0", "0.05"});
  ExpectTable(t.screen, {
      "Slope parameter of the MPF =     0.80          Unit cost =  1059.11",
      "Slope parameter of the MPF =     0.85          Unit cost =  1146.99",
      "Slope parameter of the MPF =     0.90          Unit cost =  1251.50",
      "Slope parameter of the MPF =     0.95          Unit cost =  1371.09",
      "Slope parameter of the MPF =     1.00          Unit cost =  1505.00",
  });
  EXPECT_EQ(t.after.SlopeParameter, 1.0f);

  // 0.71 is held as 0.70999998 and stays 0.71: 26 rows from 0.70 to 0.95,
  // each computed at its own label, the upper limit included.
  Table from_seven = RunTable(OnePeriod(), kSlope, {"0.7", "0.95", "0.01"});
  const char* costs[] = {" 949.92", " 955.44", " 962.45", " 970.81", " 980.40", " 991.11", "1002.87",
                         "1015.61", "1029.26", "1043.78", "1059.11", "1075.24", "1092.11", "1109.71",
                         "1128.01", "1146.99", "1166.63", "1186.91", "1207.83", "1229.36", "1251.50",
                         "1274.25", "1297.59", "1321.51", "1346.01", "1371.09"};
  std::vector<std::string> rows;
  for (int k = 0; k < 26; ++k) {
    rows.push_back("Slope parameter of the MPF =     0." + std::to_string(70 + k) +
                   "          Unit cost =  " + costs[k]);
  }
  ExpectTable(from_seven.screen, rows);
  EXPECT_EQ(from_seven.after.SlopeParameter, 0.95f);
  // Short of the next hundredth, the table stops at the last one within it.
  Table short_of = RunTable(OnePeriod(), kSlope, {"0.7", "0.727", "0.01"});
  ExpectTable(short_of.screen, {
      "Slope parameter of the MPF =     0.70          Unit cost =   949.92",
      "Slope parameter of the MPF =     0.71          Unit cost =   955.44",
      "Slope parameter of the MPF =     0.72          Unit cost =   962.45",
  });
  EXPECT_EQ(short_of.after.SlopeParameter, 0.71f + 0.01f);  // the last row's value, before the snap
}

// A running sum that passes the upper limit by rounding alone (less than a
// thousandth of the step) gives a last row at the limit itself; the rows
// before it keep their sums.
TEST(SensitivityTable, ASumPastTheUpperLimitByRoundingAloneEndsAtTheLimit) {
  // 0.6 + 0.1 + 0.1 + 0.1 + 0.1 is 1.0000001, above 1.0: the fifth row is 1.
  Table labor = RunTable(OnePeriod(), kLaborRate, {"0.6", "1.0", "0.1"});
  const std::vector<std::string> labor_rows = {
      "Direct labor cost =     0.60          Unit cost =    68.25",
      "Direct labor cost =     0.70          Unit cost =    78.79",
      "Direct labor cost =     0.80          Unit cost =    89.33",
      "Direct labor cost =     0.90          Unit cost =    99.87",
      "Direct labor cost =     1.00          Unit cost =   110.41",
  };
  ExpectTable(labor.screen, labor_rows);
  EXPECT_EQ(labor.after.LaborRate, 1.0f);
  // A limit 5e-4 of a step short of the sum is reached as well.
  Table just_short = RunTable(OnePeriod(), kLaborRate, {"0.6", "0.99995", "0.1"});
  ExpectTable(just_short.screen, labor_rows);
  EXPECT_EQ(just_short.after.LaborRate, 0.99995f);

  // 0 to 1 by .1: eleven rows, the last at 1 (the sum is 1.0000001). The
  // unit costs are worked out apart from the program (worked_unit_costs.py).
  Table interest = RunTable(DiscountedExample(), kInterest, {"0", "1", "0.1"});
  ExpectTable(interest.screen, {
      "Interest rate (%) =     0.00          Unit cost =  6747.27",
      "Interest rate (%) =     0.10          Unit cost =  6732.70",
      "Interest rate (%) =     0.20          Unit cost =  6718.18",
      "Interest rate (%) =     0.30          Unit cost =  6703.71",
      "Interest rate (%) =     0.40          Unit cost =  6689.30",
      "Interest rate (%) =     0.50          Unit cost =  6674.94",
      "Interest rate (%) =     0.60          Unit cost =  6660.64",
      "Interest rate (%) =     0.70          Unit cost =  6646.39",
      "Interest rate (%) =     0.80          Unit cost =  6632.19",
      "Interest rate (%) =     0.90          Unit cost =  6618.04",
      "Interest rate (%) =     1.00          Unit cost =  6603.95",
  });
  EXPECT_EQ(interest.after.InterestRatePercent, 1.0f);
  // 0 to .5 by .05 ends at .50 (the sum is .50000006).
  Table twentieths = RunTable(DiscountedExample(), kInterest, {"0", ".5", ".05"});
  EXPECT_EQ(twentieths.screen.RowText(15), Line("Interest rate (%) =     0.50          Unit cost =  6674.94"));
  EXPECT_EQ(twentieths.screen.RowText(17), Line(kTryAnother));
  EXPECT_EQ(twentieths.after.InterestRatePercent, 0.5f);

  // The cut to thousandths brings the slope back onto 1.0: five rows.
  Table slope = RunTable(OnePeriod(), kSlope, {"0.6", "1.0", "0.1"});
  ExpectTable(slope.screen, {
      "Slope parameter of the MPF =     0.60          Unit cost =  1049.99",
      "Slope parameter of the MPF =     0.70          Unit cost =   949.92",
      "Slope parameter of the MPF =     0.80          Unit cost =  1059.11",
      "Slope parameter of the MPF =     0.90          Unit cost =  1251.50",
      "Slope parameter of the MPF =     1.00          Unit cost =  1505.00",
  });
  EXPECT_EQ(slope.after.SlopeParameter, 1.0f);
}

// A limit that the sum passes by a real part of the step ends the table at
// the last sum within it, as its rows stand.
TEST(SensitivityTable, ASumPastTheUpperLimitByAPartOfTheStepEndsBelowIt) {
  for (const char* upper : {"0.99", "0.9998"}) {
    SCOPED_TRACE(upper);
    Table labor = RunTable(OnePeriod(), kLaborRate, {"0.6", upper, "0.1"});
    ExpectTable(labor.screen, {
        "Direct labor cost =     0.60          Unit cost =    68.25",
        "Direct labor cost =     0.70          Unit cost =    78.79",
        "Direct labor cost =     0.80          Unit cost =    89.33",
        "Direct labor cost =     0.90          Unit cost =    99.87",
    });
    EXPECT_EQ(labor.after.LaborRate, 0.9000001f);  // 0.6 + 0.1 + 0.1 + 0.1
  }
  // Units from 100 by 100 to 250: 100 and 200.
  ExpectTable(RunTable(DiscountedExample(), kUnits, {"100", "250", "100"}).screen, {
      "Number of units =      100          Unit cost =  5521.01",
      "Number of units =      200          Unit cost =  3868.68",
  });
}

TEST(SensitivityTable, UnitsAndRateAreShownAsWholeNumbers) {
  WorkingValues v = OnePeriod();
  v.SlopeParameter = 1;
  v.ProductionRate = 200;  // one period: undiscounted
  ExpectTable(RunTable(v, kUnits, {"150.4", "150.4"}).screen,
              {"Number of units =      150          Unit cost =  1505.00"});
  ExpectTable(RunTable(v, kRate, {"150.5", "150.5"}).screen,
              {"Production rate =      151          Unit cost =  1505.00"});
}

TEST(SensitivityTable, EqualLimitsGiveOneRowWhateverStepAnEarlierPassLeft) {
  Dialogue d;
  d.values() = DiscountedExample();
  Screen second;
  // A step too small to move 200 on: the table of equal limits never uses it.
  const WorkingValues v = DiscountedExample();
  d.Enter("3").EnterEach(ItemCostEntries({kUnits, {"100", "300", "1e-30"}}, v, v));
  d.Enter("y").EnterEach(ItemCostEntries({kUnits, {"200", "200"}}, v, v));
  d.Snap(second);
  d.Run();
  ExpectTable(second, {"Number of units =      200          Unit cost =  3868.68"});
}

TEST(SensitivityTable, ANegativeStepIsAskedAgainAndTheTableTakesTheNextOne) {
  // -100 is refused at entry (the item cost input tests show the refusal).
  Table t = RunTable(DiscountedExample(), kUnits, {"100", "300", "-100", "200"});
  ExpectTable(t.screen, {
      "Number of units =      100          Unit cost =  5521.01",
      "Number of units =      300          Unit cost =  3004.76",
  });
  EXPECT_EQ(t.after.UnitsToProduce, 300.0f);
}

TEST(SensitivityTable, AStepThatNoLongerMovesTheValueEndsTheTable) {
  // A step below half a thousandth is undone by the snap to whole
  // thousandths: 0.7004 goes back to 0.7, plus 0.0004 is 0.7004 again.
  ExpectTable(RunTable(OnePeriod(), kSlope, {"0.7", "0.8", "0.0004"}).screen, {
      "Slope parameter of the MPF =     0.70          Unit cost =   949.92",
      "Slope parameter of the MPF =     0.70          Unit cost =   950.11",
      "No result: the step size does not move the value past this row.",
  });
  // 16777216 + 1 is 16777216 in single precision.
  WorkingValues v = OnePeriod();
  v.SlopeParameter = 1;
  v.ProductionRate = 1e9f;
  ExpectTable(RunTable(v, kUnits, {"16777215", "16777300", "1"}).screen, {
      "Number of units = 16777215          Unit cost =  1505.00",
      "Number of units = 16777216          Unit cost =  1505.00",
      "No result: the step size does not move the value past this row.",
  });
}

TEST(SensitivityTable, RowsWithoutAUnitCostSaySoAndTheTableGoesOn) {
  struct Case {
    WorkingValues values;
    float WorkingValues::*swept;
    std::vector<std::string> limits;
    std::vector<std::string> rows;
  };
  WorkingValues one_period = OnePeriod();
  WorkingValues discounted = DiscountedExample();
  WorkingValues huge = OnePeriod();
  huge.LaborRate = 1e10f;
  const Case cases[] = {
      {one_period, kSlope, {"0", "1", "0.5"}, {
          "Slope parameter of the MPF =     0.00",
          "No result: the slope parameter is not above 0.",
          "Slope parameter of the MPF =     0.50",
          "No result: the slope parameter is .5, where cumulative hours have no value.",
          "Slope parameter of the MPF =     1.00          Unit cost =  1505.00"}},
      // Below .5 the hours counted from 0 have no value either.
      {one_period, kSlope, {"0.3", "0.5", "0.1"}, {
          "Slope parameter of the MPF =     0.30",
          "No result: the slope parameter is below .5, so cumulative hours have no value.",
          "Slope parameter of the MPF =     0.40",
          "No result: the slope parameter is below .5, so cumulative hours have no value.",
          "Slope parameter of the MPF =     0.50",
          "No result: the slope parameter is .5, where cumulative hours have no value."}},
      {one_period, kUnits, {"0", "0"}, {
          "Number of units =        0",
          "No result: the number of units is 0."}},
      {one_period, kUnits, {"-100", "-100"}, {
          "Number of units =     -100",
          "No result: the number of units or the production rate is below 0."}},
      {discounted, kRate, {"-25", "-25"}, {
          "Production rate =      -25",
          "No result: the number of units or the production rate is below 0."}},
      {discounted, kRate, {"0.4", "0.5", "0.1"}, {
          "Production rate =        0",
          "No result: the production rate rounds to 0 units per period.",
          "Production rate =        1",
          "No result: the production rate rounds to 0 units per period."}},
      {discounted, kUnits, {"3e9", "3e9"}, {
          "Number of units = %3000000000",
          "No result: the number of units or the production rate is too large to round."}},
      {huge, kFirstUnit, {"3e38", "3e38"}, {
          "Dir. labor hrs. for the 1st unit = % 3000.00E+35",
          "No result: the result is beyond the range of numbers."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows[0]);
    ExpectTable(RunTable(c.values, c.swept, c.limits).screen, c.rows);
  }
}

// One empty line below the table, then the question; "N" goes back to the
// main menu (what the answers take is the answers' test's).
TEST(SensitivityTable, TryAnotherBelowTheTableAndNoGoesBackToTheMenu) {
  Dialogue d;
  d.values() = DiscountedExample();
  Screen asked;
  d.Enter("3").EnterEach(ItemCostEntries({kUnits, {"100", "100"}}, d.values(), d.values()));
  d.Snap(asked).Enter("N");
  d.Run();
  ExpectRows(asked, 5, {"Number of units =      100          Unit cost =  5521.01", "", kTryAnother});
  EXPECT_EQ(d.Row(19), Line(" ║              " + kChoicePrompt + std::string(47, ' ') + "║"));
}

TEST(SensitivityTable, MainMenuFromF1LeavesTheValueOfTheLastRowBegun) {
  Dialogue d;
  d.values() = DiscountedExample();
  Screen prompt;
  // F1 as the row of 200 is written, after the last answer.
  std::vector<std::string> entries = ItemCostEntries({kUnits, {"100", "300", "100"}}, d.values(), d.values());
  const std::string last = entries.back();
  entries.pop_back();
  d.Enter("3").EnterEach(entries).F1When("Number of units =      200").Enter(last);
  d.Snap(prompt).Enter("2");
  d.Run();
  EXPECT_EQ(prompt.RowText(6), Line("Number of units =      200" + kOptionsPrompt));
  EXPECT_EQ(d.values().UnitsToProduce, 200.0f);
  EXPECT_EQ(d.Row(19), Line(" ║              " + kChoicePrompt + std::string(47, ' ') + "║"));  // the menu
}

TEST(SensitivityTable, ContinueFromF1FinishesTheRowBelowTheAnswer) {
  Dialogue d;
  d.values() = DiscountedExample();
  Screen done;
  std::vector<std::string> entries = ItemCostEntries({kUnits, {"100", "200", "100"}}, d.values(), d.values());
  const std::string last = entries.back();
  entries.pop_back();
  d.Enter("3").EnterEach(entries).F1When("Number of units =      200").Enter(last);
  d.Enter("1").Snap(done);
  d.Run();
  ExpectTable(done, {
      "Number of units =      100          Unit cost =  5521.01",
      "Number of units =      200" + kOptionsPrompt + "1",
      "          Unit cost =  3868.68",
  });
}

// A first row of 3*10^7 periods (half a minute) left through the options:
// "Main Menu" and "Exit" stop its computation at once, after any number of
// "Continue"s, and the table's end does not wait for it. (Rows past the
// first screenful come from a thread of their own: tests/itemcost/table_rows_test.cc.)
TEST(SensitivityTable, TheOptionsInALongRowLeaveItAtOnce) {
  struct Case {
    int continues;
    std::string option;
  };
  for (const Case& c : {Case{0, "2"}, Case{2, "2"}, Case{0, "3"}, Case{1, "3"}}) {
    SCOPED_TRACE(c.option + " after " + std::to_string(c.continues) + " continue(s)");
    Dialogue d;
    WorkingValues typed = DiscountedExample();
    typed.ProductionRate = 1;
    typed.InterestRatePercent = 0.001f;
    Screen prompt;
    std::vector<std::string> entries = ItemCostEntries({kUnits, {"30000000", "30000002", "2"}}, typed);
    const std::string last = entries.back();
    entries.pop_back();
    // The 100th poll after the last answer, or after a "Continue", comes in
    // the row's loop.
    d.Enter("3").EnterEach(entries).F1AtPoll(100).Enter(last);
    for (int i = 0; i < c.continues; ++i) d.Type("1").F1AtPoll(100).Enter();
    d.Snap(prompt).Enter(c.option);
    if (c.option == "2") d.Enter("5");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(d.Run(), std::optional<int>(0)) << d.Dump();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the row was computed to its end";
    for (int i = 0; i < c.continues; ++i) EXPECT_EQ(prompt.RowText(5 + i), Line(kOptionsPrompt + "1"));
    EXPECT_EQ(prompt.RowText(5 + c.continues), Line(kOptionsPrompt)) << DumpScreen(prompt);
    EXPECT_EQ(d.values().UnitsToProduce, 30000000.0f);
    EXPECT_TRUE(d.ScriptDone());
  }
}

// A table longer than the rows worked out in line (its later rows come from
// a thread of its own), with and without interest: its last rows are the
// model's, in order.
TEST(SensitivityTable, ALongTableEndsWithTheModelsRowsInOrder) {
  for (float interest : {0.0f, 1.0f}) {
    WorkingValues v = DiscountedExample();
    v.ProductionRate = 1000;
    v.InterestRatePercent = interest;
    const Table t = RunTable(v, kUnits, {"20000", "70000", "10"});
    std::vector<std::string> rows;
    for (int units = 20000; units <= 70000; units += 10) {
      WorkingValues row = v;
      row.UnitsToProduce = static_cast<float>(units);
      const Figure cost = ComputeUnitCost({row.UnitsToProduce, row.ProductionRate, row.FirstUnitHours,
                                           row.SlopeParameter, row.LaborRate, row.MaterialCost,
                                           row.BurdenRatePercent, row.InterestRatePercent});
      ASSERT_TRUE(cost.HasValue());
      rows.push_back("Number of units = " + PictureText("########", row.UnitsToProduce) +
                     "          Unit cost = " + PictureText("#####.##", cost.value));
    }
    ASSERT_GT(rows.size(), UnitCostsAhead::kRowsInLine);
    ExpectTable(t.screen, rows);
  }
}

}  // namespace
}  // namespace quelbix
