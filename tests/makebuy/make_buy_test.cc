/*
 * Plays typed entries through menu choice 4 and compares the resulting screen, row by row, with
 * expected text built by the small helpers below. A test queues its entries on a Dialogue, marks
 * with Snap the moments whose screen it wants to keep, and then calls Run, which plays the queue;
 * snapshots and working values are read after that. Where the entries run out, the dialogue is
 * left waiting at its next question, and that screen can be examined too. Working values that are
 * still 0 are asked for directly, while values already set are offered for change, so the state
 * before Run decides which entries a script needs.
 */
#include "makebuy/make_buy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/dialogue.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;

// The seven entries as typed: P, T1, PHI, R, M, B, N.
struct Typed {
  // The members stand in the order in which the program asks for them, and the cases below fill
  // them by position, so moving one would send entries to the wrong question. They are strings
  // because the echo on the screen is compared as typed: .8 must appear as ".8".
  const char* purchase;
  const char* hours;
  const char* slope;
  const char* rate;
  const char* materials;
  const char* burden;
  const char* demand;
};
// The first unit costs 10 hours x 10 an hour, plus 50 % burden, which is 150, plus 20 of
// materials: 170. Many expected totals below rest on this 170.
constexpr Typed kReference{"100", "10", ".8", "10", "20", "50", "100"};

// Menu choice 4 and the seven values, each asked for directly.
Dialogue& FirstUse(Dialogue& d, const Typed& t) {
  // Needs a Dialogue whose seven inputs are still 0. With a value already set, the program would
  // first ask whether to change it, and the entries after that would slip by one question.
  return d.Enter("4")
      .Enter(t.purchase)
      .Enter(t.hours)
      .Enter(t.slope)
      .Enter(t.rate)
      .Enter(t.materials)
      .Enter(t.burden)
      .Enter(t.demand);
}

void PresetReference(Dialogue& d) {
  // Assigns the whole set, so a field not named here goes back to its default; a test that wants
  // another value, such as a demand of 0, must set it after this call. The designators have to
  // follow the order in which WorkingValues declares its members.
  d.values() = {.FirstUnitHours = 10, .SlopeParameter = 0.8f, .LaborRate = 10, .MaterialCost = 20,
                .BurdenRatePercent = 50, .PurchaseCost = 100, .UnitsDemanded = 100};
}

// Rows `first`, `first` + 1, ... hold `texts` exactly, and every row after
// them up to row 24 is blank.
void ExpectRowsFrom(const Screen& screen, int first, const std::vector<std::string>& texts) {
  ExpectRows(screen, first, texts, Screen::kTextRows);
}

// Eleven rows, so on a cleared screen the first question stands in row 12 and, with a blank row
// between questions, the seventh in row 24, the last text row.
const std::vector<std::string> kInputHeader = {
    LineAt(17, "Comparison of 'Manufacture' and 'Purchase' Options"),
    LineAt(17, "--------------------------------------------------"),
    "",
    "Assumptions:",
    "",
    "1) The cost of purchasing a unit is fixed, irrespective of the purchase size.",
    "2) The time value of money is not considered.",
    "3) Inventory holding costs are not considered.",
    "",
    "Enter Inputs:",
    "",
};

// The breakeven sentence and its advice, the price and the quantity as
// WriteNumber writes them (" 100 "); below the breakeven buying is cheaper,
// or, where the average cost of making rises with the quantity, making.
std::vector<std::string> BreakevenAt(const std::string& price, const std::string& quantity,
                                     const std::string& below = "PURCHASE", const std::string& above = "MANUFACTURE") {
  // Both numbers bring their own blanks: " 100 " and " 24 " give "$ 100 /unit" and "N =  24 .",
  // with two blanks before the 24.
  return {"For the purchase cost of $" + price + "/unit, the breakeven point is at N = " + quantity + ".",
          "If the demand is less than this number, select the '" + below + "' option.",
          "If the demand is larger than this number, select the '" + above + "' option."};
}
std::vector<std::string> RisingBreakevenAt(const std::string& price, const std::string& quantity) {
  // The two options change places, because an average cost that rises with the quantity starts
  // below the price and passes it at the breakeven.
  return BreakevenAt(price, quantity, "MANUFACTURE", "PURCHASE");
}
// The average cost of making N units is 20 + 150 x N^n / (n + 1), with n = -.3219. It equals the
// price of 100 where N^n = 80 x .6781 / 150 = .3616, that is at N = 23.56, shown as 24.
const std::vector<std::string> kBreakevenAt24 = BreakevenAt(" 100 ", " 24 ");
const std::vector<std::string> kManufactureBetter = {
    "There is no breakeven point.  The 'Manufacture' option is",
    "always better than the 'Purchase' option.",
};
const std::vector<std::string> kPurchaseBetter = {
    "There is no breakeven point.  The 'Purchase' option is",
    "always better than the 'Manufacture' option.",
};

