// The input screens of the item cost calculation: the parameter list, the
// entries of the other parameters and the limits of the swept one.
#include "itemcost/item_cost.h"

#include <gtest/gtest.h>

#include <iterator>

#include "itemcost/cost_parameters.h"
#include "itemcost/example_values.h"
#include "support/dialogue.h"
#include "support/item_cost_keys.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;

const std::string kParameterList[] = {
    Line("Input Parameters:"),
    Line(),
    Line("     1. Number of units to be produced"),
    Line("     2. Production rate"),
    Line("     3. Direct labor hours for the first unit"),
    Line("     4. Slope parameter of the MPF"),
    Line("     5. Direct labor cost"),
    Line("     6. Direct material cost"),
    Line("     7. Factory burden rate"),
    Line("     8. Interest rate"),
    Line(),
    Line("Choose the parameter for sensitivity analysis: "),
};

void ExpectFirstScreen(const Screen& screen) {
  EXPECT_EQ(screen.RowText(1), Line());
  EXPECT_EQ(screen.RowText(2), LineAt(15, "Item Cost Calculation and Sensitivity Analysis"));
  EXPECT_EQ(screen.RowText(3), LineAt(15, "----------------------------------------------"));
  EXPECT_EQ(screen.RowText(4), Line());
  const int last = 4 + static_cast<int>(std::size(kParameterList));  // the question's row
  for (int r = 5; r <= last; ++r) EXPECT_EQ(screen.RowText(r), kParameterList[r - 5]) << r;
  for (int r = last + 1; r <= 25; ++r) EXPECT_EQ(screen.RowText(r), Line()) << r;
  EXPECT_EQ(screen.CursorRow(), last);
  EXPECT_EQ(screen.CursorCol(), 48);
}

TEST(ItemCostInput, FirstScreenListsTheParametersBelowTheGreenTitle) {
  Dialogue d;
  Screen first;
  d.Enter("3").Snap(first);
  d.Run();
  ExpectFirstScreen(first);
  Dialogue colours;
  colours.Enter("3");
  colours.Run();
  EXPECT_EQ(colours.RowColours(2), Colours({{kWhite, 14}, {kLightGreen, 46}, {kWhite, 20}}));
  EXPECT_EQ(colours.RowColours(3), Colours({{kWhite, 14}, {kLightGreen, 46}, {kWhite, 20}}));
  EXPECT_EQ(colours.RowColours(5), Colours({{kWhite, 80}}));
  EXPECT_EQ(colours.RowColours(16), Colours({{kWhite, 80}}));
}

TEST(ItemCostInput, ChoicesOtherThanTheParametersNumbersRedrawTheFirstScreen) {
  const std::string past_the_last = std::to_string(kCostParameters.size() + 1);
  for (const std::string& choice : {std::string("0"), past_the_last, std::string("-1"), std::string("2.5"), std::string()}) {
    Dialogue d;
    Screen again;
    d.Enter("3").Enter(choice).Snap(again);
    d.Run();
    SCOPED_TRACE(choice);
    ExpectFirstScreen(again);
  }
}

TEST(ItemCostInput, FirstRunAsksEveryParameterDirectly) {
  Dialogue d;
  Screen inputs;
  d.Enter("3").Enter("1").Enter("100").Enter("300").Enter("100");
  d.Enter("25").Enter("1000").Enter("0.8").Enter("10").Enter("50").Enter("100").Snap(inputs).Enter("10");
  d.Run();
  const std::string expected[] = {
      Line(),
      Line("Enter inputs:"),
      Line("-------------"),
      Line(),
      Line("Number of units to be produced :"),
      Line("  Lower limit = 100"),
      Line("  Upper limit = 300"),
      Line("  Step size   = 100"),
      Line(),
      Line("Production rate (units/period) =  25"),
      Line(),
      Line("Direct labor hours for the first unit = 1000"),
      Line(),
      Line("Slope parameter of the MPF (0.5 < PHI <= 1.0) = 0.8"),
      Line(),
      Line("Direct labor hourly rate ($) = 10"),
      Line(),
      Line("Direct materials cost per unit ($) = 50"),
      Line(),
      Line("Factory burden rate as a (%) of direct labor = 100"),
      Line(),
      Line("Interest rate (%) = "),
      Line(),
  };
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(inputs.RowText(r), expected[r - 1]) << r << test::DumpScreen(inputs);
  for (int r = 1; r <= 24; ++r) {  // the second screen and the table are all in white
    for (int c = 1; c <= Screen::kCols; ++c) ASSERT_EQ(inputs.At(r, c).colour, kWhite) << r << "," << c;
    EXPECT_EQ(d.RowColours(r), Colours({{kWhite, 80}})) << r;
  }
  EXPECT_EQ(d.values().ProductionRate, 25.0f);
  EXPECT_EQ(d.values().InterestRatePercent, 10.0f);
  EXPECT_EQ(d.values().UnitsToProduce, 300.0f);  // the last row of the table
}

