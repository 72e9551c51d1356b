/*
 * Runs the direct labor hours calculation from main menu option 2 as a scripted dialogue, and
 * compares screen rows, colours and the kept working values with the expected ones. Enter supplies
 * the typed answers in order, so a script has to follow the sequence of questions: first-unit
 * hours, slope parameter, unit numbers until one is below 1, then the try-another question. A
 * working value of 0 is asked for directly, while a kept one is first offered with a y/n answer,
 * which changes the script. Kept values are set through d.values() before Run and read there
 * afterwards; Snap captures the screen at its place in the script.
 */
#include "progress/labor_hours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dialogue.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;

const std::string kFirstUnit = "Direct labor hours for the first unit = ";
const std::string kSlope = "Slope parameter of the MPF (in decimal) = ";
const std::string kUnitPrompt = "Enter the unit number (0 to stop): ";
// The sign that the main menu is back: tests compare row 5 with this framed title.
const std::string kMenuTitle = Line(" ║" + std::string(27, ' ') + kTitle + std::string(28, ' ') + "║");

// The value brings its own leading blank. Five blanks here and three in SlopeOffer even out
// prompts of 40 and 42 characters: with a six-character value the mark follows 40 + 6 + 5 = 42 + 6
// + 3 = 51 columns in both.
std::string FirstUnitOffer(const std::string& shown, const std::string& answer = "") {
  return Line(kFirstUnit + shown + "     " + kChangeIt + answer);
}
std::string SlopeOffer(const std::string& shown, const std::string& answer = "") {
  return Line(kSlope + shown + "   " + kChangeIt + answer);
}

// "Results:" and the three lines of one unit number.
std::vector<std::string> Results(const std::string& unit, const std::string& cumulative, const std::string& average) {
  // The average is the cumulative figure divided by the unit number, as in 182.3356 / 2 =
  // 91.16782.
  return {Line(), Line(kResults), Line(),
          Line("                        Direct labor hours =   " + unit + " "),
          Line("             Cumulative direct labor hours =   " + cumulative + " "),
          Line("     Cumulative average direct labor hours =   " + average + " ")};
}

std::vector<std::string> NoResult(const std::string& line) { return {Line(), Line(kResults), Line(), Line(line)}; }

// Rows 1 to 7: the heading and "Inputs:".
const std::vector<std::string> kTop = {
    Line(), LineAt(25, "Calculation of Direct Labor Hours"), LineAt(25, "---------------------------------"),
    Line(), Line(),   Line("Inputs:"),
    Line()};

// Inputs are text because the expected rows repeat them as typed: ".5" must not turn into "0.5".
struct UnitCase {
  const char* first_unit;
  const char* slope;
  const char* unit;
  std::vector<std::string> results;
};

// On the first use both values are asked for directly, on rows 8 and 9.
TEST(DirectLaborHours, FirstUseAsksBothValuesAndComputesEachUnitNumber) {
  // With n = log2(slope), unit X takes T1 X^n hours, and the cumulative hours are T1 ((X + .5)^(n
  // + 1) - .5^(n + 1)) / (n + 1). For 50, 1.25 and X = 4, two doublings give 50 * 1.25 * 1.25 =
  // 78.125. For slope 1 and X = 7, n is 0 and the sum is 50 * (7.5 - .5) = 350.
  const UnitCase cases[] = {
      {"100", "0.8", "1", Results("100", "101.9721", "101.9721")},
      {"100", "0.8", "2", Results("80", "182.3356", "91.16782")},
      {"100", "0.8", "10", Results("47.65099", "634.2072", "63.42072")},
      {"100", "0.8", "2.5", Results("74.45467", "218.4593", "87.38372")},
      {"50", "1", "7", Results("50", "350", "50")},
      {"50", "1.25", "4", Results("78.125", "261.095", "65.27376")},  // above 1: the hours grow
      // At .5 the cumulative hours are the formula's limit, T1 ln((X + .5) / .5).
      {"12", "0.5", "10", Results("1.2", "36.53427", "3.653427")},
      {"100", ".5", "3", Results("33.33333", "194.591", "64.86367")},
  };
  for (const UnitCase& c : cases) {
    Dialogue d;
    Screen screen;
    d.Enter("2").Enter(c.first_unit).Enter(c.slope).Enter(c.unit).Snap(screen);
    d.Run();
    ExpectRows(screen, 1,
               Join(Join(Join(kTop, {Line(kFirstUnit + c.first_unit), Line(kSlope + c.slope), Line(),
                                     Line(kUnitPrompt + c.unit)}),
                         c.results),
                    {Line(), Line(kUnitPrompt)}));
  }
}