// The picture is the amount right-aligned in 14 characters, leading blanks included, as in "
// 7,022.96"; with a blank too few the row no longer matches.
std::string Manufacturing(const std::string& picture) { return "    the total cost of manufacturing =  $" + picture; }
std::string Purchasing(const std::string& picture) { return "    the total cost of purchasing    =  $" + picture; }

// "Conclusion:" and what follows it, for a known demand.
std::vector<std::string> WithDemand(const std::string& demand, const std::string& manufacturing,
                                    const std::string& purchasing, const std::vector<std::string>& breakeven) {
  // The demand ends in its own blank, so " 100 " gives "With a demand of  100 units ,". The two
  // totals are passed as whole lines, which lets a case put a "No result" sentence in place of
  // either. Seven lines come before the breakeven text and three after it, so a three-line
  // breakeven that starts in row 12 ends with the question in row 24.
  return Join(Join({"Conclusion:", "", "With a demand of " + demand + "units ,", "", manufacturing, purchasing, ""},
                   breakeven),
              {"", "", kTryAnother});
}
// The same for an unknown demand.
std::vector<std::string> WithoutDemand(const std::vector<std::string>& breakeven) {
  // There are no totals without a demand, so the breakeven text follows after two blank lines.
  // With three lines of it the block is nine rows long, and the question stands in row 20 when the
  // block starts in row 12.
  return Join(Join({"Conclusion:", "", ""}, breakeven), {"", "", kTryAnother});
}

TEST(MakeBuyDialogue, FirstUseAsksEveryValueDirectlyInWhiteBelowAGreenHeading) {
  Dialogue d;
  // The seventh entry is left out on purpose, so that Run ends with the question on the screen and
  // the results have not yet replaced the input screen.
  d.Enter("4").Enter("100").Enter("10").Enter(".8").Enter("10").Enter("20").Enter("50");
  d.Run();  // waits for the demand
  ExpectRowsFrom(d.screen(), 1,
                 Join(kInputHeader, {
                                        "Cost of purchasing a unit ($) =  100",
                                        "",
                                        "Direct labor hours for the first unit = 10",
                                        "",
                                        "Slope parameter of the MPF (0.5 < PHI <= 1.0) = .8",
                                        "",
                                        "Direct labor hourly rate ($) = 10",
                                        "",
                                        "Direct materials cost per unit ($) = 20",
                                        "",
                                        "Factory burden rate as a (%) of direct labor = 50",
                                        "",
                                        "Number of units demanded (input 0 if unknown) =  ",
                                    }));
  EXPECT_EQ(d.CursorRow(), 24);
  // The last question is 49 characters long with its two closing blanks, so the answer would begin
  // in column 50.
  EXPECT_EQ(d.CursorCol(), 50);
  // The heading starts in column 17 and is 50 characters wide: 16 cells before it and 14 after it
  // make up the 80 of the row.
  EXPECT_EQ(d.RowColours(1), Colours({{kWhite, 16}, {kLightGreen, 50}, {kWhite, 14}}));
  EXPECT_EQ(d.RowColours(2), Colours({{kWhite, 16}, {kLightGreen, 50}, {kWhite, 14}}));
  // One row of each kind below the heading: the "Assumptions:" title, an assumption, the first
  // question and the last.
  for (int row : {4, 6, 12, 24}) EXPECT_EQ(d.RowColours(row), Colours({{kWhite, 80}})) << row;
}

