/*
 * Runs the fit of hours = first-unit hours * unit^n to typed data points, reached by main menu
 * option 1, and checks its screens and the three working values it stores. A script gives the
 * number of points, then one "unit, hours" pair per point, then the answer to the try-another
 * question; a refused entry is asked again and so needs one more Enter. The slope parameter is
 * 2^n, the factor on the hours when the unit number doubles. A set without a fit must leave the
 * working values alone, and F1 during a run may leave them partly replaced, which the poll test
 * follows store by store.
 */
#include "progress/mpf_determination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "shell/number_format.h"
#include "support/dialogue.h"
#include "support/rows.h"

namespace quelbix {
namespace {

using namespace test;

const std::string kCountPrompt = "    1)  The number of data points (at least 2) = ";

// The value fills its sign place itself: callers pass " 10" with a blank or "-.3219281" with the
// minus, here and in the two rows below, whose labels are padded so that the equals signs line up.
std::string FirstUnitRow(const std::string& value) {
  return Line("        Direct labor hours for the first unit =  " + value + " ");
}
std::string SlopeRow(const std::string& value) {
  return Line("                              Slope parameter =  " + value + " ");
}
std::string ExponentRow(const std::string& value) {
  return Line("                                            n =  " + value + " ");
}
const std::string kMenuTitle = Line(" ║" + std::string(27, ' ') + kTitle + std::string(28, ' ') + "║");

// Points are numbered from 1, and the typed text is repeated unchanged.
std::string PointRow(int i, const std::string& typed) {
  return Line("        Data point " + std::to_string(i) + " :   " + typed);
}

// Rows 1 to 12: the heading, the count and the point format.
void ExpectTop(const Screen& screen, const std::string& count) {
  const std::string rows[12] = {
      Line(),
      LineAt(22, "MPF Determination From Empirical Data"),
      LineAt(22, "-------------------------------------"),
      Line(),
      Line(),
      Line("Data Inputs:"),
      Line(),
      Line(kCountPrompt + count),
      Line(),
      Line("    2)  Labor hours for each unit"),
      Line("        input format: 'unit number, labor hours' (e.g., 4, 5.6)"),
      Line(),
  };
  for (int r = 1; r <= 12; ++r) EXPECT_EQ(screen.RowText(r), rows[r - 1]) << "row " << r << DumpScreen(screen);
}

// The first-unit hours and the slope are written without their leading blank, which the test adds;
// the exponent carries its own minus.
struct FitCase {
  std::vector<std::string> points;
  std::string first_unit, slope, exponent;
};

TEST(MpfDetermination, FitsThePointsShowsAndKeepsTheResults) {
  // The points of each set lie on one curve, so the results can be checked by hand. In the last
  // set the unit number doubles from 1.5 to 3 while the hours fall from 7 to 5: the slope is 5 / 7
  // = .714286, n its base-2 logarithm, about -.4854, and the first unit takes 7 * 1.5^.4854, about
  // 8.5227.
  const FitCase cases[] = {
      {{"1, 10", "2, 8"}, "10", ".8", "-.3219281"},
      {{"1, 100", "2, 80", "4, 64", "8, 51.2"}, "100", ".8", "-.3219282"},
      // Not in order, and unit numbers that are not whole.
      {{"3, 5", "1.5, 7"}, "8.522707", ".7142856", "-.485427"},
  };
  for (const FitCase& c : cases) {
    Dialogue d;
    Screen results;
    d.Enter("1").Enter(std::to_string(c.points.size()));
    for (const std::string& p : c.points) d.Enter(p);
    d.Snap(results);
    d.Run();
    ExpectTop(results, std::to_string(c.points.size()));
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < c.points.size(); ++i) rows.push_back(PointRow(static_cast<int>(i + 1), c.points[i]));
    for (const std::string& row : {Line(), Line(kResults), Line(), FirstUnitRow(" " + c.first_unit),
                                   SlopeRow(" " + c.slope), ExponentRow(c.exponent), Line(), Line(kTryAnother)})
      rows.push_back(row);
    ExpectRows(results, 13, rows);
    // Compared as text, since the fitted floats carry rounding in their last digits that a decimal
    // literal would not match.
    EXPECT_EQ(NumberText(d.values().FirstUnitHours), " " + c.first_unit);
    EXPECT_EQ(NumberText(d.values().SlopeParameter), " " + c.slope);
    EXPECT_EQ(NumberText(d.values().ProgressExponent), c.exponent);
  }
}

TEST(MpfDetermination, HeadingIsGreenAndTheRestWhite) {
  Dialogue d;
  Screen results;
  d.Enter("1").Enter("2").Enter("1, 10").Enter("2, 8").Snap(results);
  d.Run();
  EXPECT_EQ(d.RowColours(2), Colours({{kWhite, 21}, {kLightGreen, 37}, {kWhite, 22}}));
  EXPECT_EQ(d.RowColours(3), Colours({{kWhite, 21}, {kLightGreen, 37}, {kWhite, 22}}));
  // Inputs heading, count, first point, results heading, first result and the closing question.
  for (int r : {6, 8, 13, 16, 18, 22}) EXPECT_EQ(d.RowColours(r), Colours({{kWhite, 80}})) << r;
}

TEST(MpfDetermination, EqualHoursGiveAFlatLine) {
  Dialogue d;
  Screen results;
  d.Enter("1").Enter("3").Enter("1, 5").Enter("2, 5").Enter("7, 5").Snap(results);
  d.Run();
  const float n = d.values().ProgressExponent;
  // Equal hours mean n = 0, but rounding may leave a tiny remainder, so the row below is built
  // from the value actually stored.
  EXPECT_LT(std::fabs(n), 1e-6f);
  ExpectRows(results, 16,
             {Line(), Line(kResults), Line(), FirstUnitRow(" 5"), SlopeRow(" 1"), ExponentRow(NumberText(n)), Line(),
              Line(kTryAnother)});
}

TEST(MpfDetermination, CountsOutsideTwoToAHundredOrNotWholeAreAskedAgain) {
  Dialogue d;
  Screen points;
  // Five counts are refused before the 2 is taken; 101 and 2.5 lie just past the upper limit and
  // between two whole numbers.
  d.Enter("1").Enter("1").Enter("0").Enter("-1").Enter("101").Enter("2.5").Enter("2").Snap(points);
  d.Run();
  // Below 2 the prompt says it all; above, a line says what is wanted.
  const std::string wanted = Line("Please enter a whole number of points from 2 to 100.");
  // Refused counts push the rest down: the accepted 2 lands on row 15 instead of 8, and the first
  // data point on row 20 instead of 13.
  const std::string rows[] = {Line(kCountPrompt + "1"),   Line(kCountPrompt + "0"),   Line(kCountPrompt + "-1"),
                              Line(kCountPrompt + "101"), wanted,
                              Line(kCountPrompt + "2.5"), wanted,
                              Line(kCountPrompt + "2"),   Line(),
                              Line("    2)  Labor hours for each unit")};
  for (int r = 8; r < 18; ++r) EXPECT_EQ(points.RowText(r), rows[r - 8]) << r << DumpScreen(points);
  EXPECT_EQ(points.RowText(20), Line("        Data point 1 :   "));
}

TEST(MpfDetermination, AHundredPointsAreTaken) {
  Dialogue d;
  Screen results;
  d.Enter("1").Enter("100");
  // Only two different points, repeated, so the exact answer stays 10 and .8 whatever the count.
  for (int i = 1; i <= 100; ++i) d.Enter(i % 2 == 1 ? "1, 10" : "2, 8");
  d.Snap(results);
  d.Run();
  // The screen has scrolled, which puts the last point on row 16 and the question on row 24.
  // Summing a hundred rounded terms shows in the last digits: 9.999985 instead of 10.
  ExpectRows(results, 16,
             {PointRow(100, "2, 8"), Line(), Line(kResults), Line(), FirstUnitRow(" 9.999985"),
              SlopeRow(" .8000001"), ExponentRow("-.3219279"), Line(), Line(kTryAnother)});
}

TEST(MpfDetermination, APointWithoutALogarithmIsRefusedAndAskedAgain) {
  struct Case {
    const char* typed;
    const char* line;
  };
  // With both numbers at 0 a single line names both, instead of one complaint after the other.
  const Case cases[] = {
      {"0, 10", "Please enter a unit number above 0."},
      {"-1, 10", "Please enter a unit number above 0."},
      {"1, 0", "Please enter labor hours above 0."},
      {"1, -2", "Please enter labor hours above 0."},
      {"0, 0", "Please enter a unit number and labor hours above 0."},
  };
  for (const Case& c : cases) {
    Dialogue d;
    Screen results;
    d.Enter("1").Enter("2").Enter(c.typed).Enter("1, 10").Enter("2, 8").Snap(results);
    d.Run();
    // The number does not advance after a refusal: point 1 is asked again, and the refused pair
    // has no part in the fit, which equals that of "1, 10" and "2, 8" alone.
    ExpectRows(results, 13,
               {PointRow(1, c.typed), Line(c.line), PointRow(1, "1, 10"), PointRow(2, "2, 8"), Line(),
                Line(kResults), Line(), FirstUnitRow(" 10"), SlopeRow(" .8"), ExponentRow("-.3219281"), Line(),
                Line(kTryAnother)});
  }
}

TEST(MpfDetermination, SetsWithoutAFitAreReportedAndLeaveTheWorkingValues) {
  struct Case {
    std::string first, second, line;
  };
  // Equal unit numbers give no spread to fit a line to, whatever the hours. From 1e-30 to 1e30
  // over one doubling the slope parameter would be 1e60, far above the float range; with units
  // 0.001 and 0.002 the first-unit hours, near 1e568, would not fit a double either.
  const Case cases[] = {
      {"3, 5", "3, 7", "No result: the unit numbers are all equal."},
      {"1, 5", "1, 7", "No result: the unit numbers are all equal."},
      {"1, 1e-30", "2, 1e30", "No result: the result is beyond the range of numbers."},
      {"0.001, 1e-30", "0.002, 1e30", "No result: the result is beyond the range of numbers."},
      // A slope parameter of 2^-202 would be stored as 0, which means "not given".
      {"1, 1", "1.0001, 0.98", "No result: the result is beyond the range of numbers."},
  };
  for (const Case& c : cases) {
    Dialogue d;
    // All three values are preset, so a store of even one of them before the failure was noticed
    // would be caught.
    d.values().FirstUnitHours = 10.0f;
    d.values().SlopeParameter = 0.8f;
    d.values().ProgressExponent = -0.25f;
    Screen report, again;
    d.Enter("1").Enter("2").Enter(c.first).Enter(c.second).Snap(report).Enter("y").Enter("2").Snap(again);
    d.Run();
    ExpectRows(report, 13,
               {PointRow(1, c.first), PointRow(2, c.second), Line(), Line(kResults), Line(), Line(c.line), Line(),
                Line(kTryAnother)});
    EXPECT_EQ(d.values().FirstUnitHours, 10.0f);
    EXPECT_EQ(d.values().SlopeParameter, 0.8f);
    EXPECT_EQ(d.values().ProgressExponent, -0.25f);
    ExpectTop(again, "2");  // and the dialogue goes on
  }
}

// One empty line, then the question; "y" starts a new set on a cleared
// screen, "n" goes back to the main menu.
TEST(MpfDetermination, TryAnotherStartsANewSetOrGoesBackToTheMenu) {
  Dialogue d;
  Screen asked, again, menu;
  // "yes" is no valid answer: only the single letter counts, and the question is put again after
  // an empty line.
  d.Enter("1").Enter("2").Enter("1, 10").Enter("2, 8").Enter("yes").Snap(asked);
  d.Enter("y").Snap(again).Enter("2").Enter("1, 100").Enter("2, 80").Enter("n").Snap(menu);
  d.Run();
  ExpectRows(asked, 20, {ExponentRow("-.3219281"), Line(), Line(kTryAnother + "yes"), Line(), Line(kTryAnother)});
  // "y": a cleared screen and a new set.
  EXPECT_EQ(again.RowText(2), LineAt(22, "MPF Determination From Empirical Data"));
  ExpectRows(again, 8, {Line(kCountPrompt)});
  // The second set replaces the 10 hours of the first.
  EXPECT_EQ(NumberText(d.values().FirstUnitHours), " 100");
  EXPECT_EQ(menu.RowText(5), kMenuTitle);
}

TEST(MpfDetermination, FittedValuesAreOfferedByTheLaborHoursCutToSixCharacters) {
  Dialogue d;
  Screen offered;
  // The first "n" leaves the fit for the main menu, "2" opens the labor hours, and the second "n"
  // keeps the offered first-unit hours. The stored 8.522707 and .7142856 are cut there, not
  // rounded.
  d.Enter("1").Enter("2").Enter("3, 5").Enter("1.5, 7").Enter("n").Enter("2").Enter("n").Snap(offered);
  d.Run();
  EXPECT_EQ(offered.RowText(8),
            Line("Direct labor hours for the first unit =  8.522     " + kChangeIt + "n"));
  EXPECT_EQ(offered.RowText(10), Line("Slope parameter of the MPF (in decimal) =  .7142   " + kChangeIt));
}

TEST(MpfDetermination, MainMenuOptionBeforeTheFitLeavesTheWorkingValues) {
  Dialogue d;
  d.values().FirstUnitHours = 7.0f;
  Screen menu;
  // The press comes after the last point but before a store. Typed points are input to the fit,
  // not working values, so the 7 from before remains and the other two stay at 0.
  d.Enter("1").Enter("2").Enter("1, 10").Enter("2, 8").F1().Enter("2").Snap(menu);
  d.Run();
  EXPECT_EQ(menu.RowText(5), kMenuTitle);
  EXPECT_EQ(d.values().FirstUnitHours, 7.0f);
  EXPECT_EQ(d.values().SlopeParameter, 0.0f);
  EXPECT_EQ(d.values().ProgressExponent, 0.0f);
}

// F1 at each poll from the last data point on, answered with option 2: the
// fit is kept as far as it was stored. The exponent is stored first, then
// the first-unit hours, then the slope parameter, with a poll between any
// two, so each of the partial sets is kept by some press and no other set is.
TEST(MpfDetermination, MainMenuOptionAtEveryStepKeepsTheFitAsFarAsItWasStored) {
  // Each value differs from the fitted one (about -.32, 10 and .8), so an old value cannot be
  // mistaken for a new one.
  auto left_before = [](Dialogue& d) {  // by an earlier calculation
    d.values().ProgressExponent = -1.0f;
    d.values().FirstUnitHours = 7.0f;
    d.values().SlopeParameter = 0.5f;
  };
  // A run without F1 supplies the fitted values, which lets the comparisons below be exact despite
  // rounding.
  Dialogue whole;
  left_before(whole);
  whole.Enter("1").Enter("2").Enter("1, 10").Enter("2, 8");
  whole.Run();
  const WorkingValues fitted = whole.values();
  // Gives one letter per value in the order of the stores: F for fitted, - for still the earlier
  // one, ? for neither. "F--" means that just the exponent was replaced.
  auto kept = [&fitted](const WorkingValues& v) {
    std::string state;
    for (auto [value, fit, before] : {std::tuple{v.ProgressExponent, fitted.ProgressExponent, -1.0f},
                                      std::tuple{v.FirstUnitHours, fitted.FirstUnitHours, 7.0f},
                                      std::tuple{v.SlopeParameter, fitted.SlopeParameter, 0.5f}})
      state += value == fit ? 'F' : value == before ? '-' : '?';
    return state;
  };
  ASSERT_EQ(kept(fitted), "FFF");

  std::vector<std::string> states;  // each new state as the press comes later
  // Each pass is a fresh dialogue with the press one poll later. The bound turns a press that
  // never gets past the question into a failure instead of an endless loop.
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 100) << "no end to the polls";
    Dialogue d;
    left_before(d);
    // F1AtPoll stands before the last point, so polls are counted from there on; the closing "2"
    // is meant for the options that F1 brings up and leads to the main menu.
    d.Enter("1").Enter("2").Enter("1, 10").F1AtPoll(n).Enter("2, 8").Enter("2");
    d.Run();
    // Once the press comes after the question, "2" answers the question.
    if (d.Row(5) != kMenuTitle) break;
    const std::string state = kept(d.values());
    // Several polls may fall between two stores, so repeats are folded and the list does not
    // depend on how many there are.
    if (states.empty() || states.back() != state) states.push_back(state);
  }
  // The values fill from the left. Another order of stores would show up as a state such as "-F-",
  // and two stores without a poll between them as a missing entry.
  std::vector<std::string> want = {"---", "F--", "FF-", "FFF"};
  // Without a poll after the last store a press there comes at the next write.
  if (states.size() == 3) want.pop_back();
  EXPECT_EQ(states, want);
}

TEST(MpfDetermination, F1DuringTheResultsContinuesBelowTheAnswer) {
  Dialogue d;
  Screen results;
  // F1 is pressed when the results heading appears, and "1" chooses to continue.
  d.Enter("1").Enter("2").Enter("1, 10").F1When(kResults).Enter("2, 8").Enter("1").Snap(results);
  d.Run();
  // The options prompt takes the row right below the heading, so the figures start on row 19, one
  // lower than without the press, and none of them is lost.
  ExpectRows(results, 13,
             {PointRow(1, "1, 10"), PointRow(2, "2, 8"), Line(), Line(kResults),
              Line(kOptionsPrompt + "1"), Line(), FirstUnitRow(" 10"), SlopeRow(" .8"),
              ExponentRow("-.3219281"), Line(), Line(kTryAnother)});
  // The fit was stored before the results were shown.
  EXPECT_EQ(d.values().FirstUnitHours, 10.0f);
}

}  // namespace
}  // namespace quelbix