TEST(DirectLaborHours, HeadingIsGreenAndTheRestWhite) {
  Dialogue d;
  d.Enter("2").Enter("100").Enter("0.8").Enter("1");
  d.Run();
  EXPECT_EQ(d.RowColours(2), Colours({{kWhite, 24}, {kLightGreen, 33}, {kWhite, 23}}));
  EXPECT_EQ(d.RowColours(3), Colours({{kWhite, 24}, {kLightGreen, 33}, {kWhite, 23}}));
  // Inputs heading, both values, unit prompt, results heading, first result and the next unit
  // prompt, in that order.
  for (int r : {6, 8, 9, 11, 13, 15, 19}) EXPECT_EQ(d.RowColours(r), Colours({{kWhite, 80}})) << r;
}

TEST(DirectLaborHours, UnitNumbersBelowOneStop) {
  // The limit is 1, not 0: .999999 still stops, while unit 1 is computed in the first test.
  for (const char* unit : {"0", "0.5", "-3", ".999999"}) {
    Dialogue d;
    // Differs from the exponent of slope 0.8, about -0.32, so a computation before the stop would
    // show.
    d.values().ProgressExponent = -0.5f;
    Screen screen;
    d.Enter("2").Enter("100").Enter("0.8").Enter(unit).Snap(screen);
    d.Run();
    ExpectRows(screen, 8,
               {Line(kFirstUnit + "100"), Line(kSlope + "0.8"), Line(), Line(kUnitPrompt + unit), Line(),
                Line(kTryAnother)});
    EXPECT_EQ(d.values().ProgressExponent, -0.5f) << unit;  // nothing computed
  }
}

TEST(DirectLaborHours, KeptValuesAreOfferedCutToSixCharacters) {
  struct Case {
    float first_unit, slope;
    std::string first_shown, slope_shown;
  };
  // The six characters include the leading blank, and digits are dropped, not rounded: 123.456
  // gives " 123.4", not " 123.5".
  const Case cases[] = {
      {10.0f, 0.8f, " 10", " .8"},
      {123.456f, 0.7142856f, " 123.4", " .7142"},  // "<==" in column 52
  };
  for (const Case& c : cases) {
    for (const char* keep : {"n"}) {
      Dialogue d;
      d.values().FirstUnitHours = c.first_unit;
      d.values().SlopeParameter = c.slope;
      Screen screen;
      d.Enter("2").Enter(keep).Enter(keep).Snap(screen);
      d.Run();
      ExpectRows(screen, 1,
                 Join(kTop, {FirstUnitOffer(c.first_shown, keep), Line(),
                                                 SlopeOffer(c.slope_shown, keep), Line(), Line(kUnitPrompt)}));
      // The cut concerns the display; an answer of "n" must leave the stored number at full
      // precision.
      EXPECT_EQ(d.values().FirstUnitHours, c.first_unit);
      EXPECT_EQ(d.values().SlopeParameter, c.slope);
    }
  }
}

// A changed value: the first-unit hours on a cleared screen, the slope
// parameter right below its question.
TEST(DirectLaborHours, AChangedFirstUnitIsTypedOnAClearedScreenTheSlopeBelowItsQuestion) {
  const char* change = "y";
  Dialogue d;
  d.values().FirstUnitHours = 10.0f;
  d.values().SlopeParameter = 0.8f;
  Screen cleared, screen;
  // The first "y" leads to 100 and the second to 0.9; unit 2 then takes 100 * 0.9 = 90 hours.
  d.Enter("2").Enter(change).Snap(cleared).Enter("100").Enter(change).Enter("0.9").Enter("2").Snap(screen);
  d.Run();
  ExpectRows(cleared, 1, {Line(), Line(kFirstUnit)});
  ExpectRows(screen, 1,
             Join(Join({Line(), Line(kFirstUnit + "100"), Line(), SlopeOffer(" .8", change), Line(kSlope + "0.9"),
                        Line(), Line(kUnitPrompt + "2")},
                       Results("90", "190.9686", "95.48428")),
                  {Line(), Line(kUnitPrompt)}));
  EXPECT_EQ(d.values().FirstUnitHours, 100.0f);
  EXPECT_EQ(d.values().SlopeParameter, 0.9f);
}