TEST(MakeBuyDialogue, ReferenceCaseShowsTheSummaryTotalsAndBreakeven) {
  Dialogue d;
  Screen results;
  // The results have to be copied before "n" is played, because the menu then takes their place on
  // the live screen.
  FirstUse(d, kReference).Snap(results).Enter("n");
  d.Run();
  // Eleven summary rows and thirteen rows of conclusion fill the 24 text rows exactly. The total
  // comes from 150 x 100^.6781 / .6781 = 5,022.96 for labor and burden, plus 100 x 20 for
  // materials.
  ExpectRowsFrom(results, 1,
                 Join({
                          "",
                          "Summary of Inputs:",
                          "",
                          "   Cost of purchasing a unit ($) =  100 ",
                          "   Direct labor hours for making the first unit =  10 ",
                          "   Slope parameter of the MPF =  .8 ",
                          "   Direct labor hourly rate ($) =  10 ",
                          "   Direct materials cost per unit ($) =  20 ",
                          "   Factory burden rate (%) =  50 ",
                          "",
                          "",
                      },
                      WithDemand(" 100 ", Manufacturing("      7,022.96"), Purchasing("     10,000.00"), kBreakevenAt24)));
  EXPECT_EQ(results.CursorRow(), 24);
  EXPECT_EQ(results.CursorCol(), 33);
  // The exponent is the base-2 logarithm of the slope: ln .8 / ln 2 = -.2231436 / .6931472. It is
  // compared with a tolerance of a few float steps, since it is a computed value.
  EXPECT_FLOAT_EQ(d.values().ProgressExponent, -0.3219281f);
  // "n" goes back to the menu.
  EXPECT_NE(d.Row(5).find("Q U E L B I X"), std::string::npos) << d.Dump();
}

// The cases hold most inputs fixed and move the demand, the price or the slope across the points
// where the conclusion changes.
TEST(MakeBuyDialogue, ConclusionFollowsTheDemandAndThePrice) {
  struct Case {
    Typed typed;
    std::vector<std::string> conclusion;
  };
  // A demand of 1 costs the first unit's 170, not the 241.22 that the formula for cumulative hours
  // from 0 would give. A price of 20 equals the materials cost, which the falling average
  // approaches without reaching, so there is no breakeven. With PHI 2 the prices 6, 2 and 1.98
  // give 2.5, .5 and .49 before rounding: the first two show 3 and 1, while .49 would round to 0
  // and counts as no breakeven.
  const Case cases[] = {
      {{"100", "10", ".8", "10", "20", "50", "1"},
       WithDemand(" 1 ", Manufacturing("        170.00"), Purchasing("        100.00"), kBreakevenAt24)},
      {{"100", "10", ".8", "10", "20", "50", "0"}, WithoutDemand(kBreakevenAt24)},
      // Not rounded: 10 or 11 units would give other totals.
      {{"100", "10", ".8", "10", "20", "50", "10.5"},
       WithDemand(" 10.5 ", Manufacturing("      1,299.57"), Purchasing("      1,050.00"), kBreakevenAt24)},
      {{"1000", "10", ".8", "10", "20", "50", "100"},
       WithDemand(" 100 ", Manufacturing("      7,022.96"), Purchasing("    100,000.00"), kManufactureBetter)},
      {{"15", "10", ".8", "10", "20", "50", "100"},
       WithDemand(" 100 ", Manufacturing("      7,022.96"), Purchasing("      1,500.00"), kPurchaseBetter)},
      {{"20", "10", ".8", "10", "20", "50", "100"},
       WithDemand(" 100 ", Manufacturing("      7,022.96"), Purchasing("      2,000.00"), kPurchaseBetter)},
      // A tie: with no labor cost the first unit costs the materials, which
      // is the price; an equal cost does not make manufacturing better.
      {{"20", "10", ".8", "0", "20", "50", "100"},
       WithDemand(" 100 ", Manufacturing("      2,000.00"), Purchasing("      2,000.00"), kPurchaseBetter)},
      {{"20", "0", ".8", "10", "20", "50", "0"}, WithoutDemand(kPurchaseBetter)},
      // Every unit costs as much as the first: no breakeven point, whether
      // the price is below the materials or above them, the first unit's
      // cost (170) decides.
      {{"15", "10", "1", "10", "20", "50", "100"},
       WithDemand(" 100 ", Manufacturing("     17,000.00"), Purchasing("      1,500.00"), kPurchaseBetter)},
      {{"100", "10", "1", "10", "20", "50", "100"},
       WithDemand(" 100 ", Manufacturing("     17,000.00"), Purchasing("     10,000.00"), kPurchaseBetter)},
      {{"200", "10", "1", "10", "20", "50", "100"},
       WithDemand(" 100 ", Manufacturing("     17,000.00"), Purchasing("     20,000.00"), kManufactureBetter)},
      {{"170", "10", "1", "10", "20", "50", "0"}, WithoutDemand(kPurchaseBetter)},
      // Above 1 the average cost of making rises with the quantity: making is
      // cheaper below the breakeven, buying above it.
      {{"3000", "100", "1.1", "10", "50", "100", "20"},
       WithDemand(" 20 ", Manufacturing("     54,088.87"), Purchasing("     60,000.00"),
                  RisingBreakevenAt(" 3000 ", " 43 "))},
      {{"3000", "100", "1.1", "10", "50", "100", "100"},
       WithDemand(" 100 ", Manufacturing("    336,195.44"), Purchasing("    300,000.00"),
                  RisingBreakevenAt(" 3000 ", " 43 "))},
      // PHI 2 gives n = 1: the breakeven before rounding is (P - 1) / 2.
      {{"6", "1", "2", "4", "1", "0", "0"},
       WithoutDemand(RisingBreakevenAt(" 6 ", " 3 "))},
      {{"2", "1", "2", "4", "1", "0", "0"},
       WithoutDemand(RisingBreakevenAt(" 2 ", " 1 "))},
      {{"1.98", "1", "2", "4", "1", "0", "0"}, WithoutDemand(kPurchaseBetter)},
  };
  for (const Case& c : cases) {
    // Many cases differ in one entry, so a failure names the price, slope and demand that tell
    // them apart.
    SCOPED_TRACE(std::string("P ") + c.typed.purchase + ", PHI " + c.typed.slope + ", N " + c.typed.demand);
    // A fresh Dialogue for each case: values kept from the case before would be offered for change
    // instead of being asked for directly.
    Dialogue d;
    Screen results;
    FirstUse(d, c.typed).Snap(results);
    d.Run();
    // The summary of inputs takes rows 1 to 11 and is checked in the reference case, so the
    // comparison starts at "Conclusion:".
    ExpectRowsFrom(results, 12, c.conclusion);
  }
}