// A changed value is typed right below its question, with its own prompt,
// and the next parameter follows after an empty line. Which answers keep a
// value and which change it is the shared answers' test (tests/shell/answers_test.cc).
TEST(ItemCostInput, AChangedValueIsTypedBelowItsQuestion) {
  Dialogue d;
  d.values() = DiscountedExample();
  Screen inputs;
  d.Enter("3").Enter("8").Enter("y").Enter("250").Enter("n").Snap(inputs);
  d.Run();
  ExpectRows(inputs, 5,
             {"Number of units to be produced =  100               " + kChangeIt + "y",
              "Number of units to be produced =  250", "",
              "Production rate (units/period) =  25              " + kChangeIt + "n", "",
              "Direct labor hours for the first unit =  1000  " + kChangeIt},
             10);
  EXPECT_EQ(d.values().UnitsToProduce, 250.0f);
  EXPECT_EQ(d.values().ProductionRate, 25.0f);
}

// With the number of units swept, the seven others are each offered with
// their cut and their question's blanks, the interest rate last. Each has a
// value of its own, so that an entry showing another parameter's value shows.
TEST(ItemCostInput, EachKeptValueStandsBeforeItsQuestion) {
  Dialogue d;
  d.values() = DiscountedExample();
  d.values().FirstUnitHours = 1234.5678f;
  d.values().LaborRate = 10.12345f;
  d.values().MaterialCost = 123.45678f;
  d.values().BurdenRatePercent = 112.5f;
  d.values().InterestRatePercent = 8.765432f;
  Screen inputs;
  d.Enter("3").Enter("1").Enter("100").Enter("100");
  for (std::size_t p = 2; p < kCostParameters.size(); ++p) d.Enter("n");  // all but the last
  d.Type("n").Snap(inputs).Press(KeyCode::kEnter);
  d.Run();
  ExpectRows(inputs, 5,
             {"Number of units to be produced :", "  Lower limit = 100", "  Upper limit = 100", "",
              "Production rate (units/period) =  25              " + kChangeIt + "n", "",
              "Direct labor hours for the first unit =  1234.  " + kChangeIt + "n", "",
              "Slope parameter of the MPF =  .8        " + kChangeIt + "n", "",
              "Direct labor hourly rate ($) =  10.12       " + kChangeIt + "n", "",
              "Direct materials cost per unit ($) =  123.456      " + kChangeIt + "n", "",
              "Factory burden rate as a (%) of direct labor =  112.5   " + kChangeIt + "n", "",
              "Interest rate (%) =  8.765            " + kChangeIt + "n"},
             22);
}

TEST(ItemCostInput, TheSweptParameterShowsItsHeadingAndColonInsteadOfItsValue) {
  struct Case {
    int choice;
    const char* heading;
  };
  const Case cases[] = {
      {1, "Number of units to be produced :"},
      {3, "Direct labor hours for the first unit :"},
      {4, "Slope parameter of the MPF (0.5 < PHI <= 1.0):"},
      {8, "Interest rate (%):"},
  };
  for (const Case& c : cases) {
    Dialogue d;
    d.values() = DiscountedExample();
    Screen limits;
    d.Enter("3").Enter(std::to_string(c.choice));
    for (int p = 1; p < c.choice; ++p) d.Enter("n");
    d.Snap(limits);
    d.Run();
    const int row = 5 + 2 * (c.choice - 1);
    EXPECT_EQ(limits.RowText(row), Line(c.heading)) << c.choice;
    EXPECT_EQ(limits.RowText(row + 1), Line("  Lower limit = ")) << c.choice;
    if (c.choice == 3) {
      EXPECT_EQ(limits.RowText(row - 2), Line("Production rate (units/period) =  25              " + kChangeIt + "n"));
    }
  }
  // After the limits of the first unit hours, the slope parameter is offered.
  Dialogue d;
  d.values() = DiscountedExample();
  Screen slope;
  d.Enter("3").Enter("3").Enter("n").Enter("n").Enter("5").Enter("5").Snap(slope);
  d.Run();
  EXPECT_EQ(slope.RowText(12), Line());
  EXPECT_EQ(slope.RowText(13), Line("Slope parameter of the MPF =  .8        " + kChangeIt));
  EXPECT_EQ(d.values().FirstUnitHours, 1000.0f);
}