TEST(DirectLaborHours, FirstUnitHoursOfZeroIsAskedWhileTheSlopeIsOffered) {
  Dialogue d;
  // The first-unit hours stay at 0, which counts as not given, so "20" answers the direct question
  // with no y/n before it.
  d.values().SlopeParameter = 0.8f;
  Screen screen;
  d.Enter("2").Enter("20").Enter("n").Snap(screen);
  d.Run();
  ExpectRows(screen, 8, {Line(kFirstUnit + "20"), Line(), SlopeOffer(" .8", "n"), Line(), Line(kUnitPrompt)});
}

// Each case ends in its line, and the next unit number is asked: a slope
// without an exponent, and one whose hours have no value (the inputs and
// reasons of the hours are the model's test's).
TEST(DirectLaborHours, UnitNumbersWithoutResultsAreReportedAndTheNextIsAsked) {
  struct Case {
    const char* first_unit;
    const char* slope;
    const char* unit;
    std::string line;
  };
  // In the second case unit 3e38 itself takes about a third of an hour, but the cumulative hours
  // are 1e38 ln(6e38), about 8.9e39, above the largest float of about 3.4e38.
  const Case cases[] = {
      {"100", "0", "3", "No result: the slope parameter is not above 0."},
      {"1e38", "0.5", "3e38", "No result: the result is beyond the range of numbers."},
  };
  for (const Case& c : cases) {
    Dialogue d;
    Screen screen;
    d.Enter("2").Enter(c.first_unit).Enter(c.slope).Enter(c.unit).Enter("0").Snap(screen);
    d.Run();
    ExpectRows(screen, 8,
               Join(Join({Line(kFirstUnit + c.first_unit), Line(kSlope + c.slope), Line(), Line(kUnitPrompt + c.unit)},
                         NoResult(c.line)),
                    {Line(), Line(kUnitPrompt + "0"), Line(), Line(kTryAnother)}));
  }
}

TEST(DirectLaborHours, TheExponentIsStoredForEveryUnitComputedAndKeptWithoutALogarithm) {
  Dialogue d;
  // A start value that neither slope yields: the first round must replace it with log2(.5) = -1,
  // and the second, with slope -2, must leave that -1 in place.
  d.values().ProgressExponent = 7.0f;
  // .5 has an exponent (-1); -2 has none.
  d.Enter("2").Enter("100").Enter("0.5").Enter("3").Enter("0").Enter("y").Enter("n").Enter("y").Enter("-2").Enter("3");
  d.Run();
  EXPECT_EQ(d.values().ProgressExponent, -1.0f);
}

// One empty line, then the question; "y" starts again with the values
// offered, "N" goes back to the main menu.
TEST(DirectLaborHours, TryAnotherStartsAgainOrGoesBackToTheMenu) {
  Dialogue d;
  Screen asked, again, menu;
  d.Enter("2").Enter("100").Enter("0.8").Enter("0").Snap(asked);
  // The capital "N" ends the second round, so both cases of the letter have to be accepted.
  d.Enter("y").Snap(again).Enter("n").Enter("n").Enter("0").Enter("N").Snap(menu);
  d.Run();
  ExpectRows(asked, 8,
             {Line(kFirstUnit + "100"), Line(kSlope + "0.8"), Line(), Line(kUnitPrompt + "0"), Line(),
              Line(kTryAnother)});
  ExpectRows(again, 1, Join(kTop, {FirstUnitOffer(" 100")}));
  EXPECT_EQ(menu.RowText(5), kMenuTitle);
}

TEST(DirectLaborHours, MainMenuOptionKeepsWhatWasTyped) {
  Dialogue d;
  Screen menu;
  // F1 comes at the slope question and the second "2" answers its options. The hours are stored as
  // soon as they are typed, so they survive the return to the menu, and the slope stays at 0.
  d.Enter("2").Enter("100").F1().Enter("2").Snap(menu);
  d.Run();
  EXPECT_EQ(menu.RowText(5), kMenuTitle);
  EXPECT_EQ(d.values().FirstUnitHours, 100.0f);
  EXPECT_EQ(d.values().SlopeParameter, 0.0f);
}

}  // namespace
}  // namespace quelbix