// Where each figure without a value says why, in its own place: the
// manufacturing total, the purchasing total, the breakeven lines (the
// inputs and reasons of every figure are the model's test's).
TEST(MakeBuyDialogue, InputsWithoutAResultSaySoInOneLineAndTheRestIsShown) {
  const std::string slope_not_positive = "No result: the slope parameter is not above 0.";
  const std::string slope_half = "No result: the slope parameter is .5, where cumulative hours have no value.";
  const std::string slope_below_half = "No result: the slope parameter is below .5, so cumulative hours have no value.";
  const std::string too_large = "No result: the result is beyond the range of numbers.";
  struct Case {
    Typed typed;
    std::vector<std::string> conclusion;
  };
  // A slope of .5 gives n = -1 and so n + 1 = 0, the divisor of the cumulative hours; .4 gives n +
  // 1 = -.32. The slope of .3 still gets an answer, because materials at 50 already exceed the
  // price of 20 whatever the hours are. A price of 3e38 fits a float but 100 times it does not, so
  // the purchasing total alone is replaced by a reason.
  const Case cases[] = {
      {{"100", "10", "-.8", "10", "20", "50", "100"},
       WithDemand(" 100 ", slope_not_positive, Purchasing("     10,000.00"), {slope_not_positive})},
      {{"100", "10", "0", "10", "20", "50", "0"}, WithoutDemand({slope_not_positive})},
      // The hours of the demand are counted from 0, which has no value at a
      // slope of .5 or below; one unit costs what the first one costs.
      {{"100", "10", ".5", "10", "50", "100", "200"},
       WithDemand(" 200 ", slope_half, Purchasing("     20,000.00"), {slope_half})},
      {{"100", "10", ".4", "10", "50", "100", "200"},
       WithDemand(" 200 ", slope_below_half, Purchasing("     20,000.00"), {slope_below_half})},
      {{"100", "10", ".4", "10", "50", "100", "1"},
       WithDemand(" 1 ", Manufacturing("        250.00"), Purchasing("        100.00"), {slope_below_half})},
      {{"20", "10", ".3", "10", "50", "100", "0"}, WithoutDemand(kPurchaseBetter)},
      {{"3e38", "10", ".8", "10", "20", "50", "100"},
       WithDemand(" 100 ", Manufacturing("      7,022.96"), too_large, kManufactureBetter)},
      // Without the first unit's cost neither option can be called better.
      {{"15", "3e38", ".8", "3e38", "20", "50", "100"},
       WithDemand(" 100 ", too_large, Purchasing("      1,500.00"), {too_large})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("P ") + c.typed.purchase + ", T1 " + c.typed.hours + ", PHI " + c.typed.slope +
                 ", B " + c.typed.burden + ", N " + c.typed.demand);
    Dialogue d;
    Screen results;
    Screen asked_again;
    // "x" is neither of the answers the question takes, so the program asks again and shows that
    // it carries on after a missing result.
    FirstUse(d, c.typed).Snap(results).Enter("x").Snap(asked_again);
    d.Run();
    ExpectRowsFrom(results, 12, c.conclusion);
    // The dialogue goes on as usual: two blank lines below the answer, then
    // the question again.
    const int question_row = 12 + static_cast<int>(c.conclusion.size()) - 1;
    // Asked again three rows further down, in row 21 for a question in row 18. A question in row
    // 22 would need row 25, so the screen scrolls and the new one stands in row 24; hence the
    // limit.
    EXPECT_EQ(asked_again.RowText(std::min(question_row + 3, 24)), Line(kTryAnother)) << DumpScreen(asked_again);
  }
}