// The limits as typed, each refused one asked again: an upper limit below
// the lower one, and between different limits a step of 0 or below (the
// upper limit is above the lower one: a step of 0 never reaches it and a
// negative one moves away from it). Equal limits ask for no step.
TEST(ItemCostInput, SweepLimitsAreAskedAgainUntilTheyMakeATable) {
  struct Case {
    std::vector<std::string> typed;
    std::vector<std::string> rows;  // from row 5, the last one waiting for the production rate
  };
  const std::string kRefused = "Please enter a step size above 0.";
  const std::string kNext = "Production rate (units/period) =  ";
  const Case cases[] = {
      {{"10", "5", "9.99", "10"},
       {"  Lower limit = 10", "  Upper limit = 5", "  Upper limit = 9.99", "  Upper limit = 10", "", kNext}},
      {{"1", "2", "0", "-0", "-0.5", "-1e-30", "0.5"},
       {"  Lower limit = 1", "  Upper limit = 2", "  Step size   = 0", kRefused, "  Step size   = -0", kRefused,
        "  Step size   = -0.5", kRefused, "  Step size   = -1e-30", kRefused, "  Step size   = 0.5", "", kNext}},
  };
  for (const Case& c : cases) {
    Dialogue d;
    Screen next;
    d.Enter("3").Enter("1");
    for (const std::string& entry : c.typed) d.Enter(entry);
    d.Snap(next);
    d.Run();
    ExpectRows(next, 5, Join({"Number of units to be produced :"}, c.rows), 5 + static_cast<int>(c.rows.size()));
    EXPECT_EQ(next.CursorRow(), 5 + static_cast<int>(c.rows.size()));
    EXPECT_EQ(next.CursorCol(), 35);
  }
}

TEST(ItemCostInput, YesWritesTheListBelowTheTableAndARejectedChoiceClearsIt) {
  Dialogue d;
  d.values() = DiscountedExample();
  Screen below, cleared;
  d.Enter("3").EnterEach(ItemCostEntries({&WorkingValues::UnitsToProduce, {"100", "100"}}, d.values(), d.values()));
  d.Enter("Y").Snap(below).Enter(std::to_string(kCostParameters.size() + 1)).Snap(cleared);
  d.Run();
  EXPECT_EQ(below.RowText(5), Line("Number of units =      100          Unit cost =  5521.01"));
  EXPECT_EQ(below.RowText(6), Line());
  EXPECT_EQ(below.RowText(7), Line(kTryAnother + "Y"));
  EXPECT_EQ(below.RowText(8), Line());
  for (std::size_t i = 0; i < std::size(kParameterList); ++i)
    EXPECT_EQ(below.RowText(9 + static_cast<int>(i)), kParameterList[i]) << i;
  ExpectFirstScreen(cleared);
}

TEST(ItemCostInput, AValueEnteredAsZeroIsAskedDirectlyNextTime) {
  Dialogue d;
  d.values() = DiscountedExample();
  Screen second;
  WorkingValues no_rate = d.values();
  no_rate.ProductionRate = 0;  // changed to 0, the rest kept
  d.Enter("3").EnterEach(ItemCostEntries({&WorkingValues::UnitsToProduce, {"100", "100"}}, no_rate, d.values()));
  d.Enter("y").Enter("1").Enter("100").Enter("100").Snap(second);
  d.Run();
  EXPECT_EQ(second.RowText(8), Line());
  EXPECT_EQ(second.RowText(9), Line("Production rate (units/period) =  "));
  EXPECT_EQ(d.values().ProductionRate, 0.0f);
}

}  // namespace
}  // namespace quelbix