TEST(MakeBuyDialogue, ASlopeWithoutAnExponentKeepsTheLastExponent) {
  Dialogue d;
  // A value that differs both from the default of 0 and from the -.32 of a slope of .8, so that
  // any write to it would show.
  d.values().ProgressExponent = -0.25f;
  FirstUse(d, {"100", "10", "-.8", "10", "20", "50", "100"});
  d.Run();
  // Compared exactly, since the value must be left untouched, not computed anew.
  EXPECT_EQ(d.values().ProgressExponent, -0.25f);
}

TEST(MakeBuyDialogue, KeptValuesShowTheirCutTextAndTheSummaryTheWholeValue) {
  Dialogue d;
  // A reference and not a copy: the same name sets the values before Run and reads them
  // afterwards.
  WorkingValues& v = d.values();
  v.PurchaseCost = 1234.5678f;     // " 1234.568"
  v.FirstUnitHours = 123.456f;     // " 123.456"
  v.SlopeParameter = 0.8125f;      // " .8125", shorter than its cut
  v.LaborRate = 12.3456f;          // " 12.3456"
  v.MaterialCost = 98765.43f;      // " 98765.43"
  v.BurdenRatePercent = 12.345f;   // " 12.345", cut to 5
  v.UnitsDemanded = 123456789.0f;  // " 1.234568E+08", shown whole
  Screen last_question;
  Screen results;
  // The six answers keep the first six values, in both cases of the letter. The first snapshot is
  // taken while the question about the demand waits, the second after that has been answered as
  // well.
  d.Enter("4").Enter("n").Enter("N").Enter("n").Enter("n").Enter("n").Enter("n").Snap(last_question).Enter("n").Snap(
      results);
  d.Run();
  // The texts are cut and not rounded: " 1234.568" becomes " 1234.56", where rounding would give
  // 1234.57. The blanks before the change question differ from line to line and belong to the
  // expected text.
  ExpectRowsFrom(last_question, 1,
                 Join(kInputHeader, {
                                        "Cost of purchasing a unit ($) =  1234.56     " + kChangeIt + "n",
                                        "",
                                        "Direct labor hours for the first unit =  123.4  " + kChangeIt + "N",
                                        "",
                                        "Slope parameter of the MPF =  .8125               " + kChangeIt + "n",
                                        "",
                                        "Direct labor hourly rate ($) =  12.34            " + kChangeIt + "n",
                                        "",
                                        "Direct materials cost per unit ($) =  98765.4       " + kChangeIt + "n",
                                        "",
                                        "Factory burden rate as a (%) of direct labor =  12.3 " + kChangeIt + "n",
                                        "",
                                        "Number of units demanded =  1.234568E+08               " + kChangeIt,
                                    }));
  // The summary's six inputs stand in rows 4 to 9, below a blank row, the title and another blank
  // row; row 4 is therefore entry 0 of the list.
  for (int row = 4; row <= 9; ++row) {
    static const char* const kSummary[] = {
        "   Cost of purchasing a unit ($) =  1234.568 ",
        "   Direct labor hours for making the first unit =  123.456 ",
        "   Slope parameter of the MPF =  .8125 ",
        "   Direct labor hourly rate ($) =  12.3456 ",
        "   Direct materials cost per unit ($) =  98765.43 ",
        "   Factory burden rate (%) =  12.345 ",
    };
    EXPECT_EQ(results.RowText(row), Line(kSummary[row - 4])) << DumpScreen(results);
  }
  // Third row of the conclusion, which begins in row 12.
  EXPECT_EQ(results.RowText(14), Line("With a demand of  1.234568E+08 units ,"));
  // Keeping a value must not store its cut text: 1234.56 in place of 1234.5678 would fail here.
  EXPECT_EQ(v.PurchaseCost, 1234.5678f);
  EXPECT_EQ(v.BurdenRatePercent, 12.345f);
}

// A demand below 0 is refused at its entry and asked again, and the demand
// kept before it stays; 0 (unknown) and a demand above 0 are then taken.
TEST(MakeBuyDialogue, ANegativeDemandIsRefusedAndAskedAgain) {
  const std::string demand_prompt = "Number of units demanded (input 0 if unknown) =  ";
  // Labor and burden for the first unit are 100 x 10 x 2 = 2000. The average cost 50 + 2000 x N^n
  // / .6781 meets the price of 700 at N = 109.7, shown as 110.
  const std::vector<std::string> breakeven_at_110 = BreakevenAt(" 700 ", " 110 ");
  const std::vector<std::string> summary = {
      "",
      "Summary of Inputs:",
      "",
      "   Cost of purchasing a unit ($) =  700 ",
      "   Direct labor hours for making the first unit =  100 ",
      "   Slope parameter of the MPF =  .8 ",
      "   Direct labor hourly rate ($) =  10 ",
      "   Direct materials cost per unit ($) =  50 ",
      "   Factory burden rate (%) =  100 ",
      "",
      "",
  };
  struct Case {
    const char* demand;
    std::vector<std::string> conclusion;
  };
  // One demand that means unknown and one that is known, so that both forms of the conclusion are
  // reached after a refusal. For 200 units, labor and burden come to 107,156.38 and materials to
  // 10,000.
  const Case cases[] = {
      {"0", WithoutDemand(breakeven_at_110)},
      {"200", WithDemand(" 200 ", Manufacturing("    117,156.38"), Purchasing("    140,000.00"), breakeven_at_110)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.demand);
    Dialogue d;
    Screen refused, results;
    // The refused screen is kept before the second demand is entered, while the repeated question
    // is still open.
    FirstUse(d, {"700", "100", ".8", "10", "50", "100", "-20"}).Snap(refused).Enter(c.demand).Snap(results);
    d.Run();
    // Two rows scrolled off the top.
    ExpectRowsFrom(refused, 1,
                   Join(std::vector<std::string>(kInputHeader.begin() + 2, kInputHeader.end()),
                        {
                            "Cost of purchasing a unit ($) =  700",
                            "",
                            "Direct labor hours for the first unit = 100",
                            "",
                            "Slope parameter of the MPF (0.5 < PHI <= 1.0) = .8",
                            "",
                            "Direct labor hourly rate ($) = 10",
                            "",
                            "Direct materials cost per unit ($) = 50",
                            "",
                            "Factory burden rate as a (%) of direct labor = 100",
                            "",
                            demand_prompt + "-20",
                            "Please enter a demand of 0 or above.",
                            demand_prompt,
                        }));
    // The results start again in row 1, so nothing of the refused entry is left above the summary.
    ExpectRowsFrom(results, 1, Join(summary, c.conclusion));
  }

  // A kept demand offered for change stays through a refusal.
  Dialogue d;
  PresetReference(d);
  // Starts at a value the demand cannot take, so the check below also fails if the reading step is
  // not run.
  float after_refusal = -1.0f;
  // Six values are kept, then "y" opens the demand for change. -1e-3 is refused although it would
  // round to 0, the entry for an unknown demand.
  d.Enter("4").Enter("n").Enter("n").Enter("n").Enter("n").Enter("n").Enter("n").Enter("y").Enter("-1e-3");
  // The demand is read between the two refusals, when the old 100 must still be in place; after
  // the run it is already 7.
  d.Then([&] { after_refusal = d.values().UnitsDemanded; }).Enter("-5").Enter("7");
  d.Run();
  EXPECT_EQ(after_refusal, 100.0f);
  EXPECT_EQ(d.values().UnitsDemanded, 7.0f);
}

TEST(MakeBuyDialogue, AnUnknownDemandIsAskedForDirectlyOnTheNextPass) {
  Dialogue d;
  PresetReference(d);
  // Has to follow PresetReference, which sets the demand to 100.
  d.values().UnitsDemanded = 0.0f;
  Screen results;
  // With a demand of 0 there is nothing to offer for change, so "0" answers the question itself,
  // without a "y" before it. The "y" after the snapshot starts the second pass.
  d.Enter("4").Enter("n").Enter("n").Enter("n").Enter("n").Enter("n").Enter("n").Enter("0").Snap(results).Enter("y");
  // Six answers and no seventh: the run stops at the demand of the second pass, and the live
  // screen shows that it is again asked for directly while the other six values are offered for
  // change.
  d.Enter("n").Enter("n").Enter("n").Enter("n").Enter("n").Enter("n");
  d.Run();
  ExpectRowsFrom(results, 12, WithoutDemand(kBreakevenAt24));
  ExpectRowsFrom(d.screen(), 1,
                 Join(kInputHeader, {
                                        "Cost of purchasing a unit ($) =  100     " + kChangeIt + "n",
                                        "",
                                        "Direct labor hours for the first unit =  10  " + kChangeIt + "n",
                                        "",
                                        "Slope parameter of the MPF =  .8               " + kChangeIt + "n",
                                        "",
                                        "Direct labor hourly rate ($) =  10            " + kChangeIt + "n",
                                        "",
                                        "Direct materials cost per unit ($) =  20       " + kChangeIt + "n",
                                        "",
                                        "Factory burden rate as a (%) of direct labor =  50 " + kChangeIt + "n",
                                        "",
                                        "Number of units demanded (input 0 if unknown) =  ",
                                    }));
}

TEST(MakeBuyDialogue, MainMenuThroughF1KeepsTheEntriesMadeSoFar) {
  Dialogue d;
  // F1 is pressed while the labor rate is being asked for, and "2" picks the main menu from the
  // options it brings up.
  d.Enter("4").Enter("100").Enter("10").Enter(".8").F1().Enter("2");
  d.Run();
  EXPECT_NE(d.Row(5).find("Q U E L B I X"), std::string::npos) << d.Dump();
  const WorkingValues& v = d.values();
  // Each entry is stored as it is made, so the three before F1 survive the way back to the menu.
  // The rate and the demand were not reached, and the exponent is computed after the last entry,
  // so these stay 0.
  EXPECT_EQ(v.PurchaseCost, 100.0f);
  EXPECT_EQ(v.FirstUnitHours, 10.0f);
  EXPECT_EQ(v.SlopeParameter, 0.8f);
  EXPECT_EQ(v.LaborRate, 0.0f);
  EXPECT_EQ(v.UnitsDemanded, 0.0f);
  EXPECT_EQ(v.ProgressExponent, 0.0f);
}

// F1 pressed while the blank line after the last entry is written: option 2
// leaves before the computation has stored anything.
TEST(MakeBuyDialogue, MainMenuThroughF1AfterTheLastEntryComputesNothing) {
  Dialogue d;
  // The closing "2" is not an input of the comparison; it answers the options that the key press
  // below brings up.
  d.Enter("4").Enter("100").Enter("10").Enter(".8").Enter("10").Enter("20").Enter("50").Enter("100").Enter("2");
  bool pressed = false;
  // The hook runs as the console writes. The demand reads 100 once the last entry has been stored,
  // so the first write after that triggers the key, and the flag keeps it from being pressed again
  // once it has been caught.
  d.console().SetWriteHook([&] {
    if (!pressed && d.values().UnitsDemanded == 100.0f) pressed = d.console().trap().Catch();
  });
  d.Run();
  // Without a caught key press the checks below would say nothing about leaving early, so the test
  // stops here.
  ASSERT_TRUE(pressed);
  EXPECT_NE(d.Row(5).find("Q U E L B I X"), std::string::npos) << d.Dump();
  EXPECT_EQ(d.values().UnitsDemanded, 100.0f);
  // The same entries give -.3219281 in the reference case; 0 shows that the computation was not
  // reached.
  EXPECT_EQ(d.values().ProgressExponent, 0.0f);
}

}  // namespace
}  // namespace quelbix
